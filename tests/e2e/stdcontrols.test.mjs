// The standard controls in every browser: one page with one of each,
// state round trips through full submits and callbacks, typed markup shown
// literally, forged values refused with the error alert.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  BINARY_DIR, browserTest, choose, dialogsShown, fill, pause, startServer, submitted, text, value,
} from './lib/harness.mjs';

const EXE = path.join(BINARY_DIR, 'platform', 'web', 'qor_web_stdapp');

// A 2 x 2 PNG and a style sheet in a files folder of the test's own.
function makeFilesDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qor-std-files-'));
  const png = Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==',
    'base64');
  fs.writeFileSync(path.join(dir, 'pic.png'), png);
  fs.writeFileSync(path.join(dir, 'iw.css'), 'body { font-family: sans-serif; }\n');
  return dir;
}

async function openSession(browser, base) {
  const page = await browser.newPage();
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

const status = (page) => text(page, '#IWLABELSTATUS');

browserTest('standard controls', async (t, browser) => {
  const files = makeFilesDir();
  t.after(() => fs.rmSync(files, { recursive: true, force: true }));
  const server = await startServer(EXE, ['--files-dir', files]);
  t.after(() => server.stop());
  await t.test('page loads unlocked, with its title, style sheet and pictures', async () => {
    const page = await openSession(browser, server.base);
    assert.equal(await page.title(), 'Standard controls');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('IWPAGELOCK')).display), 'none');
    // The style sheet comes from the files folder.
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).fontFamily), 'sans-serif');
    await page.waitForFunction(() => document.getElementById('IWIMAGE1_IMG').complete &&
                                     document.getElementById('IWIMAGEFILE1_IMG').complete);
    assert.equal(await page.evaluate(() => document.getElementById('IWIMAGE1_IMG').naturalWidth), 40);
    assert.equal(await page.evaluate(() => document.getElementById('IWIMAGEFILE1_IMG').naturalWidth), 2);
    assert.equal(await text(page, '#IWTEXT1'), 'First lineSecond <line>');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('typed markup is shown literally and survives round trips unchanged', async () => {
    for (const typed of ['<script>window.xssed=1</script>', '"><img src=x onerror="window.xssed=1">',
                         'a &amp; b & c']) {
      const page = await openSession(browser, server.base);
      await fill(page, '#IWEDIT1', typed);
      await page.click('#IWBUTTONECHO');
      await page.waitForFunction(() => /^echo #1/.test(document.getElementById('IWLABELSTATUS').textContent));
      assert.equal(await text(page, '#IWLABEL1'), typed);
      assert.equal(await page.evaluate(() => document.querySelectorAll('#IWLABEL1 *').length), 0);
      assert.equal(await page.evaluate(() => {
        const o = document.getElementById('IWLISTBOX2').options; return o[o.length - 1].text; }), typed);
      assert.equal((await value(page, '#IWMEMO1')).split('\r\n').pop().split('\n').pop(), typed);
      // Reload: the page as rendered now.
      await page.reload();
      assert.equal(await text(page, '#IWLABEL1'), typed);
      assert.equal(await value(page, '#IWEDIT1'), typed);
      // A full submit of the unchanged page, twice: no growth anywhere.
      for (let round = 0; round < 2; round++) {
        await submitted(page, () => page.click('#IWBUTTONSUBMIT'));
        assert.equal(await value(page, '#IWEDIT1'), typed);
        assert.equal(await text(page, '#IWLABEL1'), typed);
        const lines = (await value(page, '#IWMEMO1')).split(/\r?\n/);
        assert.deepEqual(lines, ['memo line 1', 'memo & line 2', ...Array(round + 2).fill(typed)]);
      }
      assert.equal(await page.evaluate(() => window.xssed), undefined);
      assert.deepEqual(page.dialogs, []);
      assert.deepEqual(page.qorErrors, []);
      await page.close();
    }
  });

  await t.test('control states round-trip through callbacks and a full submit', async () => {
    const page = await openSession(browser, server.base);
    await choose(page, '#IWLISTBOX1_SELECT', '0', '2');
    await page.waitForFunction(() => /^list1 #\d+: 0,2$/.test(document.getElementById('IWLABELSTATUS').textContent));
    await choose(page, '#IWCOMBOBOX1', '2');
    await page.waitForFunction(() => document.getElementById('IWLABELSTATUS').textContent === 'combo #1: Blue');
    await page.click('#IWCHECKBOX1_CHECK');
    await page.waitForFunction(() => document.getElementById('IWLABELSTATUS').textContent === 'check #1: on');
    await page.click('#IWRADIOBUTTON2_CHECK');
    await page.waitForFunction(() =>
      document.getElementById('IWLABELSTATUS').textContent === 'radio #1: IWRadioButton2 on');
    await fill(page, '#IWEDIT2', 'pass&word');
    // The radio group submits the page.
    await submitted(page, () => page.click('#IWRADIOGROUP1_3'));
    assert.equal(await status(page), 'group #1: 3');
    const state = () => page.evaluate(() => ({
      list1: [...document.getElementById('IWLISTBOX1_SELECT').selectedOptions].map((o) => o.value),
      list1Input: document.getElementById('IWLISTBOX1_INPUT').value,
      combo: document.getElementById('IWCOMBOBOX1').value,
      check: document.getElementById('IWCHECKBOX1_CHECK').checked,
      radio1: document.getElementById('IWRADIOBUTTON1_CHECK').checked,
      radio2: document.getElementById('IWRADIOBUTTON2_CHECK').checked,
      group: document.querySelector('input[name="IWRADIOGROUP1"]:checked').value,
      password: document.getElementById('IWEDIT2').value,
    }));
    const expected = { list1: ['0', '2'], list1Input: '0,2', combo: '2', check: true, radio1: false,
                       radio2: true, group: '3', password: '' };
    assert.deepEqual(await state(), expected);
    await page.reload();
    assert.deepEqual(await state(), expected);
    // The single list submits on change; every event fired once.
    await submitted(page, () => choose(page, '#IWLISTBOX2', '1'));
    assert.equal(await status(page), 'list2 #1: 1');
    assert.deepEqual(await state(), expected);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('pictures report click positions; the timer ticks', async () => {
    const page = await openSession(browser, server.base);
    await page.click('#IWIMAGE1_IMG', { offset: { x: 10, y: 5 } });
    await page.waitForFunction(() => /^image #1: /.test(document.getElementById('IWLABELSTATUS').textContent));
    assert.equal(await status(page), 'image #1: 10,5');
    assert.equal(await value(page, '#IWIMAGE1_INPUT'), '', 'the one-shot position is emptied');
    await submitted(page, () => page.click('#IWIMAGEFILE1_IMG', { offset: { x: 30, y: 20 } }));
    assert.equal(await status(page), 'imagefile #1: 30,20');
    await page.click('#IWBUTTONTIMER');
    await page.waitForFunction(() => /^tick #3: 3$/.test(document.getElementById('IWLABELSTATUS').textContent),
                               { timeout: 10000 });
    await page.click('#IWBUTTONTIMER');
    await page.waitForFunction(() => !IWCallbackPending());
    const stopped = await status(page);
    await pause(600);
    assert.equal(await status(page), stopped, 'no tick after the timer stopped');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('forged values are refused with a message before any event; the session goes on', async () => {
    const page = await openSession(browser, server.base);
    // A list option whose value no server-rendered page offers.
    await page.evaluate(() => { document.querySelector('#IWCOMBOBOX1 option').value = '1000000000000'; });
    await choose(page, '#IWCOMBOBOX1', '1000000000000');
    await page.waitForFunction(() => !IWCallbackPending());
    assert.equal((await dialogsShown(page, 1)).length, 1);
    assert.match(page.dialogs[0], /IWCOMBOBOX1: "1000000000000" is not a valid item index\./);
    // Negative index and non-numeric click position, posted directly.
    const replies = await page.evaluate(async () => {
      // In the page's state, which every request of a page carries.
      const state = 'IW_PageState=' + encodeURIComponent(document.getElementById('IW_PageState').value) + '&';
      const post = async (body) => {
        const r = await fetch(IWSessionURL + 'callback?callback=IWBUTTONECHO.DoOnAsyncClick', {
          method: 'POST', body: state + body, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
        const doc = new DOMParser().parseFromString(await r.text(), 'text/xml');
        const e = doc.querySelector('error') || doc.querySelector('message');
        return e ? e.textContent : null;
      };
      return [await post('IWLISTBOX2=-1'), await post('IWIMAGE1=ten%2Cfive')];
    });
    assert.match(replies[0], /IWLISTBOX2: "-1" is not a valid item index\./);
    assert.match(replies[1], /IWIMAGE1: "ten,five" is not a valid click position\./);
    // The session goes on: the page, shown again without the forged option,
    // works. A refusal ends its request before any event: neither the combo
    // box's nor the echo beside the forged values ran.
    await page.reload();
    assert.equal(await status(page), '');
    await page.click('#IWBUTTONECHO');
    await page.waitForFunction(() => /^echo #1: hello$/.test(document.getElementById('IWLABELSTATUS').textContent));
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the page locks while a submit is under way', async () => {
    const page = await openSession(browser, server.base);
    const display = await submitted(page, () => page.evaluate(() => {
      SubmitClick('IWBUTTONSUBMIT', '', false);
      return getComputedStyle(document.getElementById('IWPAGELOCK')).display;
    }));
    assert.equal(display, 'block');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('IWPAGELOCK')).display), 'none');
    await page.close();
  });
}, { stepPages: true });
