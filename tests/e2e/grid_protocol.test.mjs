// The grid's wire in every browser: paging by full submit and by
// callback, sorting by header click, row selection, in-place editing with
// the keyboard, key filters, row editing with validation, find in the page
// and column totals; typed text with separators and markup stays exact.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  BINARY_DIR, browserTest, clickText, fill, startServer, submitted, value,
} from './lib/harness.mjs';

const EXE = path.join(BINARY_DIR, 'grid', 'qor_grid_protoapp');

// Answers prompts from a queue; records every dialog with its kind
// (page.seen).
async function openSession(browser, base) {
  const answers = [];
  const seen = [];
  const page = await browser.newPage({
    onDialog: (d) => {
      seen.push(d.type() + ':' + d.message());
      const a = d.type() === 'prompt' ? answers.shift() : undefined;
      return a === undefined ? d.dismiss() : d.accept(a);
    },
  });
  page.answers = answers;
  page.seen = seen;
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete' && typeof PAGERObj === 'object');
  return page;
}

const text = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return e ? e.textContent : null;
}, id);
const status = (page) => text(page, 'STATUS');
const waitText = (page, id, want) => page.waitForFunction(
  (i, w) => { const e = document.getElementById(i); return !!e && e.textContent.includes(w); }, {}, id, want);
// Polls a condition of the test's own state (dialogs seen so far).
async function until(cond, what) {
  for (let i = 0; i < 200 && !cond(); i++) await new Promise((r) => setTimeout(r, 25));
  assert.ok(cond(), String(what));
}
const idle = (page) => page.waitForFunction(() => (typeof IWCallbackPending === 'function'
  ? !IWCallbackPending() : !IWAjaxBusy && IWAjaxQueue.length === 0));

browserTest('grid protocol', async (t, browser) => {
  const server = await startServer(EXE);
  t.after(() => server.stop());
  await t.test('pager by full submit', async () => {
    const page = await openSession(browser, server.base);
    assert.match(await text(page, 'PAGERCTRLT'), /1 of 6/);
    await submitted(page, () => clickText(page, '#PAGERCTRLT *', 'Next'));
    assert.match(await text(page, 'PAGERCTRLT'), /2 of 6/);
    assert.equal(await text(page, 'G1D0C0'), 'r5');
    await submitted(page, () => clickText(page, '#PAGERCTRLT *', 'Last'));
    assert.match(await text(page, 'PAGERCTRLT'), /6 of 6/);
    assert.equal(await text(page, 'G1D4C0'), 'r29');
    await submitted(page, () => clickText(page, '#PAGERCTRLT *', 'Prev'));
    assert.match(await text(page, 'PAGERCTRLT'), /5 of 6/);
    await submitted(page, () => clickText(page, '#PAGERCTRLT *', 'First'));
    assert.match(await text(page, 'PAGERCTRLT'), /1 of 6/);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('pager by callback keeps the page', async () => {
    const page = await openSession(browser, server.base);
    await page.evaluate(() => { window.notReloaded = true; });
    await clickText(page, '#APAGERCTRLT *', 'Next');
    await waitText(page, 'APAGERCTRLT', '2 of 6');
    await page.waitForFunction(() => document.getElementById('G2D0C0').textContent === 'r5');
    assert.equal(await page.evaluate(() => window.notReloaded), true);
    assert.equal(await page.evaluate(() => APAGERObj.rowoffset), 5);
    await clickText(page, '#APAGERCTRLT *', 'Next');
    await waitText(page, 'APAGERCTRLT', '3 of 6');
    assert.equal(await text(page, 'G2D4C0'), 'r14');
    await clickText(page, '#APAGERCTRLT *', 'Prev');
    await waitText(page, 'APAGERCTRLT', '2 of 6');
    // No marker is left behind in the state.
    assert.equal(await page.evaluate(() => FindElem('APAGER').value), '00000|R0|0^0|x|||');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('header click sorts by two callbacks in order; row selection', async () => {
    const page = await openSession(browser, server.base);
    await page.click('#G2T1');
    await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'header 1, sort 1');
    await idle(page);
    // Descending by the texts of column 1: "99" first, "100" last.
    assert.equal(await text(page, 'G2D0C1'), '99');
    assert.equal(await page.evaluate(() => document.getElementById('APAGERSIND1').style.display), '');
    // A click on a row of a row-check grid selects it by callback.
    await page.click('#G2D2C0');
    await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'select 2 on');
    assert.equal(await page.evaluate(() => FindElem('APAGER').value.split('|')[0]), '00100');
    await page.click('#G2D2C0');
    await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'select 2 off');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('in-place editing with the keyboard, key filters, literal typed text', async () => {
    const page = await openSession(browser, server.base);
    // Click a cell: its editor opens with the cell's text.
    await page.click('#G3D0C0');
    await page.waitForFunction(() => EDITORObj.seledit === 'G3D0C0');
    const editor = '#G3D0C0 input';
    assert.equal(await value(page, editor), 'r0');
    await fill(page, editor, 'a|b^c');
    // Down commits and moves the selection one row down.
    await page.keyboard.press('ArrowDown');
    assert.equal(await text(page, 'G3D0C0'), 'a|b^c');
    assert.equal(await page.evaluate(() => [EDITORObj.selrow, EDITORObj.selcol].join()), '2,1');
    // F2 opens the editor keeping the text.
    await page.keyboard.press('F2');
    await page.waitForFunction(() => EDITORObj.seledit === 'G3D1C0');
    assert.equal(await value(page, '#G3D1C0 input'), 'r1');
    await fill(page, '#G3D1C0 input', '"\\]]></script>');
    await page.keyboard.press('Enter');
    assert.equal(await text(page, 'G3D1C0'), '"\\]]></script>');
    // Right moves along the row; typing opens the numeric editor emptied,
    // whose filter drops letters.
    await page.keyboard.press('ArrowRight');
    await page.keyboard.type('4x2');
    await page.waitForFunction(() => EDITORObj.seledit === 'G3D1C1');
    assert.equal(await value(page, '#G3D1C1 input'), '42');
    await page.keyboard.press('Enter');
    assert.equal(await text(page, 'G3D1C1'), '42');
    // The float editor takes one decimal point, not as the first key.
    await page.keyboard.press('ArrowRight');
    await page.keyboard.type('.1.2.3');
    await page.waitForFunction(() => EDITORObj.seledit === 'G3D1C2');
    assert.equal(await value(page, '#G3D1C2 input'), '1.23');
    await page.keyboard.press('Escape');
    assert.equal(await text(page, 'G3D1C2'), '1.5');
    // The edits travel percent-encoded in the state.
    const state = await page.evaluate(() => FindElem('EDITOR').value);
    assert.ok(state.includes('|E0C0^a%7Cb%5Ec'), state);
    assert.ok(state.includes('|E1C1^42'), state);
    // A callback of another control applies them; a full submit shows
    // them again, literally.
    await page.click('#ECHOBUTTON');
    await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'echo');
    await idle(page);
    // Applied once: the reply took the entries out of the state.
    assert.equal(await page.evaluate(() => FindElem('EDITOR').value.includes('|E')), false);
    await submitted(page, () => page.click('#SUBMITBUTTON'));
    assert.equal(await text(page, 'G3D0C0'), 'a|b^c');
    assert.equal(await text(page, 'G3D1C0'), '"\\]]></script>');
    assert.equal(await text(page, 'G3D1C1'), '42');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('row editing: required value, refused post, post, cancel', async () => {
    const page = await openSession(browser, server.base);
    // Which of the six rows show their Edit, Post and Cancel buttons.
    const buttons = () => page.evaluate(() => ['DBE', 'DBP', 'DBC'].map((b) => [0, 1, 2, 3, 4, 5].map((r) => {
      const e = document.getElementById('G4' + b + r);
      return e && e.offsetParent !== null ? 'x' : '-';
    }).join('')).join(' '));
    assert.equal(await buttons(), 'xxxxxx ------ ------');
    await page.click('#G4DBE1');
    // While a row is in edit, no row offers Edit; the row offers Post and Cancel.
    assert.equal(await buttons(), '------ -x---- -x----');
    await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'row edit');
    await idle(page);
    assert.equal(await buttons(), '------ -x---- -x----');
    assert.equal(await value(page, '#G4AER1C0'), 'r1');
    // An empty required value stops the post in the browser.
    await fill(page, '#G4AER1C1', '');
    await page.$eval('#G4AER1C1', (e) => e.blur());
    await page.click('#G4DBP1');
    assert.ok(page.seen.includes('alert:Column 1 is required'), page.seen.join('\n'));
    // A value the server refuses: its message, the row still in edit.
    await fill(page, '#G4AER1C1', '5');
    await page.$eval('#G4AER1C1', (e) => e.blur());
    await fill(page, '#G4AER1C0', 'bad');
    await page.$eval('#G4AER1C0', (e) => e.blur());
    await page.click('#G4DBP1');
    await until(() => page.seen.includes('alert:"bad" is not allowed </script>'), page.seen);
    assert.equal(await page.evaluate(() => document.getElementById('G4AER1C0').offsetParent !== null), true);
    // Accepted: shown literally, stored exactly.
    await fill(page, '#G4AER1C0', 'x|y </b>"');
    await page.$eval('#G4AER1C0', (e) => e.blur());
    await page.click('#G4DBP1');
    await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'posted x|y </b>"');
    await idle(page);
    assert.equal(await text(page, 'G4D1C0'), 'x|y </b>"');
    assert.equal(await text(page, 'G4D1C1'), '5');
    assert.equal(await buttons(), 'xxxxxx ------ ------');
    // Edit again (another row) and cancel: the values stay.
    await page.click('#G4DBE3');
    assert.equal(await buttons(), '------ ---x-- ---x--');
    await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'row edit');
    await page.click('#G4DBC3');
    await idle(page);
    assert.equal(await buttons(), 'xxxxxx ------ ------');
    await page.click('#G4DBE1');
    await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'row edit');
    await fill(page, '#G4AER1C0', 'changed');
    await page.click('#G4DBC1');
    await idle(page);
    assert.equal(await text(page, 'G4D1C0'), 'x|y </b>"');
    await submitted(page, () => page.click('#SUBMITBUTTON'));
    assert.equal(await text(page, 'G4D1C0'), 'x|y </b>"');
    // A value the server refuses beside a good one: the row stores neither
    // and stays in edit as typed; Cancel shows the stored row, also after a
    // reload.
    const stored = await text(page, 'G4D3C0');
    await page.click('#G4DBE3');
    await page.waitForFunction(() => document.getElementById('G4AER3C0')?.offsetParent != null);
    await idle(page);
    await fill(page, '#G4AER3C0', 'changed');
    await page.$eval('#G4AER3C0', (e) => e.blur());
    await fill(page, '#G4AER3C1', 'abc');
    await page.$eval('#G4AER3C1', (e) => e.blur());
    await page.click('#G4DBP3');
    await until(() => page.seen.some((d) => d.includes("'abc' is not a valid integer value")), page.seen);
    await idle(page);
    assert.equal(await value(page, '#G4AER3C0'), 'changed');
    await page.click('#G4DBC3');
    await idle(page);
    assert.equal(await text(page, 'G4D3C0'), stored);
    await page.reload();
    await page.waitForFunction(() => document.readyState === 'complete' && typeof PAGERObj === 'object');
    assert.equal(await text(page, 'G4D3C0'), stored);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('find in the page and column totals', async () => {
    const page = await openSession(browser, server.base);
    page.answers.push('R3');
    await page.click('#PAGERCTRLT button');
    assert.ok(page.seen.includes('prompt:Search for text'), page.seen.join('\n'));
    assert.ok(page.seen.includes('confirm:Text found. Continue search ?'), page.seen.join('\n'));
    assert.equal(await page.evaluate(() => [PAGERObj.selrow, PAGERObj.selcol].join()), '4,1');
    page.answers.push('nowhere');
    await page.click('#PAGERCTRLT button');
    assert.ok(page.seen.includes('alert:No matching text found'), page.seen.join('\n'));
    // Page totals: the footer's sum and the client's sum agree.
    assert.equal(await page.evaluate(() => ColumnSum(PAGERObj, 1)), 100 + 99 + 98 + 97 + 96);
    assert.match(await page.evaluate(() => document.getElementById('PAGERdiv0').textContent), /490/);
    assert.equal(await page.evaluate(() => ColumnAvg(PAGERObj, 1)), 98);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
}, { stepPages: true });
