// The list-link, check-list and selector pages of the demonstration in
// every browser: items move, copy, add, delete and reorder in the browser
// and the server's lists come back equal, in order; check lists start with
// the page's checks and report exactly the checked items; the selectors open
// their grids, a pick reaches the label, a floating drop-down keeps its
// place over a submit; forged list states give the error alert naming the
// lists, the page shows the lists as the server holds them and the next
// submit goes through. No page logs a console error.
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
    // Numbers by their value: 2 before 10.
    assert.deepEqual(await options(page, R), ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', 'B', 'D']);
    await select(page, R, '10');
    await clickButton(page, 'IWBUTTON8');
    assert.deepEqual(await options(page, L), ['10', 'A', 'C', 'E', 'F', 'G']);
    assert.equal((await options(page, R)).length, 12);
    // A copy that would make a duplicate copies nothing.
    await select(page, R, '10', '3');
    await clickButton(page, 'IWBUTTON8');
    assert.deepEqual(await options(page, L), ['10', 'A', 'C', 'E', 'F', 'G']);
  });

  await t.test('move-all empties the list, adding no text the target holds already', async () => {
    await clickButton(page, 'IWBUTTON4');
    assert.deepEqual(await options(page, L), []);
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

  await t.test('a refused state names its lists, shows them as held, and the next submit goes through', async () => {
    const cases = [
      { link: 'QORLISTLINK1', forged: 'A|%ZZ^1', named: 'ListBox 1 and ListBox 2', from: L, to: R, move: 'IWBUTTON3',
        button: 'IWBUTTON9', shows: ['IWLISTBOX3', 'IWLISTBOX4'] },
      { link: 'QORCOMBOLISTLINK1', forged: '%ZZ^', named: 'ComboBox and ListBox', from: 'IWCOMBOBOX1',
        to: 'IWLISTBOX7_SELECT', move: 'IWBUTTON13', button: 'IWBUTTON19', shows: ['IWCOMBOBOX2', 'IWLISTBOX9'] },
    ];
    for (const c of cases) {
      const held = [await options(page, c.from), await options(page, c.to)];
      // The browser moves an item, then posts a forged state.
      await select(page, c.from, held[0][0]);
      await clickButton(page, c.move);
      assert.notDeepEqual(await options(page, c.from), held[0], c.link);
      await page.evaluate((n, v) => { FindElem(n).value = v; }, c.link, c.forged);
      const before = page.dialogs.length;
      await press(page, c.button);
      assert.equal(page.dialogs.length, before + 1, c.link);
      assert.equal(page.dialogs.at(-1), `${c.named}: The posted list state is not valid.`);
      assert.deepEqual([await options(page, c.from), await options(page, c.to)], held, c.link);
      assert.equal(await page.evaluate((n) => FindElem(n).value, c.link), '', c.link);
      await press(page, c.button);
      assert.equal(page.dialogs.length, before + 1, c.link);
      assert.deepEqual([await options(page, c.shows[0]), await options(page, c.shows[1])], held, c.link);
    }
    assert.deepEqual(page.qorErrors, []);
  });
}, { stepPages: true });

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
    // Return in the edit adds its text as the button does, and the edit
    // keeps the focus for the next one.
    await page.click('#IWEDIT2');
    await page.keyboard.type('12');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#IWEDIT2', (e) => e.value), '');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'IWEDIT2');
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    const list = await options(page, 'IWLISTBOX1');
    assert.deepEqual(list, ['<i>new</i>', '1', '3', '4', '5', '6', '7', '8', '9', '10', '12']);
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
    // The eleven items the previous step left.
    assert.equal((await options(page, 'IWLISTBOX2')).length, 11);
  });

  await t.test('blanks add an empty item; a refused state names its list, the next submit goes', async () => {
    await fill(page, '#IWEDIT2', '   ');
    await clickButton(page, 'IWBUTTON1');
    const list = await options(page, 'IWLISTBOX1');
    assert.deepEqual(list.filter((x) => x === ''), ['']);
    assert.equal(list.length, 12);
    await press(page, 'IWBUTTON3');
    assert.deepEqual(await options(page, 'IWLISTBOX2'), list);
    const cases = [
      { link: 'QOREDITLISTLINK2', forged: 'L9#a', list: 'IWLISTBOX1', button: 'IWBUTTON3', shows: 'IWLISTBOX2' },
      { link: 'QORLISTORGANIZER1', forged: 'x|y', list: 'IWLISTBOX10', button: 'IWBUTTON27', shows: 'IWLISTBOX11' },
    ];
    for (const c of cases) {
      const held = await options(page, c.list);
      await page.evaluate((n, v) => { FindElem(n).value = v; }, c.link, c.forged);
      const before = page.dialogs.length;
      await press(page, c.button);
      assert.equal(page.dialogs.length, before + 1, c.link);
      assert.equal(page.dialogs.at(-1), 'ListBox: The posted list state is not valid.');
      assert.equal(await page.evaluate((n) => FindElem(n).value, c.link), '', c.link);
      await press(page, c.button);
      assert.equal(page.dialogs.length, before + 1, c.link);
      assert.deepEqual(await options(page, c.shows), held, c.link);
    }
    assert.deepEqual(page.qorErrors, []);
  });
}, { stepPages: true });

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

  await t.test('a click on an item\'s caption ticks its box', async () => {
    // The caption's text, right of its box.
    const caption = async (id) => {
      const at = await page.evaluate((i) => {
        const box = document.getElementById(i);
        box.scrollIntoView({ block: 'center' });
        const range = document.createRange();
        range.selectNodeContents(box.nextSibling);
        const r = range.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }, id);
      await page.mouse.click(at.x, at.y);
    };
    await caption(`${B}box2`);
    assert.deepEqual(await checked(B, 5), [true, true, false, true, true]);
    await caption(`${B}box0`);
    await press(page, 'IWBUTTON1');
    assert.deepEqual(await options(page, 'IWLISTBOX1'), ['Item 2', 'Item 4', 'Item 5']);
    await page.click(`#${C}btn`);
    await page.waitForFunction((n) =>
      document.getElementById(n + 'checklist').style.visibility === 'visible', {}, C);
    // Item 9 is below the panel's fold.
    await caption(`${C}box8`);
    assert.equal((await checked(C, 15))[8], false);
    assert.equal((await page.$eval(`#${C}ED`, (e) => e.value)).includes('Item 9'), false);
    await caption(`${C}box8`);
    assert.equal((await checked(C, 15))[8], true);
    await page.keyboard.press('Escape');
    // Every box checked again, as the next step expects.
    await caption(`${B}box0`);
    await caption(`${B}box2`);
    await press(page, 'IWBUTTON1');
    assert.deepEqual(await checked(B, 5), [true, true, true, true, true]);
  });

  await t.test('forged indexes give the error alert and the session goes on', async () => {
    const before = page.dialogs.length;
    await page.evaluate((n) => { FindElem(n).value = '0,99,'; }, B);
    await press(page, 'IWBUTTON1');
    assert.equal(page.dialogs.length, before + 1);
    await press(page, 'IWBUTTON1');
    assert.equal((await options(page, 'IWLISTBOX1')).length, 5);
    // A box's id appended to the indexes is no index: refused, and the
    // checks stay as they were.
    await page.evaluate((n) => { FindElem(n).value = '0,1,3,' + n + 'box0'; }, B);
    await press(page, 'IWBUTTON1');
    assert.equal(page.dialogs.length, before + 2);
    assert.match(page.dialogs.at(-1), /The posted check list state is not valid\./);
    assert.deepEqual(await options(page, 'IWLISTBOX1'), ['Item 1', 'Item 2', 'Item 3', 'Item 4', 'Item 5']);
    // A click on a box posts its list: indexes only.
    await page.click(`#${B}box0`);
    assert.equal(await page.evaluate((n) => FindElem(n).value, B), '1,2,3,4,');
  });
}, { stepPages: true });

browserTest('selector page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openDemoPage(browser, server.base, 'AdvSelector');
  const shown = (n) => page.evaluate((id) => document.getElementById(id + 'popup').style.display !== 'none', n);
  const labelStyle = (prop) => page.evaluate((p) => document.getElementById('LABEL1').style[p], prop);
  const open = async (n) => {
    const part = await page.$(`#${n}ddb`);
    await (part ?? await page.$(`#${n}cell`)).click();
    await page.waitForFunction((id) => document.getElementById(id + 'popup').style.display !== 'none', {}, n);
  };
  const pick = async (n, index) => {
    await page.click(`#${n}${index}`);
    await page.waitForFunction((id) => document.getElementById(id + 'popup').style.display === 'none', {}, n);
  };

  await t.test('each selector opens its grid and a pick reaches the label', async () => {
    await open('QORADVSELECTOR1');
    await pick('QORADVSELECTOR1', 2);
    assert.equal((await labelStyle('fontFamily')).replace(/"/g, ''), 'Courier New');
    assert.equal(await page.$eval('#QORADVSELECTOR1text', (e) => e.textContent), 'Courier New');
    await open('QORADVSELECTOR2');
    await pick('QORADVSELECTOR2', 4);
    assert.equal(await labelStyle('fontSize'), '18pt');
    await open('QORADVSELECTOR3');
    await pick('QORADVSELECTOR3', 2);
    assert.equal(await labelStyle('textAlign'), 'right');
    await open('QORADVSELECTOR4');
    await pick('QORADVSELECTOR4', 14);
    assert.match(await labelStyle('color'), /^rgb\(255, 0, 0\)$/);
    assert.equal(await page.$$eval('#QORADVSELECTOR4image div', (l) => l.length), 1);
    await open('QORADVSELECTOR6');
    await pick('QORADVSELECTOR6', 2);
    assert.match(await labelStyle('border'), /dashed/);
    await open('QORADVSELECTOR7');
    await pick('QORADVSELECTOR7', 0);
    assert.match(await labelStyle('backgroundImage'), /files\/ice_scales\.jpg/);
    await open('QORADVSELECTOR8');
    await pick('QORADVSELECTOR8', 0);
    assert.match(await page.$eval('#LABEL1', (e) => e.textContent), /\u20ac$/);
    // A click outside closes an open grid.
    await open('QORADVSELECTOR5');
    await page.mouse.click(900, 800);
    assert.equal(await shown('QORADVSELECTOR5'), false);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('re-picking an item keeps its selected look', async () => {
    await open('QORADVSELECTOR2');
    await pick('QORADVSELECTOR2', 4);
    assert.notEqual(await page.$eval('#QORADVSELECTOR24', (e) => e.style.background), '');
    assert.equal(await page.$eval('#QORADVSELECTOR2SI', (e) => e.value), '4');
  });

  await t.test('a floating drop-down keeps its place across a submit', async () => {
    await open('QORADVSELECTOR5');
    const bar = await page.$('#QORADVSELECTOR5dragdiv1');
    const box = await bar.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 120, box.y + 200, { steps: 5 });
    await page.mouse.up();
    const placed = await page.$eval('#QORADVSELECTOR5popup', (e) => [e.style.left, e.style.top]);
    assert.equal(await page.$eval('#QORADVSELECTOR5dragdiv2', (e) => e.style.display), '');
    // A pick leaves a floating drop-down open.
    await page.click('#QORADVSELECTOR53');
    assert.equal(await shown('QORADVSELECTOR5'), true);
    await submitted(page, () => page.evaluate(() => SubmitClick('QORADVSELECTOR5', '', false)));
    assert.equal(await shown('QORADVSELECTOR5'), true);
    assert.deepEqual(await page.$eval('#QORADVSELECTOR5popup', (e) => [e.style.left, e.style.top]), placed);
    assert.equal(await page.$eval('#QORADVSELECTOR5SI', (e) => e.value), '3');
    // The close mark docks and closes it; the next render shows it closed.
    await page.click('#QORADVSELECTOR5close');
    assert.equal(await shown('QORADVSELECTOR5'), false);
    await submitted(page, () => page.evaluate(() => SubmitClick('QORADVSELECTOR5', '', false)));
    assert.equal(await shown('QORADVSELECTOR5'), false);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('forged selector states: an index outside selects nothing, a bad number alerts', async () => {
    const before = page.dialogs.length;
    await page.evaluate(() => { FindElem('QORADVSELECTOR2').value = '999^^^'; });
    await submitted(page, () => page.evaluate(() => SubmitClick('QORADVSELECTOR2', '', false)));
    assert.equal(await page.$eval('#QORADVSELECTOR2SI', (e) => e.value), '-1');
    await page.evaluate(() => { FindElem('QORADVSELECTOR5').value = '1^9e99^<b>^'; });
    await submitted(page, () => page.evaluate(() => SubmitClick('QORADVSELECTOR5', '', false)));
    assert.equal(page.dialogs.length, before + 1);
    await page.evaluate(() => { FindElem('QORADVSELECTOR5').value = '1^99999999^-99999999^'; });
    await submitted(page, () => page.evaluate(() => SubmitClick('QORADVSELECTOR5', '', false)));
    assert.deepEqual(await page.$eval('#QORADVSELECTOR5popup', (e) => [e.style.left, e.style.top]),
      ['-10000px', '100000px']);
    assert.deepEqual(page.qorErrors, []);
  });
}, { stepPages: true });
