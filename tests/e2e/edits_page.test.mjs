// The Edits page of the demonstration in every browser: key filters of the
// advanced edits, the lookup's completion, the e-mail check, the spin, time
// and date edits' buttons, the limiter's counters, the clock, the protected
// e-mail link, a file upload, and hostile text that comes back as text. The
// date edit refuses a day its month does not have; the e-mail check takes
// any top-level domain.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { BINARY_DIR, browserTest, fill, pause, startServer, submitted, tap, text, value } from './lib/harness.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
const SPIN = 'QORADVSPINEDIT1';
const TIME = 'QORADVTIMEEDIT1';
const DATE = 'QORADVDATEEDIT1';
const LIMITER = 'QORTEXTAREALIMITER1';

async function openEdits(browser, base) {
  const page = await browser.newPage();
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  await submitted(page, () => page.click(`#${MENU}it4`));
  await page.waitForSelector('#QORADVEDIT1', { visible: true });
  return page;
}

// Waits for something the page reports to the test (dialogs), not to the page.
async function until(condition) {
  for (let i = 0; i < 200 && !condition(); i++) await pause(50);
  assert.ok(condition());
}

// Whether posted text became markup: a B holding "x" or a script with alert(1).
const injected = (page) => page.evaluate(() =>
  [...document.querySelectorAll('b')].some((b) => b.textContent.toLowerCase() === 'x') ||
  [...document.scripts].some((s) => s.text.includes('alert(1)')));

const settled = (page) => page.waitForFunction(() => !IWCallbackPending());

// Types keys at the end of a field's text.
async function typeAtEnd(page, selector, keys) {
  await page.focus(selector);
  await page.evaluate((s) => { const e = document.querySelector(s); e.setSelectionRange(e.value.length, e.value.length); }, selector);
  await page.keyboard.type(keys);
}

browserTest('edits page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openEdits(browser, server.base);

  await t.test('the page shows its controls and loads the edit script', async () => {
    assert.equal(await text(page, '#IWLABEL7'), 'Various QVO edit controls for the Web');
    assert.equal(await value(page, '#QORADVEDIT1'), '123');
    assert.equal(await value(page, '#QORADVEDIT2'), 'ABC');
    assert.equal(await page.evaluate(() => typeof AEKeyPress), 'function');
    const res = await page.evaluate(async () => (await fetch('/js/QVOAE.js')).status);
    assert.equal(res, 200);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the numeric edit refuses letters and decimal points; the upper-case edit types capitals', async () => {
    await typeAtEnd(page, '#QORADVEDIT1', 'a4.5b.6');
    assert.equal(await value(page, '#QORADVEDIT1'), '123456');
    await fill(page, '#QORADVEDIT2', '');
    await page.keyboard.type('abc');
    assert.equal(await value(page, '#QORADVEDIT2'), 'ABC');
    await typeAtEnd(page, '#QORADVEDIT2', 'd1e');
    assert.equal(await value(page, '#QORADVEDIT2'), 'ABCD1E');
  });

  await t.test('the lookup edit completes a car make and selects the completed part', async () => {
    await page.click('#QORADVLUEDIT1');
    await page.keyboard.type('f');
    assert.equal(await value(page, '#QORADVLUEDIT1'), 'Ferrari');
    const sel = await page.evaluate(() => { const e = document.getElementById('QORADVLUEDIT1'); return [e.selectionStart, e.selectionEnd]; });
    assert.deepEqual(sel, [1, 7]);
    // Backspace takes the completed part away and completes nothing again.
    await page.keyboard.press('Backspace');
    assert.equal(await value(page, '#QORADVLUEDIT1'), 'F');
  });

  await t.test('the e-mail edit alerts once on "a@", the page stays usable, and a good address is taken', async () => {
    await fill(page, '#QOREMAILEDIT1', 'a@');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'QOREMAILEDIT1');
    // One message, not one per focus change.
    await pause(500);
    assert.deepEqual(page.dialogs, ['Please enter a valid e-mail address.']);
    // Leaving the field again with the same address says nothing more, and
    // the next action works.
    await page.keyboard.press('Tab');
    await page.click('#QORADVEDIT1');
    await page.keyboard.press('End');
    await page.keyboard.type('7');
    await page.waitForFunction(() => document.getElementById('QORADVEDIT1').value.endsWith('7'));
    await page.keyboard.press('Backspace');
    await pause(300);
    assert.deepEqual(page.dialogs, ['Please enter a valid e-mail address.']);
    await fill(page, '#QOREMAILEDIT1', 'me@example.org');
    await page.keyboard.press('Tab');
    assert.deepEqual(page.dialogs, ['Please enter a valid e-mail address.']);
    page.dialogs.length = 0;
  });

  await t.test('the spin edit steps, clamps and reports each step through its callback', async () => {
    await tap(page, `${SPIN}upbtnNS`);
    await tap(page, `${SPIN}upbtnNS`);
    await page.waitForFunction(() => document.getElementById('LABELREPORT').textContent === 'Spin edit value: 2');
    await settled(page);
    assert.equal(await value(page, `#${SPIN}ED`), '2');
    assert.equal(await value(page, `#${SPIN}_INPUT`), '2');
    for (let i = 0; i < 4; i++) await tap(page, `${SPIN}dnbtnNS`);
    await settled(page);
    assert.equal(await value(page, `#${SPIN}ED`), '0');
    assert.equal(await text(page, '#LABELREPORT'), 'Spin edit value: 0');
    await fill(page, `#${SPIN}ED`, '99');
    await tap(page, `${SPIN}upbtnNS`);
    await tap(page, `${SPIN}upbtnNS`);
    await settled(page);
    assert.equal(await value(page, `#${SPIN}ED`), '100');
    await page.waitForFunction(() => document.getElementById('LABELREPORT').textContent === 'Spin edit value: 100');
    // A real click steps too (a slow machine may repeat once).
    await page.click(`#${SPIN}dnbtnNS`);
    await settled(page);
    assert.ok(Number(await value(page, `#${SPIN}ED`)) <= 99);
    await fill(page, `#${SPIN}ED`, '7');
    await page.keyboard.press('Tab');
  });

  await t.test('Enter leaves the spin edit within its bounds; the arrow keys and the apart buttons step it', async () => {
    await fill(page, `#${SPIN}ED`, '');
    await page.keyboard.type('500');
    await page.keyboard.press('Enter');
    assert.equal(await value(page, `#${SPIN}ED`), '100');
    assert.equal(await value(page, `#${SPIN}_INPUT`), '100');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await value(page, `#${SPIN}ED`), '98');
    await page.waitForFunction(() => document.getElementById('LABELREPORT').textContent === 'Spin edit value: 98');
    await page.keyboard.press('ArrowUp');
    assert.equal(await value(page, `#${SPIN}ED`), '99');
    await settled(page);
    // The two buttons share no pixel: a click on the top row of the down
    // button steps down, one on the bottom row of the up button steps up.
    const box = (id) => page.evaluate((i) => {
      const r = document.getElementById(i).getBoundingClientRect();
      return { x: r.left + r.width / 2, top: r.top, bottom: r.bottom };
    }, id);
    const up = await box(`${SPIN}upbtnNS`), down = await box(`${SPIN}dnbtnNS`);
    assert.ok(up.bottom <= down.top + 0.01, JSON.stringify({ up, down }));
    await page.mouse.click(down.x, down.top + 1);
    await settled(page);
    const after = Number(await value(page, `#${SPIN}ED`));
    assert.ok(after < 99, String(after));
    await page.mouse.click(up.x, up.bottom - 1);
    await settled(page);
    assert.ok(Number(await value(page, `#${SPIN}ED`)) > after);
    await fill(page, `#${SPIN}ED`, '7');
    await page.keyboard.press('Tab');
    assert.deepEqual(page.dialogs, []);
  });

  await t.test("releasing a spin button gives the focus back to the field it steps", async () => {
    const press = async (id) => {
      const r = await page.evaluate((i) => {
        const b = document.getElementById(i).getBoundingClientRect();
        return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
      }, id);
      await page.mouse.move(r.x, r.y);
      await page.mouse.down();
      await page.mouse.up();
      await settled(page);
    };
    const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
    await page.click('#QORADVEDIT1');
    await press(`${SPIN}dnbtnNS`);
    assert.equal(await focused(), `${SPIN}ED`);
    // The keys go on in the field.
    const stepped = Number(await value(page, `#${SPIN}ED`));
    assert.ok(stepped < 7, String(stepped));
    await page.keyboard.press('ArrowUp');
    assert.equal(await value(page, `#${SPIN}ED`), String(stepped + 1));
    // The time edit's buttons step the part last focused, and give it back.
    await page.click(`#${TIME}EDMIN`);
    await page.click('#QORADVEDIT1');
    await press(`${TIME}dnbtnNS`);
    assert.equal(await focused(), `${TIME}EDMIN`);
    const minutes = Number(await value(page, `#${TIME}EDMIN`));
    assert.ok(minutes < 12, String(minutes));
    await page.keyboard.press('ArrowUp');
    assert.equal(Number(await value(page, `#${TIME}EDMIN`)), minutes + 1);
    await fill(page, `#${TIME}EDMIN`, '12');
    await page.keyboard.press('Tab');
    await fill(page, `#${SPIN}ED`, '7');
    await page.keyboard.press('Tab');
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('the time and date edits step the part that had the focus', async () => {
    assert.deepEqual([await value(page, `#${TIME}ED`), await value(page, `#${TIME}EDMIN`)], ['03', '12']);
    await page.focus(`#${TIME}EDMIN`);
    await tap(page, `${TIME}upbtnNS`);
    assert.equal(await value(page, `#${TIME}EDMIN`), '13');
    assert.equal(await value(page, `#${TIME}_INPUT`), '03,13,0');
    await page.focus(`#${TIME}ED`);
    await tap(page, `${TIME}dnbtnNS`);
    assert.equal(await value(page, `#${TIME}ED`), '02');
    // An hour past 23 shows 01, as minutes past 59 do.
    await fill(page, `#${TIME}ED`, '24');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, `#${TIME}ED`), '01');
    await fill(page, `#${TIME}EDMIN`, '60');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, `#${TIME}EDMIN`), '01');
    await fill(page, `#${TIME}ED`, '9');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, `#${TIME}ED`), '09');

    assert.deepEqual([await value(page, `#${DATE}ED`), await value(page, `#${DATE}EDMIN`), await value(page, `#${DATE}EDSEC`)],
      ['19', '05', '2008']);
    await page.focus(`#${DATE}ED`);
    await tap(page, `${DATE}upbtnNS`);
    assert.equal(await value(page, `#${DATE}ED`), '20');
    await page.focus(`#${DATE}EDSEC`);
    await tap(page, `${DATE}dnbtnNS`);
    assert.equal(await value(page, `#${DATE}_INPUT`), '20,05,2007');
  });

  await t.test('the limiter counts and stops at 15 characters', async () => {
    const counters = () => page.evaluate((n) => ['maxchars', 'usedchars', 'availchars']
      .map((s) => document.getElementById(n + s).textContent), LIMITER);
    assert.deepEqual(await counters(), ['15', '10', '5']);
    await typeAtEnd(page, `#${LIMITER}id`, 'abcdefgh');
    assert.equal(await value(page, `#${LIMITER}id`), '0123456789abcde');
    assert.deepEqual(await counters(), ['15', '15', '0']);
  });

  await t.test('the clock ticks; the e-mail link exists only after its script ran', async () => {
    const first = await text(page, '#clkQORCLOCK1');
    assert.match(first, /^\d{1,2}:\d\d:\d\d$/);
    await page.waitForFunction((f) => document.getElementById('clkQORCLOCK1').textContent !== f, { timeout: 5000 }, first);
    const link = await page.evaluate(() => {
      const a = document.querySelector('#QORNOSPAMEMAILLABEL1 a');
      return a && [a.getAttribute('href'), a.textContent];
    });
    assert.deepEqual(link, ['mailto:webmaster@example.org?subject=no%20spam%20please', 'send e-mail']);
    const raw = await page.evaluate(async () => (await fetch(location.href)).text());
    assert.ok(!raw.includes('webmaster@example.org'));
    assert.ok(!raw.includes('mailto'));
  });

  await t.test('a picked file is uploaded; its size shows; the values survive the submit', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qor-upload-'));
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
    const file = path.join(dir, 'a<b>.txt');
    fs.writeFileSync(file, 'x'.repeat(1234));
    const input = await page.$('input[type=file][name=QORFILEPICKER1]');
    await input.uploadFile(file);
    await submitted(page, () => page.click('#BUTTONUPLOAD'));
    assert.equal(await text(page, '#IWLABEL8'), 'Uploaded a<b>.txt: 1234 bytes');
    assert.equal(await page.$('#IWLABEL8 b'), null);
    assert.equal(await value(page, `#${SPIN}ED`), '7');
    assert.equal(await value(page, `#${TIME}ED`), '09');
    assert.equal(await value(page, `#${DATE}EDSEC`), '2007');
    assert.equal(await value(page, `#${LIMITER}id`), '0123456789abcde');
    assert.equal(await value(page, '#QORADVEDIT2'), 'ABCD1E');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('hostile text comes back as text and round-trips; bad numbers give the error', async () => {
    const hostile = '</textarea><script>alert(1)</script>';
    await page.evaluate((h) => {
      document.getElementById('QORTEXTAREALIMITER1id').value = h.substring(0, 15);
      document.getElementById('QORADVEDIT2').value = '"><b>x';
      document.getElementById('QORADVLUEDIT1').value = '"><b>x';
    }, hostile);
    await submitted(page, () => page.evaluate(() => SubmitClick('BUTTONUPLOAD', '', false)));
    const shown = async () => [await value(page, `#${LIMITER}id`), await value(page, '#QORADVEDIT2'), await value(page, '#QORADVLUEDIT1')];
    const once = await shown();
    // The upper-case edit keeps it as capitals.
    assert.deepEqual(once, [hostile.substring(0, 15), '"><B>X', '"><b>x']);
    assert.equal(await injected(page), false);
    await submitted(page, () => page.evaluate(() => SubmitClick('BUTTONUPLOAD', '', false)));
    assert.deepEqual(await shown(), once);
    // A forged spin value is refused with the page's error and changes nothing.
    await page.evaluate(() => { document.getElementById('QORADVSPINEDIT1_INPUT').value = '"><b>x'; });
    await submitted(page, () => page.evaluate(() => SubmitClick('BUTTONUPLOAD', '', false)));
    assert.equal(await value(page, `#${SPIN}ED`), '7');
    assert.equal(await injected(page), false);
    await until(() => page.dialogs.length > 0);
    assert.match(page.dialogs.join('\n'), /^Spin edit: Not a whole number/m);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the date edit refuses an impossible date under its label and keeps its date', async () => {
    const fresh = await openEdits(browser, server.base);
    const shown = async () => [await value(fresh, `#${DATE}ED`), await value(fresh, `#${DATE}EDMIN`),
      await value(fresh, `#${DATE}EDSEC`)];
    // Typed as a person does: the day, the month (the fields move on by
    // themselves), the year.
    const typeDate = async (day, month, year) => {
      await fresh.click(`#${DATE}ED`);
      await fresh.keyboard.down('Control');
      await fresh.keyboard.press('a');
      await fresh.keyboard.up('Control');
      await fresh.keyboard.type(day + month + year);
      await fresh.keyboard.press('Tab');
    };
    await typeDate('31', '02', '2008');
    assert.deepEqual(await shown(), ['31', '02', '2008']);
    await submitted(fresh, () => fresh.click('#BUTTONUPLOAD'));
    await until(() => fresh.dialogs.length === 1);
    assert.deepEqual(fresh.dialogs, ["Date Edit: '31/02/2008' is not a valid date"]);
    assert.deepEqual(await shown(), ['19', '05', '2008']);
    // A reload sends nothing again and shows the kept date.
    await fresh.reload();
    await fresh.waitForSelector(`#${DATE}ED`, { visible: true });
    await pause(300);
    assert.equal(fresh.dialogs.length, 1);
    assert.deepEqual(await shown(), ['19', '05', '2008']);
    // A leap day is a date.
    await typeDate('29', '02', '2008');
    await submitted(fresh, () => fresh.click('#BUTTONUPLOAD'));
    await pause(300);
    assert.equal(fresh.dialogs.length, 1);
    assert.deepEqual(await shown(), ['29', '02', '2008']);
    assert.deepEqual(fresh.qorErrors, []);
    await fresh.close();
  });

  await t.test('the e-mail edit takes an address of any top-level domain', async () => {
    const fresh = await openEdits(browser, server.base);
    for (const [address, good] of [['anna@example.info', true], ['x@y.museum', true], ['a@b.c0m', false]]) {
      await fresh.click('#QOREMAILEDIT1');
      await fresh.keyboard.down('Control');
      await fresh.keyboard.press('a');
      await fresh.keyboard.up('Control');
      await fresh.keyboard.type(address);
      await fresh.keyboard.press('Tab');
      if (good) await pause(300);
      else await until(() => fresh.dialogs.length === 1);
      assert.deepEqual(fresh.dialogs, good ? [] : ['Please enter a valid e-mail address.'], address);
    }
    fresh.dialogs.length = 0;
    await fresh.click('#QOREMAILEDIT1');
    await fresh.keyboard.down('Control');
    await fresh.keyboard.press('a');
    await fresh.keyboard.up('Control');
    await fresh.keyboard.type('x@y.museum');
    await submitted(fresh, () => fresh.click('#BUTTONUPLOAD'));
    assert.equal(await value(fresh, '#QOREMAILEDIT1'), 'x@y.museum');
    assert.deepEqual(fresh.dialogs, []);
    await fresh.close();
  });

  await t.test('the upper-case edit capitalises every letter, typed and on the server', async () => {
    page.dialogs.length = 0;
    await fill(page, '#QORADVEDIT2', '');
    await page.keyboard.type('zoë ørsted');
    assert.equal(await value(page, '#QORADVEDIT2'), 'ZOË ØRSTED');
    await submitted(page, () => page.click('#BUTTONUPLOAD'));
    assert.equal(await value(page, '#QORADVEDIT2'), 'ZOË ØRSTED');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });
});
