// The tool-button page in both browsers: it opens from left menu items 12
// and 15; the buttons show their glyphs and take their hot and down looks
// under the pointer; "Server Call" writes its label by a full submit, by
// mouse and by keyboard; an alert button runs its client script only; the
// multi-column combo box filters the rows as one types, arrows and Return
// (or the mouse) pick a row whose first column fills the edit, and the
// change reaches the server by submit. On the test shell: a disabled button
// does nothing, a button and the combo report by callback.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, dialogsShown, pause, startServer, submitted, text, value } from './lib/harness.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const SHELL = path.join(BINARY_DIR, 'demo', 'qor_demo_toolbuttonapp');
const LEFT = 'QORSTATICMENU1FRAMELEFTFRAME1';
const COMBO = 'QORMULTICOLUMNCOMBOBOX1';
const cell = (n) => `#QORADVTOOLBUTTON${n} td`;

const cellLook = (page, n) => page.$eval(cell(n), (c) => {
  const s = getComputedStyle(c);
  return `${s.backgroundColor} ${s.backgroundImage}`;
});
const frameShown = (page) => page.evaluate((n) => document.getElementById(n + 'checklist').style.display !== 'none', COMBO);
// Indexes of the rows the drop-down shows and of the highlighted one.
const rows = (page) => page.evaluate((n) => {
  const shown = [];
  let lit = -1;
  for (let i = 0; ; i++) {
    const r = document.getElementById(n + 'RowNo' + i);
    if (!r) break;
    if (r.style.display !== 'none' && r.offsetHeight > 0) shown.push(i);
    if (r.style.backgroundColor === 'rgb(0, 0, 128)') lit = i;
  }
  return { shown, lit };
}, COMBO);
const mark = (page) => page.evaluate(() => { window.qorMark = 1; });
const marked = (page) => page.evaluate(() => window.qorMark === 1);

async function openPage(page, base, item) {
  await page.goto(base + '/');
  await submitted(page, () => page.click(`#${LEFT}it${item}`));
  await page.waitForSelector(cell(1), { visible: true });
}

async function typeInCombo(page, keys) {
  await page.click(`#${COMBO}`);
  await page.$eval(`#${COMBO}`, (e) => e.select());
  await page.keyboard.press('Backspace');
  await page.type(`#${COMBO}`, keys);
}

browserTest('tool button page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });

  await t.test('item 12 opens the page with its buttons and their glyphs', async () => {
    await openPage(page, server.base, 12);
    assert.equal(await text(page, '#IWLABEL7'), 'QVO AdvToolButton');
    for (const [n, caption] of [[1, 'Server Call'], [2, 'Server Call'], [3, 'Alert'], [4, 'Alert']]) {
      assert.equal((await text(page, `#QORADVTOOLBUTTON${n}value`)).trim(), caption);
      await page.waitForFunction((id) => { const i = document.getElementById(id); return i && i.complete; }, {},
        `QORADVTOOLBUTTON${n}glyph`);
      const size = await page.$eval(`#QORADVTOOLBUTTON${n}glyph`, (i) => [i.naturalWidth, i.naturalHeight]);
      assert.deepEqual(size, [16, 16], `glyph ${n}`);
    }
    assert.equal(await value(page, `#${COMBO}`), '');
    assert.equal(await page.evaluate((n) => window[n + 'obj'].RCount, COMBO), 113);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the buttons take their hot and down looks', async () => {
    const normal = await cellLook(page, 1);
    assert.match(normal, /rgb\(230, 245, 224\).*rgb\(143, 201, 122\)/);
    await page.hover(cell(1));
    const hot = await cellLook(page, 1);
    assert.match(hot, /rgb\(255, 244, 194\).*rgb\(242, 192, 78\)/);
    assert.equal(await page.$eval('#QORADVTOOLBUTTON1 table', (t) => getComputedStyle(t).borderTopColor), 'rgb(192, 138, 30)');
    await mark(page);
    await page.mouse.down();
    assert.match(await cellLook(page, 1), /^rgb\(242, 160, 61\) none$/);
    // Leaving the button before releasing restores the normal look and clicks nothing.
    await page.mouse.move(950, 780);
    await page.mouse.up();
    assert.equal(await cellLook(page, 1), normal);
    assert.equal(await marked(page), true);
  });

  await t.test('"Server Call" writes the labels by full submit, by mouse and by keyboard', async () => {
    assert.equal(await text(page, '#IWLABEL3'), 'text');
    await submitted(page, () => page.click(cell(1)));
    assert.equal(await text(page, '#IWLABEL3'), 'Hello World');
    assert.equal(await text(page, '#IWLABEL4'), 'text');
    await page.focus('#QORADVTOOLBUTTON2');
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await text(page, '#IWLABEL4'), 'Hello World 2');
    assert.equal(await text(page, '#IWLABEL3'), 'Hello World');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('an alert button runs its script and sends nothing', async () => {
    await mark(page);
    await page.click(cell(4));
    await page.waitForFunction(() => true);
    assert.deepEqual(await dialogsShown(page, 1), ['Hello World']);
    await pause(300);
    assert.equal(await marked(page), true);
    page.dialogs.length = 0;
  });

  await t.test('typing filters the rows, arrows and Return pick one, the change submits', async () => {
    await typeInCombo(page, 'vo');
    await page.waitForFunction(() => true);
    assert.equal(await frameShown(page), true);
    let r = await rows(page);
    assert.deepEqual(r.shown, [108, 109, 110, 111, 112]);
    assert.equal(r.lit, 108);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowUp');
    r = await rows(page);
    assert.equal(r.lit, 109);
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await value(page, `#${COMBO}`), 'Volkswagen');
    assert.equal(await value(page, `#${COMBO}_INPUT`), '109~Volkswagen');
    assert.deepEqual((await text(page, '#IWLABEL5')).trim().split(/\s*\n\s*/), ['Volkswagen', 'Golf 1.6', '252500']);
    assert.deepEqual(page.qorErrors, []);
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('text that matches nothing shows the no-match row', async () => {
    // A row lit by the first letters is no longer picked once the text
    // finds nothing.
    await typeInCombo(page, 'vo');
    assert.equal((await rows(page)).lit, 108);
    await page.type(`#${COMBO}`, 'zq');
    const r = await rows(page);
    assert.deepEqual(r.shown, [113]);
    assert.equal(r.lit, -1);
    assert.equal((await text(page, `#${COMBO}RowNo113`)).trim(), 'No matching items found');
    // Return picks nothing.
    await mark(page);
    await page.keyboard.press('Enter');
    await pause(300);
    assert.equal(await marked(page), true);
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('the drop-down button opens every row and a click picks one', async () => {
    await page.click('body', { offset: { x: 950, y: 780 } }).catch(() => {});
    await typeInCombo(page, '');
    await page.mouse.click(950, 780);
    await page.waitForFunction(() => true);
    if (await frameShown(page)) await page.mouse.click(950, 780);
    await page.click(`#${COMBO}DIV button`);
    await page.waitForFunction((n) => document.getElementById(n + 'checklist').style.display !== 'none', {}, COMBO);
    const r = await rows(page);
    assert.equal(r.shown.length, 113);
    await page.$eval(`#${COMBO}RowNo2`, (e) => e.scrollIntoView({ block: 'nearest' }));
    await submitted(page, () => page.click(`#${COMBO}RowNo2 td`));
    assert.equal(await value(page, `#${COMBO}`), 'Alfa Romeo');
    assert.match(await text(page, '#IWLABEL5'), /Alfa Romeo\s+Tonale 2\.0\s+436000/);
    // The pick holds however the box is left: by Tab, and after text typed
    // and typed back; other text is no item.
    const picked = await value(page, `#${COMBO}_INPUT`);
    assert.match(picked, /^\d+~Alfa Romeo$/);
    await page.focus(`#${COMBO}`);
    await page.keyboard.press('Tab');
    assert.equal(await value(page, `#${COMBO}_INPUT`), picked);
    await page.focus(`#${COMBO}`);
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, `#${COMBO}_INPUT`), picked);
    await page.focus(`#${COMBO}`);
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, `#${COMBO}_INPUT`), '-1~Alfa Romeox');
    await page.focus(`#${COMBO}`);
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, `#${COMBO}_INPUT`), picked);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('item 15 opens the same page', async () => {
    await submitted(page, () => page.click(`#${LEFT}it15`));
    await page.waitForSelector(cell(1), { visible: true });
    assert.equal(await text(page, '#IWLABEL1'), 'QVO MultiColumnComboBox');
    assert.deepEqual(page.qorErrors, []);
  });
});

browserTest('tool button callbacks', async (t, browser) => {
  const server = await startServer(SHELL);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await openPage(page, server.base, 15);

  await t.test('a disabled button shows its disabled look and does nothing', async () => {
    const look = await page.$eval('#QORADVTOOLBUTTONOFF td', (c) => getComputedStyle(c).backgroundImage);
    assert.match(look, /rgb\(192, 192, 192\).*rgb\(128, 128, 128\)/);
    await mark(page);
    await page.hover('#QORADVTOOLBUTTONOFF td');
    assert.equal(await page.$eval('#QORADVTOOLBUTTONOFF td', (c) => getComputedStyle(c).backgroundImage), look);
    await page.click('#QORADVTOOLBUTTONOFF td');
    await page.focus('#QORADVTOOLBUTTONOFF');
    await page.keyboard.press('Enter');
    await pause(400);
    assert.equal(await marked(page), true);
    assert.equal(await page.evaluate(() => window.qorClientRan), undefined);
    assert.equal(await text(page, '#IWLABELASYNC'), 'none');
  });

  await t.test('a button with a callback updates the page without a submit', async () => {
    await mark(page);
    for (const n of [1, 2]) {
      await page.click('#QORADVTOOLBUTTONASYNC td');
      await page.waitForFunction((k) => document.getElementById('IWLABELASYNC').textContent === 'async ' + k, {}, n);
      await page.waitForFunction(() => !IWCallbackPending());
      assert.equal((await text(page, '#QORADVTOOLBUTTONASYNCvalue')).trim(), `Called ${n}`);
    }
    assert.equal(await marked(page), true);
  });

  await t.test('the combo reports its pick by callback', async () => {
    await typeInCombo(page, 'au');
    const r = await rows(page);
    assert.deepEqual(r.shown, [6, 7, 8, 9, 10, 11]);
    await page.keyboard.press('End');
    assert.equal((await rows(page)).lit, 11);
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('IWLABEL5').textContent === 'async 7: Audi');
    await page.waitForFunction(() => !IWCallbackPending());
    assert.equal(await value(page, `#${COMBO}`), 'Audi');
    assert.equal(await marked(page), true);
    assert.equal(await frameShown(page), false);
    assert.deepEqual(page.qorErrors, []);
    assert.deepEqual(page.dialogs, []);
  });
});
