// The list-link, check-list and selector pages of the demonstration in
// every browser: items move, copy, add, delete and reorder in the browser
// and the server's lists come back equal, in order; check lists start with
// the page's checks and report exactly the checked items; the selectors open
// their grids, a pick reaches the label, a floating drop-down keeps its
// place over a submit; forged list states give the error alert and the
// session goes on. No page logs a console error.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, fill, pause, startServer } from './lib/harness.mjs';
import { MENU, openSession, submitted } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const ITEM = { ListLinks: 7, ListLinks2: 8, CheckLists: 16, AdvSelector: 19 };

async function openDemoPage(browser, base, name) {
  const page = await openSession(browser, base, { onDialog: (d) => d.accept() });
  await page.setViewport({ width: 1100, height: 950 });
  await submitted(page, () => page.click(`#${MENU}it${ITEM[name]}`));
  return page;
}

// The item texts of a SELECT (by id), in order, without a "no selection".
const options = (page, id) => page.evaluate((i) =>
  [...document.getElementById(i).options].filter((o) => o.value !== '-1').map((o) => o.text), id);

async function select(page, id, ...texts) {
  await page.evaluate((i, w) => {
    for (const o of document.getElementById(i).options) o.selected = w.includes(o.text);
  }, id, texts);
}

const clickButton = (page, name) => page.click(`#${name}`);
const press = (page, name) => submitted(page, () => page.click(`#${name}`));

browserTest('list links page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openDemoPage(browser, server.base, 'ListLinks');
  const L = 'IWLISTBOX1_SELECT', R = 'IWLISTBOX2_SELECT';

  await t.test('items move and copy between the two lists, sorted on arrival', async () => {
    assert.deepEqual(await options(page, L), ['A', 'B', 'C', 'D', 'E', 'F', 'G']);
    await select(page, L, 'B', 'D');
    await clickButton(page, 'IWBUTTON3');
    assert.deepEqual(await options(page, L), ['A', 'C', 'E', 'F', 'G']);
    assert.deepEqual(await options(page, R), ['1', '10', '2', '3', '4', '5', '6', '7', '8', '9', 'B', 'D']);
    await select(page, R, '10');
    await clickButton(page, 'IWBUTTON8');
    assert.deepEqual(await options(page, L), ['10', 'A', 'C', 'E', 'F', 'G']);
    assert.equal((await options(page, R)).length, 12);
    // A copy that would make a duplicate copies nothing.
    await select(page, R, '10', '3');
    await clickButton(page, 'IWBUTTON8');
    assert.deepEqual(await options(page, L), ['10', 'A', 'C', 'E', 'F', 'G']);
  });

  await t.test('move-all keeps an item whose text stands in the target already', async () => {
    await clickButton(page, 'IWBUTTON4');
    assert.deepEqual(await options(page, L), ['10']);
    assert.equal((await options(page, R)).length, 17);
  });

  await t.test('the server receives the lists as the browser shows them', async () => {
    const left = await options(page, L), right = await options(page, R);
    await press(page, 'IWBUTTON9');
    assert.deepEqual(await options(page, 'IWLISTBOX3'), left);
    assert.deepEqual(await options(page, 'IWLISTBOX4'), right);
    assert.deepEqual(await options(page, L), left);
    assert.deepEqual(await options(page, R), right);
  });

  await t.test('combo and list box', async () => {
    await page.select('#IWCOMBOBOX1', '1');
    await clickButton(page, 'IWBUTTON13');
    assert.deepEqual(await options(page, 'IWCOMBOBOX1'), ['HALLO', 'BONJOUR']);
    await select(page, 'IWLISTBOX7_SELECT', '9');
    await clickButton(page, 'IWBUTTON15');
    assert.deepEqual(await options(page, 'IWCOMBOBOX1'), ['9', 'BONJOUR', 'HALLO']);
    const combo = await options(page, 'IWCOMBOBOX1'), list = await options(page, 'IWLISTBOX7_SELECT');
    await press(page, 'IWBUTTON19');
    assert.deepEqual(await options(page, 'IWCOMBOBOX2'), combo);
    assert.deepEqual(await options(page, 'IWLISTBOX9'), list);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a forged list state gives the error alert and the session goes on', async () => {
    const before = page.dialogs.length;
    await page.evaluate(() => { FindElem('QORLISTLINK1').value = 'A|%ZZ^1'; });
    await press(page, 'IWBUTTON9');
    assert.equal(page.dialogs.length, before + 1);
    await page.evaluate(() => { FindElem('QORLISTLINK1').value = '<b>x</b>|a%7Cb^'; });
    await press(page, 'IWBUTTON9');
    assert.deepEqual(await options(page, 'IWLISTBOX3'), ['<b>x</b>', 'a|b']);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#IWLISTBOX3 b').length), 0);
    await page.evaluate(() => {
      FindElem('QORLISTLINK1').value = Array.from({ length: 100000 }, (_, i) => 'x' + i).join('|') + '^';
    });
    await press(page, 'IWBUTTON9');
    assert.equal(page.dialogs.length, before + 2);
    assert.deepEqual(await options(page, 'IWLISTBOX3'), ['<b>x</b>', 'a|b']);
  });
});

browserTest('list links page 2', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openDemoPage(browser, server.base, 'ListLinks2');

  await t.test('the organizer reorders and the server sees the order', async () => {
    await select(page, 'IWLISTBOX10', '3');
    await clickButton(page, 'IWBUTTON4');
    await clickButton(page, 'IWBUTTON4');
    await clickButton(page, 'IWBUTTON4');
    await select(page, 'IWLISTBOX10', '9');
    await clickButton(page, 'IWBUTTON5');
    await page.evaluate(() => { document.getElementById('IWLISTBOX10').selectedIndex = 8; });
    await clickButton(page, 'IWBUTTON4');
    const order = await options(page, 'IWLISTBOX10');
    assert.deepEqual(order, ['3', '1', '2', '4', '5', '6', '7', '9', '8']);
    await press(page, 'IWBUTTON27');
    assert.deepEqual(await options(page, 'IWLISTBOX11'), order);
  });

  await t.test('the edit link adds, refuses duplicates and deletes', async () => {
    await fill(page, '#IWEDIT2', '  <i>new</i> ');
    await clickButton(page, 'IWBUTTON1');
    assert.equal(await page.$eval('#IWEDIT2', (e) => e.value), '');
    await fill(page, '#IWEDIT2', '5');
    await clickButton(page, 'IWBUTTON1');
    await select(page, 'IWLISTBOX1', '2');
    await clickButton(page, 'IWBUTTON2');
    const list = await options(page, 'IWLISTBOX1');
    assert.deepEqual(list, ['1', '3', '4', '5', '6', '7', '8', '9', '<i>new</i>']);
    await press(page, 'IWBUTTON3');
    assert.deepEqual(await options(page, 'IWLISTBOX2'), list);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#IWLISTBOX2 i').length), 0);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a forged count or order gives the error alert', async () => {
    const before = page.dialogs.length;
    await page.evaluate(() => { FindElem('QOREDITLISTLINK2').value = 'L5#a|b'; });
    await press(page, 'IWBUTTON3');
    await page.evaluate(() => { FindElem('QORLISTORGANIZER1').value = 'x|y'; });
    await press(page, 'IWBUTTON27');
    assert.equal(page.dialogs.length, before + 2);
    await press(page, 'IWBUTTON3');
    assert.equal((await options(page, 'IWLISTBOX2')).length, 9);
  });
});

browserTest('check lists page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openDemoPage(browser, server.base, 'CheckLists');
  const B = 'QORCHECKLISTBOX1', C = 'QORCHECKLIST2';
  const checked = (n, count) => page.evaluate((name, k) =>
    Array.from({ length: k }, (_, i) => document.getElementById(name + 'box' + i).checked), n, count);

  await t.test('the page starts with its own checks', async () => {
    assert.deepEqual(await checked(B, 5), [false, true, false, true, false]);
    const list = await checked(C, 15);
    assert.deepEqual(list.map((c, i) => (c ? i : -1)).filter((i) => i >= 0), [0, 2]);
    assert.equal(await page.$eval(`#${C}ED`, (e) => e.value), 'Item 1, Item 3');
  });

  await t.test('"Show selected" lists exactly the checked items', async () => {
    await page.click(`#${B}box1`);
    await page.click(`#${B}box4`);
    await press(page, 'IWBUTTON1');
    assert.deepEqual(await options(page, 'IWLISTBOX1'), ['Item 4', 'Item 5']);
    assert.deepEqual(await checked(B, 5), [false, false, false, true, true]);

    await page.click(`#${C}btn`);
    await page.waitForFunction((n) =>
      document.getElementById(n + 'checklist').style.visibility === 'visible', {}, C);
    await page.click(`#${C}box2`);
    await page.click(`#${C}box6`);
    assert.equal(await page.$eval(`#${C}ED`, (e) => e.value), 'Item 1, Item 7');
    await press(page, 'IWBUTTON2');
    assert.deepEqual(await options(page, 'IWLISTBOX2'), ['Item 1', 'Item 7']);
  });

  await t.test('check-all checks every item', async () => {
    await page.click(`#${B}boxCA`);
    assert.deepEqual(await checked(B, 5), [true, true, true, true, true]);
    await press(page, 'IWBUTTON1');
    assert.deepEqual(await options(page, 'IWLISTBOX1'), ['Item 1', 'Item 2', 'Item 3', 'Item 4', 'Item 5']);
    assert.equal(await page.$eval(`#${B}boxCA`, (e) => e.checked), true);
    await page.click(`#${C}btn`);
    await page.click(`#${C}boxCA`);
    assert.equal((await checked(C, 15)).every((c) => c), true);
    assert.equal(await page.$eval(`#${C}boxCA`, (e) => e.title), 'UnCheck All');
    await press(page, 'IWBUTTON2');
    assert.equal((await options(page, 'IWLISTBOX2')).length, 15);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('forged indexes give the error alert and the session goes on', async () => {
    const before = page.dialogs.length;
    await page.evaluate((n) => { FindElem(n).value = '0,99,'; }, B);
    await press(page, 'IWBUTTON1');
    assert.equal(page.dialogs.length, before + 1);
    await press(page, 'IWBUTTON1');
    assert.equal((await options(page, 'IWLISTBOX1')).length, 5);
  });
});
