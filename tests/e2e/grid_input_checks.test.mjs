// What the grids keep of what the browser sends: text of any script survives
// the data-bound grid and its database both ways; a value a cell cannot take
// (an impossible date, text in a number, a malformed quantity) is marked when
// the cell is left, and refused by the server by column and row while the
// cell keeps its value and the rest of the request goes on; a page's own
// check speaks once; a database refusal names its field and the page goes
// on; sorting stays whole; edit entries the page never offered, values past
// the size bound and floods of entries are refused and change nothing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { browserTest, dialogsShown, fill, pause, startServer, submitted } from './lib/harness.mjs';
import {
  GRID, cellText, listItems, openPage, press, scratchDemoFolder, sessionOpener,
} from './lib/gridpages.mjs';

// The grid's default bound on one posted value.
const MAX_VALUE = 64 * 1024;

function sqlite(file, sql, readonly = true) {
  const args = ['-batch', ...(readonly ? ['-readonly'] : []), file, sql];
  return execFileSync('sqlite3', args, { encoding: 'utf8' }).replace(/\n$/, '');
}

const valueOf = (page, sel) => page.evaluate((s) => document.querySelector(s)?.value ?? null, sel);
const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');
// The shell prints REAL values with ".0"; the grid shows them as numbers.
const num = (text) => String(Number(text));
// What the mark of a cell left with a value it cannot take says (its note
// shows the same); null when the cell is not marked.
const marked = (page, id) => page.evaluate((i) => {
  const el = document.getElementById(i);
  return el && el.getAttribute('aria-invalid') === 'true' ? el.title : null;
}, id);

// Clicks into an editor (which selects its text) and types over it.
async function typeKeys(page, id, typed) {
  await page.click(`#${id}`);
  await page.keyboard.type(typed);
}
const dateEditor = (page, cellId) =>
  page.evaluate((i) => document.querySelector(`#${i} input[type="text"]`)?.id ?? null, cellId);
const hiddenState = (page) => valueOf(page, `input[type="hidden"][name="${GRID}"]`);

// d/m/yyyy as the demonstration grids show dates.
function dateKey(text) {
  const [d, m, y] = text.split('/').map(Number);
  return y * 10000 + m * 100 + d;
}

browserTest('grid input checks', async (t, browser) => {
  const folder = scratchDemoFolder('qor-input-');
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const server = await startServer(path.join(folder, 'qordemo'));
  t.after(() => server.stop());
  const db = path.join(folder, 'demos.db');
  const pages = [];
  const session = sessionOpener(browser, server.base, pages);

  await t.test('DB Grid: accented, CJK and emoji text is read, kept and written as UTF-8', async () => {
    const first = sqlite(db, 'select [Species No] from biolife order by rowid limit 1');
    const name = () => sqlite(db, `select [Common_Name] from biolife where [Species No] = ${first}`);
    const hex = () => sqlite(db, `select hex([Common_Name]) from biolife where [Species No] = ${first}`);
    const utf8Hex = (s) => Buffer.from(s, 'utf8').toString('hex').toUpperCase();
    sqlite(db, `update biolife set [Common_Name] = 'Zoë' where [Species No] = ${first}`, false);

    const page = await session('DBGrid');
    assert.equal(await cellText(page, 0, 4), 'Zoë');
    // Editing another field of the record leaves the name's bytes alone.
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Edit'));
    assert.equal(await valueOf(page, '#G0D0C4'), 'Zoë');
    await fill(page, '#G0D0C3', '88');
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Post'));
    assert.equal(hex(), utf8Hex('Zoë'));
    assert.equal(await cellText(page, 0, 3), '88');
    assert.equal(await cellText(page, 0, 4), 'Zoë');

    for (const typed of ['Ærø Ŝŧörm «é»', '鯉の滝登り 한국어', 'Fish 🐟🐠 z\u0301']) {
      await submitted(page, () => page.click('#IWDBNAVIGATOR1_Edit'));
      await fill(page, '#G0D0C4', typed);
      await submitted(page, () => page.click('#IWDBNAVIGATOR1_Post'));
      assert.equal(name(), typed);
      assert.equal(hex(), utf8Hex(typed));
      assert.equal(await cellText(page, 0, 4), typed);
    }
    // A fresh session reads it back from the file as it stands.
    const again = await session('DBGrid');
    assert.equal(await cellText(again, 0, 4), 'Fish 🐟🐠 z\u0301');
    assert.ok(!(await again.content()).includes('\ufffd'));
  });

  await t.test('Grid: an emptied name alerts and is never stored', async () => {
    const page = await session('Grid');
    await press(page, 'Set cells');
    const name = await cellText(page, 0, 4);
    assert.notEqual(name, '');
    const post = 'input[value="Post"]';
    // The page's own check: leaving the emptied editor alerts and takes the
    // focus back, so Post is never sent.
    await press(page, 'Edit');
    await fill(page, '#G0D0C4', '');
    await page.click(post);
    // The alert opens between the button's press and release: Chromium's
    // driver can be left thinking the button is still held, and refuse the
    // next click. Release it then (it says so when it is not held).
    if (browser.name === 'chromium') await page.mouse.up().catch(() => {});
    // The alert, then the focus back in the editor, with nothing sent.
    await dialogsShown(page, 1);
    await page.waitForFunction(() => document.activeElement?.id === 'G0D0C4' && !IWCallbackPending());
    assert.deepEqual(page.dialogs, ['no empty value allowed']);
    // (Cancel too needs a name in the editor to leave it.)
    await fill(page, '#G0D0C4', 'Zed');
    await press(page, 'Cancel');
    assert.equal(await cellText(page, 0, 4), name);
    // Posted past that check, the server refuses it the same way and the
    // row stays in edit.
    await press(page, 'Edit');
    await submitted(page, () => page.evaluate((p) => {
      document.getElementById('G0D0C4').value = '';
      GASetValueField(QORADVWEBGRID1Obj, 4, '');
      document.querySelector(p).click();
    }, post));
    assert.ok(page.dialogs.length > 1);
    // The page's own check, then the server's, which names the cell.
    assert.deepEqual([...new Set(page.dialogs)],
      ['no empty value allowed', 'First name, row 1: no empty value allowed'], page.dialogs.join(' / '));
    assert.notEqual(await page.$('input#G0D0C4'), null);
    await fill(page, '#G0D0C4', 'Zed');
    await press(page, 'Cancel');
    assert.equal(await cellText(page, 0, 4), name);
  });

  await t.test('Grid Sort: an impossible date or a dash for a price is marked on leaving, refused by name, and keeps the cell; sorting stays whole', async () => {
    const page = await session('GridSort');
    const stored = await cellText(page, 1, 4);
    const price = await cellText(page, 1, 5);
    for (const [typed, model, column, cell, message] of [
      ['31/02/2020', 'Kombi 5', 4, null, "Date, row 2: '31/02/2020' is not a valid date"],
      ['hello', 'Kombi 6', 4, null, "Date, row 2: 'hello' is not a valid date"],
      ['-', 'Kombi 7', 5, 'G0D1C5', "Price, row 2: '-' is not a valid integer value"],
    ]) {
      const before = page.dialogs.length;
      await submitted(page, () => page.click('#G0c3r2'));
      const editor = cell ?? await dateEditor(page, 'G0c5r2');
      // The memo opens with the caret at its end: its text is replaced whole.
      await fill(page, '#G0D1C2', model);
      await typeKeys(page, editor, typed);
      // Leaving the cell marks it at once, naming it; nothing is sent.
      await page.keyboard.press('Tab');
      assert.equal(await marked(page, editor), message);
      assert.equal(page.dialogs.length, before);
      await press(page, 'Edit');
      await dialogsShown(page, before + 1);
      assert.equal(page.dialogs.at(-1), message);
      // The row stays in edit: the refused cell with its value, the rest as
      // typed, also after a reload (which sends nothing again).
      for (const reload of [false, true]) {
        if (reload) {
          await page.reload();
          await page.waitForFunction(() => document.readyState === 'complete');
        }
        const shown = cell ?? await dateEditor(page, 'G0c5r2');
        assert.equal(await valueOf(page, `#${shown}`), column === 4 ? stored : price);
        assert.equal(await valueOf(page, '#G0D1C2'), model);
      }
      assert.equal(page.dialogs.length, before + 1, page.dialogs.join(' / '));
      // Posted as it is now, the row keeps the typing and its values.
      await press(page, 'Edit');
      assert.equal(page.dialogs.length, before + 1, page.dialogs.join(' / '));
      assert.equal(await cellText(page, 1, 2), model);
      assert.equal(await cellText(page, 1, 4), stored);
      assert.equal(await cellText(page, 1, 5), price);
    }
    const dialogs = page.dialogs.length;
    await submitted(page, () => page.click('#G0T4'));
    const dates = [];
    for (let r = 0; (await cellText(page, r, 4)) !== null; r++) dates.push(await cellText(page, r, 4));
    assert.ok(dates.length > 2);
    const keys = dates.map(dateKey);
    const up = [...keys].sort((a, b) => a - b);
    assert.ok([up.join(), up.reverse().join()].includes(keys.join()), dates.join(', '));
    assert.equal(page.dialogs.length, dialogs, page.dialogs.join(' / '));
  });

  await t.test('Dynamic Grid: a pasted quantity that is no unsigned number is marked, refused by name and kept as it was; the other is taken, the button waits', async () => {
    const page = await session('DynGrid');
    await fill(page, '#G0D1C3', '-5.5abc');
    await fill(page, '#G0D4C3', '7');
    assert.equal(await marked(page, 'G0D1C3'), "Quantity, row 2: '-5.5abc' is not a valid unsigned integer value");
    await page.keyboard.press('Tab');
    await press(page, 'View orders');
    await dialogsShown(page, 1);
    assert.deepEqual(page.dialogs, ["Quantity, row 2: '-5.5abc' is not a valid unsigned integer value"]);
    // The button's event did not run; the other quantity was taken.
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), []);
    // The refused one shows its kept value, also after a reload, and
    // nothing is said again.
    for (const reload of [false, true]) {
      if (reload) {
        await page.reload();
        await page.waitForFunction(() => document.readyState === 'complete');
      }
      assert.equal(await valueOf(page, '#G0D1C3'), '0');
      assert.equal(await valueOf(page, '#G0D4C3'), '7');
    }
    await fill(page, '#G0D1C3', '5');
    assert.equal(await marked(page, 'G0D1C3'), null);
    await page.keyboard.press('Tab');
    await press(page, 'View orders');
    assert.equal(page.dialogs.length, 1, page.dialogs.join(' / '));
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['Article 2 : 5', 'Article 5 : 7']);
  });

  await t.test('Gridevents: an emptied last name and Tab show the page\'s message once; the page stays responsive', async () => {
    const page = await session('Gridevents');
    await press(page, 'Edit');
    await typeKeys(page, 'G0D0C4', 'Lund');
    // Back and forth: the name is selected again, and Backspace empties it.
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Backspace');
    assert.equal(await valueOf(page, '#G0D0C4'), '');
    await page.keyboard.press('Tab');
    await dialogsShown(page, 1);
    // The focus comes back to the emptied editor; a second action works,
    // and no message comes back.
    await page.waitForFunction(() => document.activeElement?.id === 'G0D0C4');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.activeElement?.id === 'G0D0C5');
    await pause(300);
    assert.deepEqual(page.dialogs, ['no empty value allowed']);
    // The server still refuses the row while the name is empty.
    await press(page, 'Post');
    assert.deepEqual(page.dialogs, ['no empty value allowed', 'Last name, row 1: no empty value allowed']);
    await typeKeys(page, 'G0D0C4', 'Lund');
    await press(page, 'Post');
    assert.equal(await cellText(page, 0, 4), 'Lund');
    assert.equal(page.dialogs.length, 2);
  });

  await t.test('Grid Direct Edit: an impossible date is marked at once by name; a menu click is refused with it, the next one opens the chosen page', async () => {
    const page = await session('GridDirectEdit');
    await page.click('#G0c5r1');
    assert.equal(await focusedId(page), 'LG0C4');
    await page.keyboard.type('31/02/2004');
    // Tab stops on the editor's calendar button first, then leaves the cell.
    await page.keyboard.press('Tab');
    assert.equal(await marked(page, 'G0D0C4'), null);
    await page.keyboard.press('Tab');
    assert.equal(await marked(page, 'G0D0C4'), "Datepicker, row 1: '31/02/2004' is not a valid date");
    assert.equal(await focusedId(page), 'LG0C5');
    assert.deepEqual(page.dialogs, []);
    // The page stays, naming the refused date once; the cell shows its
    // kept date.
    // The typed date is not saved, so the menu asks first (the session
    // answers Leave); it sends the refused date, and its refusal keeps the
    // page.
    await openPage(page, 'Grid');
    await dialogsShown(page, 2);
    assert.deepEqual(page.dialogs, [
      'Leave this page? What you typed here has not been saved.',
      "Datepicker, row 1: '31/02/2004' is not a valid date",
    ]);
    assert.equal(await page.$('input[value="Set cells"]'), null);
    assert.equal(await marked(page, 'G0D0C4'), null);
    assert.equal(await page.evaluate(() => [...document.querySelectorAll('#QORADVWEBGRID1 input')]
      .some((i) => i.value === '31/02/2004')), false);
    // Nothing traps: the next click opens the page.
    await openPage(page, 'Grid');
    assert.notEqual(await page.$('input[value="Set cells"]'), null);
    await press(page, 'Set cells');
    assert.equal(page.dialogs.length, 2);
  });

  await t.test('DB Grid: a Species No that is no integer is marked and refused by name; the file never sees it', async () => {
    const page = await session('DBGrid');
    const no = await valueOf(page, '#QORDBADVEDIT1');
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Edit'));
    await typeKeys(page, 'G0D0C5', '99x1');
    await page.keyboard.press('Tab');
    assert.equal(await marked(page, 'G0D0C5'), "Species No, row 1: '99x1' is not a valid integer value");
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Post'));
    await dialogsShown(page, 2);
    assert.equal(page.dialogs.at(-1), "Species No, row 1: '99x1' is not a valid integer value");
    assert.equal(sqlite(db, 'select count(*) from biolife where [Species No] in (99, 991)'), '0');
    assert.equal(sqlite(db, `select count(*) from biolife where [Species No] = ${no}`), '1');
    assert.equal(await valueOf(page, '#QORDBADVEDIT1'), no);
  });

  await t.test('Grid Direct Edit: clicking and tabbing through empty cells, a list among them, stores nothing', async () => {
    const page = await session('GridDirectEdit');
    const combos = () => page.evaluate(() => [0, 1, 2].map((r) => document.getElementById(`G0D${r}C3`).innerText.trim()));
    // The list of an empty cell opens with no choice made.
    await page.click('#G0D0C3');
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.selectedIndex]),
      ['LG0C3', -1]);
    await page.keyboard.press('Tab');
    assert.equal(await focusedId(page), 'LG0C4');
    await page.keyboard.press('Escape');
    await page.click('#G0D1C3');
    await page.click('#G0D2C1');
    await page.keyboard.press('Escape');
    assert.deepEqual(await combos(), ['', '', '']);
    // The server is sent nothing for them: the row's values are all empty.
    await press(page, 'Values');
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['', '', '', '', '', '', '']);
    // A choice made is stored.
    await page.click('#G0D0C3');
    await page.select('#LG0C3', 'Option 2');
    assert.deepEqual(await combos(), ['Option 2', '', '']);
    await press(page, 'Values');
    assert.equal((await listItems(page, 'IWLISTBOX1'))[2], 'Option 2');
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('GridsInGrid: detail quantities of 3x and with decimals are marked on leaving, not counted, and refused by name; the button does not run', async () => {
    const page = await session('GridsInGrid');
    // The footer shows whole totals: the quantities are whole numbers.
    for (const [row, typed] of [[0, '3x'], [1, '2'], [2, '1.5'], [3, '0.25']]) {
      await typeKeys(page, `G1D${row}C3`, typed);
      await page.keyboard.press('Tab');
    }
    assert.deepEqual(await Promise.all([0, 1, 2, 3].map((r) => marked(page, `G1D${r}C3`))), [
      "Quantity, row 1: '3x' is not a valid integer value", null,
      "Quantity, row 3: '1.5' is not a valid integer value", "Quantity, row 4: '0.25' is not a valid integer value",
    ]);
    assert.equal(await page.evaluate(() => document.getElementById('G1F3').innerText.trim()), '2');
    await press(page, 'Detail 1');
    await dialogsShown(page, 1);
    assert.deepEqual(page.dialogs, ["Quantity, row 1: '3x' is not a valid integer value\n" +
      "Quantity, row 3: '1.5' is not a valid integer value\nQuantity, row 4: '0.25' is not a valid integer value"]);
    // The button's handler did not list the quantities; the refused ones
    // show their kept value, the other what was typed.
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), []);
    assert.deepEqual(await Promise.all([0, 1, 2, 3].map((r) => valueOf(page, `#G1D${r}C3`))), ['', '2', '', '']);
    await press(page, 'Detail 1');
    assert.deepEqual((await listItems(page, 'IWLISTBOX1')).slice(0, 4), ['Audi:', 'BMW:2', 'Ford:', 'Mercedes:']);
    assert.equal(page.dialogs.length, 1);
  });

  await t.test('Dynamic Grid: a quantity past the largest whole number is refused on leaving and leaves the footers as they were', async () => {
    const page = await session('DynGrid');
    const footers = () => page.evaluate(() => [3, 4, 5].map((c) => document.getElementById(`G0F${c}`).innerText.trim()));
    await typeKeys(page, 'G0D3C3', '2');
    await page.keyboard.press('Tab');
    const before = await footers();
    assert.equal(before[0], '# =2');
    await typeKeys(page, 'G0D1C3', '99999999999999999999');
    await page.keyboard.press('Tab');
    assert.equal(await marked(page, 'G0D1C3'),
      "Quantity, row 2: '99999999999999999999' is not a valid unsigned integer value");
    assert.deepEqual(await footers(), before);
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('Grid Async: the row editor shows the row\'s date; a refused date\'s note goes with its cancelled row', async () => {
    const page = await session('GridAsync');
    await page.click('input[value="Presets"]');
    await page.waitForFunction(() => document.getElementById('G0D0C6')?.innerText.trim() === '14/11/2007');
    await page.click('#G0DBE0');
    const date = await dateEditor(page, 'G0AER0C6');
    await page.waitForFunction((i) => document.getElementById(i).offsetParent !== null, {}, date);
    assert.equal(await valueOf(page, `#${date}`), '14/11/2007');
    await typeKeys(page, date, '31/02/2019');
    await page.keyboard.press('Tab');
    const note = () => page.evaluate(() => {
      const n = document.getElementById('QORADVWEBGRID1_NOTE');
      return n && n.style.display !== 'none' ? n.innerText : null;
    });
    assert.equal(await note(), "Date, row 1: '31/02/2019' is not a valid date");
    await page.click('#G0DBC0');
    await page.waitForFunction(() => !IWCallbackPending());
    assert.equal(await note(), null);
    assert.equal(await marked(page, date), null);
    assert.equal(await cellText(page, 0, 6), '14/11/2007');
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('MD Grid: a row posted with text in its numbers, or a duplicate order number, is refused by name; the page goes on', async () => {
    const page = await session('MDGrid');
    await submitted(page, () => page.click('#G0NOE1'));
    const order = await cellText(page, 0, 2, 'G1');
    const row = () => sqlite(db, `select CustNo, ItemsTotal, PO from orders where OrderNo = ${order}`);
    const before = row();
    await submitted(page, () => page.click('#G1DBE0'));
    await typeKeys(page, 'G1D0C2', 'x');
    await page.keyboard.press('Tab');
    assert.equal(await marked(page, 'G1D0C2'), "OrderNo, row 1: 'x' is not a valid number");
    await page.keyboard.type('x');
    await submitted(page, () => page.click('#G1DBP0'));
    await dialogsShown(page, 1);
    assert.equal(page.dialogs[0],
      "OrderNo, row 1: 'x' is not a valid number\nItemsTotal, row 1: 'x' is not a valid number");
    assert.equal(row(), before);
    // Still in edit, the refused cells with their values; Cancel ends it.
    assert.equal(num(await valueOf(page, '#G1D0C2')), String(Number(order)));
    await submitted(page, () => page.click('#G1DBC0'));
    assert.equal(await page.$('input#G1D0C2'), null);
    assert.equal(row(), before);
    // A duplicate order number typed and posted: refused by name, the page
    // reloads, another page opens, and the server serves a new visitor.
    const first = await cellText(page, 0, 2, 'G1');
    const second = await cellText(page, 1, 2, 'G1');
    await submitted(page, () => page.click('#G1DBE0'));
    await typeKeys(page, 'G1D0C2', second);
    await submitted(page, () => page.click('#G1DBP0'));
    await dialogsShown(page, 2);
    assert.equal(page.dialogs[1], `OrderNo: ${Number(second)} is already used by another record`);
    assert.equal(sqlite(db, `select count(*) from orders where OrderNo in (${first}, ${second})`), '2');
    // The page comes back on reload, still in edit, without a word.
    await page.reload();
    await page.waitForFunction(() => document.readyState === 'complete');
    assert.notEqual(await page.$('input#G1D0C2'), null);
    assert.equal(page.dialogs.length, 2);
    // Another page opens, and the server serves a new visitor.
    await openPage(page, 'GridSort');
    assert.notEqual(await page.$('input[value="Hide/unhide column"]'), null);
    const other = await session('Grid');
    assert.notEqual(await other.$('input[value="Set cells"]'), null);
    assert.equal(sqlite(db, `select count(*) from orders where OrderNo in (${first}, ${second})`), '2');
  });

  await t.test('every grid page with a row editor: a refused row stores nothing and stays in edit as typed, also on reload; Cancel or leaving it shows the stored row, also on reload', async () => {
    const settled = (page) => page.waitForFunction(() => !IWCallbackPending());
    const reload = async (page) => {
      await page.reload();
      await page.waitForFunction(() => document.readyState === 'complete');
    };
    const rows = [
      {
        name: 'GridAsync', stored: [0, 5], typed: ['G0AER0C5', 'Changed Name'], kept: [0, 6],
        prepare: async (page) => {
          await page.click('input[value="Presets"]');
          await page.waitForFunction(() => document.getElementById('G0D0C5')?.innerText.trim() === 'Oliver');
        },
        edit: async (page) => {
          await page.click('#G0DBE0');
          await page.waitForFunction(() => document.getElementById('G0AER0C5')?.offsetParent != null);
        },
        editor: (page) => dateEditor(page, 'G0AER0C6'),
        bad: '31/02/2019',
        post: async (page) => { await page.click('#G0DBP0'); await settled(page); },
        message: "Date, row 1: '31/02/2019' is not a valid date",
        // A header click sends two callbacks; the value is refused once.
        again: async (page) => { await page.click('#G0T2'); await settled(page); },
        cancel: async (page) => { await page.click('#G0DBC0'); await settled(page); },
      },
      {
        name: 'Gridevents', stored: [0, 3], typed: ['G0D0C3', 'Zoë 😀'],
        prepare: (page) => press(page, 'Set cells'),
        edit: (page) => submitted(page, () => page.click('#G0DBE0')),
        // Past the page's own check in the browser: the server's check
        // refuses the cell, which shows its stored name again.
        bad: async (page) => page.evaluate(() => {
          document.getElementById('G0D0C4').value = '';
          GASetValueField(QORADVWEBGRID1Obj, 4, '');
        }),
        editor: () => 'G0D0C4', kept: [0, 4],
        post: (page) => submitted(page, () => page.click('#G0DBP0')),
        message: 'Last name, row 1: no empty value allowed',
        cancel: (page) => submitted(page, () => page.click('#G0DBC0')),
      },
      {
        name: 'Grid', stored: [0, 5], typed: ['G0D0C5', 'Rossi ✓'],
        prepare: (page) => press(page, 'Set cells'),
        edit: (page) => press(page, 'Edit'),
        bad: async (page) => page.evaluate(() => {
          document.getElementById('G0D0C4').value = '';
          GASetValueField(QORADVWEBGRID1Obj, 4, '');
        }),
        editor: () => 'G0D0C4', kept: [0, 4],
        post: (page) => press(page, 'Post'),
        message: 'First name, row 1: no empty value allowed',
        cancel: (page) => press(page, 'Cancel'),
      },
      {
        name: 'GridRowSelection', stored: [0, 2], typed: ['G0D0C2', 'Zoë'],
        edit: (page) => submitted(page, () => page.click('#IWDBNAVIGATOR1_Edit')),
        editor: () => 'G0D0C4', bad: '31/02/1990', kept: [0, 4],
        post: (page) => submitted(page, () => page.click('#IWDBNAVIGATOR1_Post')),
        message: "HireDate, row 1: '31/02/1990' is not a valid date and time", confirms: 1,
        cancel: (page) => submitted(page, () => page.click('#IWDBNAVIGATOR1_Cancel')),
      },
      {
        name: 'GridSort', stored: [1, 2], typed: ['G0D1C2', 'Kombi 9'],
        edit: (page) => submitted(page, () => page.click('#G0c3r2')),
        editor: (page) => dateEditor(page, 'G0c5r2'), bad: '31/02/2020', kept: [1, 4],
        post: (page) => press(page, 'Edit'),
        message: "Date, row 2: '31/02/2020' is not a valid date",
        // No Cancel: a page switch leaves the row.
        cancel: (page) => openPage(page, 'GridSort'),
      },
      {
        name: 'DBGrid', stored: [0, 3], typed: ['G0D0C3', '88'],
        edit: (page) => submitted(page, () => page.click('#IWDBNAVIGATOR1_Edit')),
        editor: () => 'G0D0C5', bad: '99x1', kept: [0, 5],
        post: (page) => submitted(page, () => page.click('#IWDBNAVIGATOR1_Post')),
        message: "Species No, row 1: '99x1' is not a valid integer value", confirms: 1,
        cancel: (page) => submitted(page, () => page.click('#IWDBNAVIGATOR1_Cancel')),
      },
      {
        name: 'MDGrid', stored: [0, 4, 'G1'], typed: ['G1D0C4', 'PO-NEW'],
        prepare: (page) => submitted(page, () => page.click('#G0NOE1')),
        edit: (page) => submitted(page, () => page.click('#G1DBE0')),
        editor: () => 'G1D0C2', bad: 'x', kept: [0, 2, 'G1'],
        post: (page) => submitted(page, () => page.click('#G1DBP0')),
        message: "OrderNo, row 1: 'x' is not a valid number",
        cancel: (page) => submitted(page, () => page.click('#G1DBC0')),
      },
      {
        // The master's row move is a callback: refused, it moves nothing,
        // and its reply gives the refused editor its stored value back.
        name: 'MasterDetail', stored: [0, 4, 'G1'], typed: ['G1D0C4', 'PO-NEW'],
        edit: (page) => submitted(page, () => page.click('#G1DBE0')),
        editor: () => 'G1D0C3', bad: 'x1', kept: [0, 3, 'G1'],
        post: async (page) => { await page.click('#G0D2C1'); await settled(page); },
        message: "EmpNo, row 1: 'x1' is not a valid integer value",
        cancel: (page) => submitted(page, () => page.click('#G1DBC0')),
      },
    ];
    const num = (v) => (v === null || v === '' || Number.isNaN(Number(v)) ? v : String(Number(v)));
    for (const row of rows) {
      const page = await session(row.name);
      if (row.prepare) await row.prepare(page);
      const [sr, sc, fids = 'G0'] = row.stored;
      const stored = await cellText(page, sr, sc, fids);
      const kept = row.kept ? await cellText(page, ...row.kept) : null;
      const orders = row.name === 'MasterDetail' ? await cellText(page, 1, 2, 'G1') : null;
      await row.edit(page);
      const [typedId, typed] = row.typed;
      await fill(page, `#${typedId}`, typed);
      const refuse = async () => {
        if (typeof row.bad === 'function') return row.bad(page);
        // Clicks into the editor (selecting its text) and types over it.
        await typeKeys(page, await row.editor(page), row.bad);
        await page.keyboard.press('Tab');
      };
      await refuse();
      const before = page.dialogs.length;
      await row.post(page);
      await dialogsShown(page, before + 1 + (row.confirms ?? 0));
      await pause(100);
      // Said once, by name (after the navigator's question); a row move
      // refused moves nothing.
      const said = () => page.dialogs.slice(before).filter((d) => !d.startsWith('Are you sure'));
      assert.deepEqual(said(), [row.message], row.name);
      if (orders !== null) assert.equal(await cellText(page, 1, 2, 'G1'), orders, 'no row move');
      // In edit as typed, the refused editor with its stored value; a page
      // drawn by full submits shows the same when reloaded.
      const views = row.name === 'GridAsync' || row.name === 'MasterDetail' ? [false] : [false, true];
      for (const reloaded of views) {
        if (reloaded) await reload(page);
        const what = `${row.name}${reloaded ? ', reloaded' : ''}`;
        assert.equal(await valueOf(page, `#${typedId}`), typed, what);
        if (row.editor) {
          const id = await row.editor(page);
          assert.equal(num(await valueOf(page, `#${id}`)), num(kept), what);
          // Showing its stored value, the editor is no longer marked.
          assert.equal(await marked(page, id), null, what);
        }
      }
      if (row.again) {
        await refuse();
        await row.again(page);
        await pause(100);
        assert.deepEqual(said(), [row.message, row.message], row.name);
        assert.equal(await valueOf(page, `#${await row.editor(page)}`), kept);
      }
      // Cancel (or leaving the row): the stored row, also when reloaded.
      await row.cancel(page).catch((e) => { throw new Error(`${row.name}: ${e.message}`); });
      assert.equal(await cellText(page, sr, sc, fids), stored, `${row.name}: after Cancel`);
      await reload(page);
      assert.equal(await cellText(page, sr, sc, fids), stored, `${row.name}: reloaded after Cancel`);
    }
  });

  await t.test('forged edit entries, oversized values and floods of entries change nothing', async () => {
    // Grid Sort browses: none of its cells takes a direct edit.
    const sort = await session('GridSort');
    const price = await cellText(sort, 0, 5);
    await sort.evaluate(() => GASetEntry(QORADVWEBGRID1Obj, 'E0C5', '1'));
    await press(sort, 'Edit');
    assert.match(sort.dialogs.at(-1) ?? '', /cannot be edited/);
    await openPage(sort, 'GridSort');
    assert.equal(await cellText(sort, 0, 5), price);

    // Direct Edit: a cell that takes edits, but not one past the bound, nor
    // more entries than the page has cells.
    const direct = await session('GridDirectEdit');
    const shown = await cellText(direct, 0, 1);
    const post = async (entries) => {
      const before = direct.dialogs.length;
      await direct.evaluate((list) => { for (const [h, v] of list) GASetEntry(QORADVWEBGRID1Obj, h, v); }, entries);
      await submitted(direct, () => direct.select('#IWCOMBOBOX1', 'Row 1').then(() => direct.click('#IWBUTTON1')));
      return direct.dialogs.slice(before);
    };
    assert.match((await post([['E0C1', 'x'.repeat(MAX_VALUE + 1)]])).join(' / '), /Value too long/);
    assert.equal(await cellText(direct, 0, 1), shown);
    const flood = Array.from({ length: 400 }, (_, i) => [`E${i % 4}C${1 + Math.floor(i / 4)}`, 'y']);
    assert.match((await post(flood)).join(' / '), /Too many edit entries|cannot be edited|out of bounds/);
    assert.equal(await cellText(direct, 0, 1), shown);
    // The bound itself is allowed.
    assert.deepEqual(await post([['E0C1', 'z'.repeat(MAX_VALUE)]]), []);
    assert.equal((await cellText(direct, 0, 1)).length, MAX_VALUE);
    assert.ok(await hiddenState(direct) !== null);
  });

  await t.test('no console errors', async () => {
    await pause(100);
    for (const p of pages) assert.deepEqual(p.qorErrors, []);
  });
}, { stepPages: true });
