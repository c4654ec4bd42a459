// What the grids keep of what the browser sends: text of any script survives
// the data-bound grid and its database both ways; a refused value (an empty
// required name, an impossible date, a malformed quantity) is never stored
// and sorting stays whole; edit entries the page never offered, values past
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
const dateEditor = (page, cellId) =>
  page.evaluate((i) => document.querySelector(`#${i} input[type="input"]`)?.id ?? null, cellId);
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
    assert.ok(page.dialogs.every((d) => d === 'no empty value allowed'), page.dialogs.join(' / '));
    assert.notEqual(await page.$('input#G0D0C4'), null);
    await fill(page, '#G0D0C4', 'Zed');
    await press(page, 'Cancel');
    assert.equal(await cellText(page, 0, 4), name);
  });

  await t.test('Grid Sort: an impossible date is refused and the row\'s other typing kept; sorting by date stays whole', async () => {
    const page = await session('GridSort');
    const stored = await cellText(page, 1, 4);
    const price = await cellText(page, 1, 5);
    for (const [typed, model] of [['31/02/2020', 'Kombi 5'], ['hello', 'Kombi 6']]) {
      const before = page.dialogs.length;
      await submitted(page, () => page.click('#G0c3r2'));
      const id = await dateEditor(page, 'G0c5r2');
      await fill(page, '#G0D1C2', model);
      await fill(page, `#${id}`, typed);
      await press(page, 'Edit');
      assert.equal(page.dialogs.length, before + 1, page.dialogs.join(' / '));
      assert.match(page.dialogs.at(-1), /not a valid date/);
      // The row stays in edit with everything as typed, also after a reload
      // (which sends nothing again).
      for (const reload of [false, true]) {
        if (reload) {
          await page.reload();
          await page.waitForFunction(() => document.readyState === 'complete');
        }
        assert.equal(await valueOf(page, `#${await dateEditor(page, 'G0c5r2')}`), typed);
        assert.equal(await valueOf(page, '#G0D1C2'), model);
      }
      assert.equal(page.dialogs.length, before + 1, page.dialogs.join(' / '));
      // The date put right, the row is posted with the typing kept.
      await fill(page, `#${await dateEditor(page, 'G0c5r2')}`, stored);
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

  await t.test('Dynamic Grid: a pasted quantity that is no unsigned number is refused; the other kept', async () => {
    const page = await session('DynGrid');
    await fill(page, '#G0D1C3', '-5.5abc');
    await fill(page, '#G0D4C3', '7');
    await page.keyboard.press('Tab');
    await press(page, 'View orders');
    assert.match(page.dialogs.at(-1) ?? '', /not a valid unsigned integer value/);
    const refusals = page.dialogs.length;
    // The button's event still ran, with the quantity that was taken.
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['Article 5 : 7']);
    // Both stay as typed, also after a reload.
    for (const reload of [false, true]) {
      if (reload) {
        await page.reload();
        await page.waitForFunction(() => document.readyState === 'complete');
      }
      assert.equal(await valueOf(page, '#G0D1C3'), '-5.5abc');
      assert.equal(await valueOf(page, '#G0D4C3'), '7');
    }
    assert.equal(page.dialogs.length, refusals);
    // Mended, both orders are taken.
    await fill(page, '#G0D1C3', '5');
    await page.keyboard.press('Tab');
    await press(page, 'View orders');
    assert.equal(page.dialogs.length, refusals, page.dialogs.join(' / '));
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['Article 2 : 5', 'Article 5 : 7']);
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
});
