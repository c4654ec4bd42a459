// The framework's page script in every browser against the test server:
// full submits, queued callbacks with field snapshots, update and execute
// parts, alerts for server errors, and the expiry page.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  BINARY_DIR, browserTest, dialogsShown, downloaded, startServer, submitted, text, value,
} from './lib/harness.mjs';

const EXE = path.join(BINARY_DIR, 'platform', 'web', 'qor_web_testapp');

// The browsers of the other family, for a session started in this one.
const OTHER_FAMILY = {
  chromium: 'Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0',
  firefox: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36',
};

async function openSession(browser, base, options) {
  const page = await browser.newPage(options);
  await page.goto(base + '/');
  assert.match(new URL(page.url()).pathname, /^\/[0-9a-f]{32}\/$/);
  return page;
}

// Reads replies' status codes: the driver reports requests and replies.
browserTest('framework page script', async (t, browser) => {
  const server = await startServer(EXE);
  t.after(() => server.stop());
  await t.test('page loads with client objects and init code', async () => {
    const page = await openSession(browser, server.base);
    assert.equal(await page.evaluate(() => window.VALUE1Loaded), true);
    assert.equal(await page.evaluate(() => typeof window.VALUE1IWCL), 'object');
    // FindElem finds the input by NAME, not the DIV whose id is the name.
    assert.equal(await page.evaluate(() => FindElem('VALUE1').tagName), 'INPUT');
    assert.equal(await page.evaluate(() => FindElem('VALUE1_INPUT').tagName), 'INPUT');
    assert.equal(await page.evaluate(() => document.getElementById('VALUE1').tagName), 'DIV');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('callback updates the control and runs its script', async () => {
    const page = await openSession(browser, server.base);
    await page.click('#VALUE1_ASYNC');
    await page.waitForFunction(() => window.VALUE1Updated === 1);
    assert.equal(await text(page, '#VALUE1_TEXT'), 'start!');
    assert.equal(await value(page, '#VALUE1_INPUT'), 'start!');
    assert.equal(await page.evaluate(() => window.lastExecute), 'a]]>b</script>');
    // The reply is XML a real parser accepts.
    const ok = await page.evaluate(async () => {
      // Posted from the page, in its state, as the page's own callbacks are.
      const body = new URLSearchParams(new FormData(getSubmitForm()));
      body.set('VALUE1', '<]]>');
      const r = await fetch(IWSessionURL + 'callback?callback=VALUE1.DoAsyncChange', {
        method: 'POST', body, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
      const doc = new DOMParser().parseFromString(await r.text(), 'text/xml');
      return doc.getElementsByTagName('parsererror').length === 0 &&
        doc.querySelector('control[id="VALUE1"] > value').textContent;
    });
    assert.equal(ok, '<]]>!');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('callbacks run one at a time in order with the fields of their moment', async () => {
    const page = await openSession(browser, server.base);
    const pending = await page.evaluate(() => {
      const before = IWCallbackPending();
      FindElem('VALUE1').value = 'snap';
      processAjaxEvent('onChange', VALUE1IWCL, 'VALUE1.DoAsyncChange', true, null, true);
      FindElem('VALUE1').value = 'later';
      processAjaxEvent('onChange', VALUE1IWCL, 'VALUE1.DoAsyncChange', true, null, true);
      processAjaxEvent('onChange', VALUE1IWCL, 'VALUE1.DoAsyncNotRegistered', true, null, true);
      processAjaxEvent('onChange', VALUE1IWCL, 'VALUE1.DoAsyncChange', true, null, true);
      return [before, IWCallbackPending()];
    });
    // Timers ask the page script whether a callback is still on its way.
    assert.deepEqual(pending, [false, true]);
    await page.waitForFunction(() => window.VALUE1Updated === 3);
    await page.waitForFunction(() => !IWCallbackPending());
    // Each request posted the field as it was when raised ('later'), not
    // as an earlier reply had left it ('snap!').
    assert.equal(await text(page, '#VALUE1_TEXT'), 'later!');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('a reply that rebuilds a control keeps what was typed into its fields since the request left', async () => {
    const page = await openSession(browser, server.base);
    // Three fields inside one control's markup; the callback's reply is held
    // until released, and then rebuilds that markup (the server sends every
    // field as the request carried it, and one value of its own).
    await page.evaluate(() => {
      const box = document.createElement('div');
      box.id = 'QBOX';
      box.innerHTML = '<input id="QA" name="QA" value="one"><textarea id="QB" name="QB">two</textarea>' +
        '<input id="QC" name="QC" value="three">';
      getSubmitForm().append(box);
      window.qorChanged = [];
      document.addEventListener('change', (e) => window.qorChanged.push(e.target.id + '=' + e.target.value));
      const send = window.fetch;
      window.fetch = function (...args) {
        return send.apply(this, args).then(() => new Promise((done) => {
          window.qorRelease = (reply) => done(new Response(reply, { status: 200 }));
        }));
      };
      processAjaxEvent('onChange', VALUE1IWCL, 'VALUE1.DoAsyncChange', true, null, true);
    });
    await page.waitForFunction(() => typeof window.qorRelease === 'function');
    await page.click('#QB');
    await page.keyboard.press('End');
    await page.keyboard.type(' more');
    await page.click('#QA');
    await page.keyboard.press('End');
    await page.keyboard.type('X');
    await page.keyboard.press('ArrowLeft');
    await page.evaluate(() => {
      window.qorChanged = [];
      window.qorRelease('<response><update><control id="QBOX"><html><![CDATA[' +
        '<input id="QA" name="QA" value="one"><textarea id="QB" name="QB">two</textarea>' +
        '<input id="QC" name="QC" value="forced">]]></html></control></update></response>');
    });
    await page.waitForFunction(() => !IWCallbackPending());
    const state = () => ({
      values: ['QA', 'QB', 'QC'].map((id) => document.getElementById(id).value),
      focus: document.activeElement.id, caret: document.activeElement.selectionStart,
      // (Chromium also tells the change of a focused field it takes away.)
      changed: window.qorChanged.filter((c) => !c.startsWith('QA=')),
    });
    // The field being typed in keeps its value, the focus and the caret; the
    // one left before the reply keeps its value and its change is told again
    // (a control's own state takes it); the untouched one takes the server's.
    assert.deepEqual(await page.evaluate(state),
      { values: ['oneX', 'two more', 'forced'], focus: 'QA', caret: 3, changed: ['QB=two more'] });
    await page.keyboard.type('Y');
    assert.equal(await value(page, '#QA'), 'oneYX');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('full submit round-trips the hidden value', async () => {
    const page = await openSession(browser, server.base);
    await page.evaluate(() => { FindElem('VALUE1').value = 'typed <b>'; });
    await submitted(page, () => page.click('#VALUE1_SUBMIT'));
    assert.equal(await text(page, '#VALUE1_TEXT'), 'typed <b>');
    assert.equal(await value(page, '#VALUE1_INPUT'), 'typed <b>');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('validations, confirmations and hooked events run in the page', async () => {
    const page = await openSession(browser, server.base);
    await page.evaluate(() => { FindElem('VALUE1').value = 'invalid'; });
    assert.equal(await page.evaluate(() => SubmitClick('VALUE1', 'go', true)), false);
    assert.deepEqual(await dialogsShown(page, 1), ['VALUE1 is invalid.']);
    // A dismissed confirmation sends nothing.
    assert.equal(await page.evaluate(() => SubmitClickConfirm('VALUE1', 'go', false, 'Sure?')), false);
    assert.deepEqual(page.dialogs, ['VALUE1 is invalid.', 'Sure?']);
    assert.equal(new URL(page.url()).pathname.length, 34);
    await page.click('#WAIT');
    assert.equal(await page.evaluate(() => window.waitClicked), 1);
    // The list of changed controls.
    assert.equal(await page.evaluate(() => { window.ChangedControls += 'A,B,'; return [containsName('A'), containsName('B'), containsName('C')]; }).then(String), 'true,true,false');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('image clicks and confirmed submits reach the control', async () => {
    const page = await openSession(browser, server.base, { onDialog: (d) => d.accept() });
    await submitted(page, () => page.evaluate(() => {
      const img = document.getElementById('VALUE1_TEXT');
      const r = img.getBoundingClientRect();
      ImageSetEvent(img, 'VALUE1', false, '');
      img.onmousedown({ target: img, clientX: r.left + 3, clientY: r.top + 4 });
    }));
    assert.equal(await text(page, '#VALUE1_LAST'), '3,4');
    await submitted(page, () => page.evaluate(() => SubmitClickConfirm('VALUE1', 'confirmed', false, 'Really?')));
    assert.equal(await text(page, '#VALUE1_LAST'), 'confirmed');
    assert.deepEqual(page.dialogs, ['Really?']);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('server errors show as alerts and the session goes on', async () => {
    const page = await openSession(browser, server.base);
    await page.evaluate(() => processAjaxEvent('onBoom', BOOMIWCL, 'BOOM.DoAsyncBoom', true, null, true));
    await page.waitForFunction(() => true);
    assert.deepEqual(await dialogsShown(page, 1), ['Boom in callback']);
    await submitted(page, () => page.click('#BOOM_SUBMIT'));
    assert.deepEqual(await dialogsShown(page, 2), ['Boom in callback', 'Boom in submit']);
    await page.click('#VALUE1_ASYNC');
    await page.waitForFunction(() => window.VALUE1Updated === 1);
    assert.equal(await text(page, '#VALUE1_TEXT'), 'start!');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the built-in click calls back and the reply sets the font', async () => {
    const page = await openSession(browser, server.base);
    const font = () => {
      const e = document.getElementById('CLICK1');
      const s = getComputedStyle(e);
      return [s.fontWeight, s.color, parseFloat(s.fontSize).toFixed(1), s.fontStyle, s.fontFamily, e.style.left];
    };
    assert.deepEqual(await page.evaluate(font), ['400', 'rgb(0, 0, 0)', '13.3', 'italic', 'serif', '300px']);
    await page.click('#CLICK1');
    await page.waitForFunction(() => window.click1Count === 1);
    assert.deepEqual(await page.evaluate(font), ['700', 'rgb(255, 0, 0)', '18.7', 'italic', 'serif', '300px']);
    // Properties the new font leaves out are reset.
    await page.click('#CLICK1');
    await page.waitForFunction(() => window.click1Count === 2);
    assert.deepEqual(await page.evaluate(font), ['400', 'rgb(0, 0, 0)', '13.3', 'italic', 'serif', '300px']);
    // Only font properties are taken from the attribute.
    await page.evaluate(() => {
      IWApplyReply('<response><update><control id="CLICK1" font="position:fixed;left:0px;color:#00FF00"/></update></response>');
    });
    const after = await page.evaluate(() => [getComputedStyle(document.getElementById('CLICK1')).color,
      document.getElementById('CLICK1').style.position]);
    assert.deepEqual(after, ['rgb(0, 255, 0)', 'absolute']);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the page is locked until loaded and while a submit is under way', async () => {
    const page = await openSession(browser, server.base);
    const lockDisplay = () => getComputedStyle(document.getElementById('IW_PAGELOCK')).display;
    assert.equal(await page.evaluate(lockDisplay), 'none');
    // The layer covers the whole window while shown.
    const during = await submitted(page, () => page.evaluate(() => {
      SubmitClick('VALUE1', 'locked', false);
      const l = document.getElementById('IW_PAGELOCK');
      const hit = document.elementFromPoint(20, 20);
      return [getComputedStyle(l).display, hit === l];
    }));
    assert.deepEqual(during, ['block', true]);
    assert.equal(await text(page, '#VALUE1_LAST'), 'locked');
    assert.equal(await page.evaluate(lockDisplay), 'none');
    // Page code may release the lock, and turn it off for a submit.
    assert.equal(await page.evaluate(() => {
      document.getElementById('IW_PAGELOCK').style.display = 'block';
      ReleaseLock();
      return getComputedStyle(document.getElementById('IW_PAGELOCK')).display;
    }), 'none');
    const unlocked = await submitted(page, () => page.evaluate(() => {
      GActivateLock = false;
      SubmitClick('VALUE1', 'unlocked', false);
      return getComputedStyle(document.getElementById('IW_PAGELOCK')).display;
    }));
    assert.equal(unlocked, 'none');
    assert.equal(await text(page, '#VALUE1_LAST'), 'unlocked');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('a submit answered by a file unlocks the page again', async () => {
    const page = await openSession(browser, server.base);
    const file = await downloaded(page, () => page.evaluate(() => SubmitClick('VALUE1', 'download', false)));
    assert.equal(path.basename(file), 'report.txt');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('IW_PAGELOCK')).display === 'none');
    // The marker is used up, so the next submit locks until its page comes.
    assert.equal(await page.evaluate(() => document.cookie.indexOf('IW_DOWNLOAD=1')), -1);
    await page.click('#VALUE1_ASYNC');
    await page.waitForFunction(() => window.VALUE1Updated === 1);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('another browser family cannot use the session', async () => {
    const page = await openSession(browser, server.base);
    const sessionURL = page.url();
    const other = await browser.newPage();
    await other.setUserAgent(OTHER_FAMILY[browser.name]);
    const r = await other.goto(sessionURL);
    assert.equal(r.status(), 403);
    assert.match(await text(other, '#IW_BROWSERCHANGED'), /started in another browser/);
    assert.equal((await dialogsShown(other, 1)).length, 1);
    await other.close();
    // The session still answers its own browser.
    await page.click('#VALUE1_ASYNC');
    await page.waitForFunction(() => window.VALUE1Updated === 1);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('an unknown session shows the expiry page with a link to a new one', async () => {
    const page = await browser.newPage();
    const r = await page.goto(server.base + '/0123456789abcdef0123456789abcdef/');
    assert.equal(r.status(), 404);
    assert.match(await text(page, 'body'), /expired or does not exist/);
    await submitted(page, () => page.click('#IW_NEWSESSION'));
    assert.match(new URL(page.url()).pathname, /^\/[0-9a-f]{32}\/$/);
    assert.equal(await page.evaluate(() => window.VALUE1Loaded), true);
    await page.close();
  });
  // SIGTERM stops the server cleanly.
  assert.equal(await server.stop(), 0);
  assert.match(server.output(), new RegExp(`serving http://127\\.0\\.0\\.1:${server.port}/`));
  assert.match(server.output(), /stopped/);
}, { network: true, stepPages: true });
