// The five database pages of the demonstration in every browser, on fresh
// demonstration databases (the program runs from a scratch copy of its
// folder and builds them on start): each opens from the menu and pages,
// the fish page shows what the sqlite3 shell lists with the pictures, a
// posted length reaches the file (a decimal typed key by key too), a
// refused one alerts and changes nothing, the box above the grid and the
// grid's cell both edit Species No and the one the user changed is saved,
// two sessions post different rows at once, a post of a record another
// session deleted leaves edit on the nearest record, the master-detail page gives
// the same orders by the navigator and by the grid's row move and ends an
// order's edit when the master moves (by callback or by its navigator),
// writing no order and saying so once, an order typed in the one-grid
// master-detail page is saved as its node closes (a refused value keeps
// the node open), and the selected rows are listed; Refresh stays on its record, a
// stored line break the box above the grid cannot show is not rewritten;
// no console errors anywhere.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  BINARY_DIR, attribute, browserTest, clickText, fill, startServer, submitted, text, value,
} from './lib/harness.mjs';
import { markupFaults } from './lib/gridpages.mjs';

const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
const ITEMS = { DBGrid: 28, DynGrid: 30, GridRowSelection: 32, MasterDetail: 34, MDGrid: 36 };

// The program's folder without any database: the copy builds its own.
function scratchDemoFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qor-dbpages-'));
  const src = path.join(BINARY_DIR, 'demo');
  fs.copyFileSync(path.join(src, 'qordemo'), path.join(dir, 'qordemo'));
  fs.chmodSync(path.join(dir, 'qordemo'), 0o755);
  fs.cpSync(path.join(src, 'Files'), path.join(dir, 'Files'), { recursive: true });
  return dir;
}

function sqlite(file, sql) {
  return execFileSync('sqlite3', ['-batch', '-readonly', file, sql], { encoding: 'utf8' }).trimEnd();
}
const lines = (text) => (text === '' ? [] : text.split('\n'));
// The shell prints REAL values with ".0"; the grid shows them as numbers.
const num = (text) => String(Number(text));

// A session on the main page. Confirmations are accepted; every dialog's
// text is kept.
async function openSession(browser, base) {
  const page = await browser.newPage({ onDialog: (d) => d.accept() });
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

async function openPage(page, name) {
  await submitted(page, () => page.click(`#${MENU}it${ITEMS[name]}`));
}

function cellText(page, id) {
  return page.evaluate((i) => {
    const el = document.getElementById(i);
    return el ? el.innerText.replace(/\u00a0/g, ' ').trim() : null;
  }, id);
}

async function column(page, prefix, c, rows) {
  const out = [];
  for (let r = 0; r < rows; r++) out.push(await cellText(page, `${prefix}D${r}C${c}`));
  return out;
}

const nav = (page, button, n = 1) => submitted(page, () => page.click(`#IWDBNAVIGATOR${n}_${button}`));

browserTest('database pages', async (t, browser) => {
  const folder = scratchDemoFolder();
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const server = await startServer(path.join(folder, 'qordemo'));
  t.after(() => server.stop());
  const db = path.join(folder, 'demos.db');
  const pages = [];
  const session = async (name) => {
    const page = await openSession(browser, server.base);
    await openPage(page, name);
    pages.push(page);
    return page;
  };
  await t.test('the databases are built beside the program on start', () => {
    assert.ok(fs.existsSync(db));
    assert.ok(fs.existsSync(path.join(folder, 'cars.db')));
  });

  await t.test('DB Grid: the species the shell lists, their pictures, and paging', async () => {
    const page = await session('DBGrid');
    assert.equal(await page.title(), 'QVO Web Components Demo');
    assert.equal(await text(page, '#IWLABEL1'), 'QVO Web data-aware grid');
    const rows = lines(sqlite(db, 'select [Species No], [Species Name] from biolife order by rowid limit 15'));
    const combined = await column(page, 'G0', 7, 15);
    rows.forEach((row, r) => {
      const [no, name] = row.split('|');
      assert.equal(combined[r], `This is a column combining ${no} and ${name}`);
    });
    // One decoded picture per row, from the session's cache.
    const pictures = await page.evaluate(() => [...document.querySelectorAll('#QORDBADVWEBGRID1 img')]
      .filter((i) => i.src.includes('/cache/'))
      .map((i) => ({ complete: i.complete, width: i.naturalWidth })));
    assert.equal(pictures.length, 15);
    for (const p of pictures) assert.ok(p.complete && p.width > 0, JSON.stringify(p));
    assert.equal(await value(page, '#QORDBADVEDIT2'), rows[0].split('|')[1]);

    await submitted(page, () => clickText(page, '#QORDBADVWEBGRID1 a', '2'));
    const next = lines(sqlite(db, 'select [Species Name] from biolife order by rowid limit 15 offset 15'));
    const shown = await column(page, 'G0', 7, next.length);
    next.forEach((name, r) => assert.ok(shown[r].endsWith(` and ${name}`), shown[r]));
    assert.equal(await cellText(page, `G0D${next.length}C7`), null);
  });

  await t.test('DB Grid: Insert with a detail row open keeps the detail under its record', async () => {
    const page = await session('DBGrid');
    const detailUnder = () => page.evaluate(() => {
      const open = [...document.querySelectorAll('tr[id^="G0DET"]')].filter((r) => getComputedStyle(r).display !== 'none');
      return open.map((r) => `${r.previousElementSibling.cells[4].innerText.trim()}|${r.innerText.split(':')[0].trim()}`);
    });
    // The fourth fish's detail, opened by its node.
    await page.click('#G0NOE4');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('G0DET4')).display !== 'none');
    const [opened] = await detailUnder();
    const fish = opened.split('|')[0];
    assert.equal(opened, `${fish}|${fish}`);

    await nav(page, 'Insert');
    assert.deepEqual(await detailUnder(), [opened]);
    // The new row is first; its text editors stand out from their cells.
    for (const id of ['G0D0C3', 'G0D0C5']) {
      const look = await page.evaluate((i) => {
        const s = getComputedStyle(document.getElementById(i));
        return { border: s.borderTopColor, back: s.backgroundColor, width: s.borderTopWidth };
      }, id);
      assert.notEqual(look.border, look.back, `${id} ${JSON.stringify(look)}`);
      assert.notEqual(look.width, '0px', id);
    }
    assert.deepEqual(await markupFaults(page), []);
    await nav(page, 'Cancel');
    assert.deepEqual(await detailUnder(), [opened]);
    assert.equal(await cellText(page, 'G0D0C4'), 'Atlantic Cod');
  });

  await t.test('DB Grid: a posted length reaches the file; a refused one alerts and changes nothing', async () => {
    const page = await session('DBGrid');
    const no = await value(page, '#QORDBADVEDIT1');
    const length = () => sqlite(db, `select [Length (cm)] from biolife where [Species No] = ${no}`);
    const before = length();

    await nav(page, 'Edit');
    await fill(page, '#G0D0C3', '-5');
    await nav(page, 'Post');
    assert.equal(page.dialogs.length, 2, page.dialogs.join(' / '));
    assert.equal(page.dialogs[0], 'Are you sure you want to update this record?');
    assert.equal(page.dialogs[1], 'Length (cm): -5 is not allowed');
    assert.equal(length(), before);
    // The page is there, the row still in edit with the typed value; a
    // reload never sends the post again: no new alert, the page drawn
    // again with the typed value, nothing written.
    assert.equal(num(await value(page, '#G0D0C3')), '-5');
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_Post.gif');
    await page.reload();
    await page.waitForFunction(() => document.readyState === 'complete');
    assert.equal(page.dialogs.length, 2, page.dialogs.join(' / '));
    assert.equal(num(await value(page, '#G0D0C3')), '-5');
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_Post.gif');
    assert.equal(length(), before);

    await fill(page, '#G0D0C3', '77.5');
    await nav(page, 'Post');
    assert.equal(page.dialogs.length, 3, page.dialogs.join(' / '));
    assert.equal(length(), '77.5');
    assert.equal(await cellText(page, 'G0D0C3'), '77.5');
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_PostDisabled.gif');

    // Typed key by key, a decimal is stored as typed: the editor takes one
    // point, and nothing it does not take appears in it.
    for (const [keys, shown, stored] of [['12.5', '12.5', '12.5'], ['0.001', '0.001', '0.001'], ['7,5', '75', '75.0'],
      ['1.2.3', '1.23', '1.23']]) {
      await nav(page, 'Edit');
      await page.click('#G0D0C3', { clickCount: 3 });
      await page.keyboard.down('Control');
      await page.keyboard.press('a');
      await page.keyboard.up('Control');
      await page.keyboard.press('Backspace');
      await page.keyboard.type(keys);
      assert.equal(await value(page, '#G0D0C3'), shown, keys);
      await nav(page, 'Post');
      assert.equal(length(), stored, keys);
      assert.equal(num(await cellText(page, 'G0D0C3')), num(stored), keys);
    }
    assert.equal(page.dialogs.length, 7, page.dialogs.join(' / '));
  });

  await t.test('DB Grid: the data-aware edits show the record; one typed in is posted to the file', async () => {
    const page = await session('DBGrid');
    const [no, name] = lines(sqlite(db, 'select [Species No], [Species Name] from biolife order by rowid limit 1'))[0]
      .split('|');
    const stored = () => sqlite(db, `select [Species Name] from biolife where [Species No] = ${no}`);
    assert.equal(await value(page, '#QORDBADVEDIT1'), no);
    assert.equal(await value(page, '#QORDBADVEDIT2'), name);
    // Browsing, the edits cannot be typed in; in edit they can.
    const disabled = () => page.evaluate(() => document.querySelector('#QORDBADVEDIT2').disabled);
    assert.equal(await disabled(), true);
    await nav(page, 'Edit');
    assert.equal(await disabled(), false);
    const typed = 'Zebra <b>fish</b> & co';
    await page.click('#QORDBADVEDIT2', { clickCount: 3 });
    await page.keyboard.press('End');
    for (let i = 0; i < name.length; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type(typed);
    await nav(page, 'Post');
    assert.deepEqual(page.dialogs, ['Are you sure you want to update this record?']);
    assert.equal(stored(), typed);
    // The page shows it back as text: the edit, and the grid's combined column.
    for (const reload of [false, true]) {
      if (reload) {
        await page.reload();
        await page.waitForFunction(() => document.readyState === 'complete');
      }
      assert.equal(await value(page, '#QORDBADVEDIT2'), typed);
      assert.equal(await cellText(page, 'G0D0C7'), `This is a column combining ${no} and ${typed}`);
    }
    assert.equal(await page.evaluate(() => document.querySelectorAll('#QORDBADVWEBGRID1 b b').length), 0);
    assert.equal(page.dialogs.length, 1);
  });

  await t.test('DB Grid: two sessions edit different rows at the same time and both post', async () => {
    const a = await session('DBGrid');
    const b = await session('DBGrid');
    await nav(b, 'Next');
    const noA = await value(a, '#QORDBADVEDIT1');
    const noB = await value(b, '#QORDBADVEDIT1');
    assert.notEqual(noA, noB);
    await nav(a, 'Edit');
    await nav(b, 'Edit');
    // Typing brings each window to the front; a's editor loses focus as b's
    // window comes in front, b's as the post is clicked.
    await fill(a, '#G0D0C3', '11');
    await fill(b, '#G0D1C3', '22');
    await Promise.all([nav(a, 'Post'), nav(b, 'Post')]);
    assert.equal(sqlite(db, `select [Length (cm)] from biolife where [Species No] in (${noA}, ${noB}) order by [Species No] = ${noB}`),
      '11.0\n22.0');
    assert.equal(a.dialogs.length, 1);
    assert.equal(b.dialogs.length, 1);
  });

  await t.test('DB Grid: an Insert whose Species No is refused is not written; it stays in insert for correction', async () => {
    const page = await session('DBGrid');
    const count = () => sqlite(db, 'select count(*) from biolife');
    const before = count();
    await nav(page, 'Insert');
    await fill(page, '#G0D0C3', '77');
    await fill(page, '#G0D0C4', 'Spotted newcomer');
    await fill(page, '#G0D0C5', '99x1');
    await fill(page, '#QORDBADVEDIT2', 'Novus maculatus');
    await nav(page, 'Post');
    // Why, and that nothing was written.
    assert.deepEqual(page.dialogs, ['Are you sure you want to update this record?',
      "Species No, row 1: '99x1' is not a valid integer value"]);
    assert.equal(count(), before);
    // Still in insert, with what was typed but the refused number, for the
    // user to mend.
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_Post.gif');
    assert.equal(num(await value(page, '#G0D0C3')), '77');
    assert.equal(await value(page, '#G0D0C4'), 'Spotted newcomer');
    assert.equal(await value(page, '#G0D0C5'), '');
    assert.equal(await value(page, '#QORDBADVEDIT2'), 'Novus maculatus');
    await fill(page, '#G0D0C5', '9901');
    await nav(page, 'Post');
    assert.equal(count(), String(Number(before) + 1));
    assert.equal(sqlite(db, 'select [Length (cm)], Common_Name, [Species Name] from biolife where [Species No] = 9901'),
      '77.0|Spotted newcomer|Novus maculatus');
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_PostDisabled.gif');
  });

  await t.test('DB Grid: a Species No refused in the box above the grid stops the Post; the next Post saves what the page shows', async () => {
    const page = await session('DBGrid');
    await nav(page, 'Next');
    await nav(page, 'Next');
    const no = await value(page, '#QORDBADVEDIT1');
    const rowid = sqlite(db, `select rowid from biolife where [Species No] = ${no}`);
    const stored = () => sqlite(db, `select [Species No], Common_Name from biolife where rowid = ${rowid}`);
    const before = stored();
    assert.notEqual(before.split('|')[1], 'Rainbow Trout X');
    const type = async (selector, typed) => {
      await page.click(selector);
      await page.keyboard.down('Control');
      await page.keyboard.press('a');
      await page.keyboard.up('Control');
      await page.keyboard.type(typed);
    };
    await nav(page, 'Edit');
    await type('#G0D2C4', 'Rainbow Trout X');
    await type('#QORDBADVEDIT1', '20x3');
    await page.keyboard.press('Tab');
    await nav(page, 'Post');
    // Named by its label, and nothing of the record written.
    assert.deepEqual(page.dialogs, ['Are you sure you want to update this record?',
      "Species No: '20x3' is not a valid integer value"]);
    assert.equal(stored(), before);
    // The box shows the stored number again, the grid's editor what was
    // typed there; the record is still in edit.
    assert.equal(await value(page, '#QORDBADVEDIT1'), no);
    assert.equal(await value(page, '#G0D2C4'), 'Rainbow Trout X');
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_Post.gif');
    const shown = `${await value(page, '#QORDBADVEDIT1')}|${await value(page, '#G0D2C4')}`;
    await nav(page, 'Post');
    assert.equal(stored(), shown);
    assert.equal(page.dialogs.length, 3, page.dialogs.join(' / '));
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_PostDisabled.gif');

    // Two editors of Species No, the box and the grid's cell: the value the
    // user changed is saved, in either; what neither changed is not written.
    const name = shown.split('|')[1];
    // Species No is the table's row id: a record is found by its key.
    const byKey = (key) => sqlite(db, `select [Species No], Common_Name from biolife where [Species No] = ${key}`);
    await nav(page, 'Edit');
    await type('#G0D2C4', 'Rainbow Trout Y');
    await type('#QORDBADVEDIT1', '2999');
    await page.keyboard.press('Tab');
    await nav(page, 'Post');
    assert.equal(byKey(2999), '2999|Rainbow Trout Y', 'box and grid');
    await nav(page, 'Edit');
    await type('#G0D2C5', '2998');
    await nav(page, 'Post');
    assert.equal(byKey(2998), '2998|Rainbow Trout Y', 'grid only');
    await nav(page, 'Edit');
    await type('#QORDBADVEDIT1', '2997');
    await page.keyboard.press('Tab');
    await nav(page, 'Post');
    assert.equal(byKey(2997), '2997|Rainbow Trout Y', 'box only');
    assert.equal(await value(page, '#QORDBADVEDIT1'), '2997');
    assert.equal(await cellText(page, 'G0D2C5'), '2997');
    // An emptied key in the box is refused by name, as in the grid.
    await nav(page, 'Edit');
    await type('#QORDBADVEDIT1', '');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Tab');
    await nav(page, 'Post');
    assert.equal(page.dialogs.at(-1), 'Species No: a value is required');
    assert.equal(byKey(2997), '2997|Rainbow Trout Y');
    assert.equal(await value(page, '#QORDBADVEDIT1'), '2997');
    await nav(page, 'Cancel');
    // Nothing changed: another session's change since stays.
    await nav(page, 'Edit');
    execFileSync('sqlite3', [db, `update biolife set Common_Name = '${name}' where [Species No] = 2997`]);
    await nav(page, 'Post');
    assert.equal(byKey(2997), `2997|${name}`, 'unchanged');
    assert.equal(sqlite(db, 'select count(*) from biolife where [Species No] in (2998, 2999)'), '0');
    assert.equal(page.dialogs.length, 10, page.dialogs.join(' / '));
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_PostDisabled.gif');
  });

  await t.test('DB Grid: a length another session saved since it was shown is kept; the second is told and shown it; other fields merge', async () => {
    const a = await session('DBGrid');
    const b = await session('DBGrid');
    const no = await value(a, '#QORDBADVEDIT1');
    assert.equal(await value(b, '#QORDBADVEDIT1'), no);
    const stored = () => sqlite(db, `select [Length (cm)], Common_Name from biolife where [Species No] = ${no}`);
    const name = stored().split('|')[1];
    // Both edit the record as it is; a posts first.
    await nav(a, 'Edit');
    await nav(b, 'Edit');
    await fill(a, '#G0D0C3', '182');
    await nav(a, 'Post');
    await fill(b, '#G0D0C3', '190');
    await nav(b, 'Post');
    assert.equal(stored(), `182.0|${name}`);
    assert.deepEqual(a.dialogs, ['Are you sure you want to update this record?']);
    assert.deepEqual(b.dialogs, ['Are you sure you want to update this record?',
      'The record was changed by someone else since it was shown: Length (cm) is now 182. ' +
      'Nothing was saved; the record shows its current values.']);
    assert.equal(await cellText(b, 'G0D0C3'), '182');
    assert.equal(await attribute(b, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_PostDisabled.gif');
    // Changes to different fields of the record both stay, and each page
    // shows the other's.
    await nav(a, 'Edit');
    await nav(b, 'Edit');
    await fill(a, '#G0D0C3', '183');
    await nav(a, 'Post');
    await fill(b, '#G0D0C4', 'Merged name');
    await nav(b, 'Post');
    assert.equal(stored(), '183.0|Merged name');
    assert.equal(b.dialogs.length, 3, b.dialogs.join(' / '));
    assert.equal(await cellText(b, 'G0D0C3'), '183');
    // Edit reads the record again: a sees b's name in its editor.
    await nav(a, 'Edit');
    assert.equal(await value(a, '#G0D0C4'), 'Merged name');
    await nav(a, 'Cancel');

    // b edits and types while a deletes the record: b's post writes
    // nothing, and b leaves edit on the nearest record that remains.
    const next = lines(sqlite(db, 'select [Species No] from biolife order by rowid limit 2'))[1];
    const count = () => sqlite(db, 'select count(*) from biolife');
    const total = Number(count());
    await nav(b, 'Edit');
    await fill(b, '#G0D0C4', 'Typed over the deleted');
    await nav(a, 'Delete');
    assert.equal(Number(count()), total - 1);
    await nav(b, 'Post');
    assert.deepEqual(b.dialogs.slice(3), ['Are you sure you want to update this record?',
      'Cannot save the record: the record was deleted by someone else since it was shown.']);
    assert.equal(await value(b, '#QORDBADVEDIT1'), next);
    assert.equal(await attribute(b, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_PostDisabled.gif');
    assert.notEqual(await b.evaluate(() => document.getElementById('G0D0C4').tagName), 'TEXTAREA');
    assert.equal(await cellText(b, 'G0D0C4'), sqlite(db, `select Common_Name from biolife where [Species No] = ${next}`));
    assert.equal(Number(count()), total - 1);
    assert.equal(sqlite(db, "select count(*) from biolife where Common_Name = 'Typed over the deleted'"), '0');
    await b.reload();
    await b.waitForFunction(() => document.readyState === 'complete');
    assert.equal(b.dialogs.length, 5, b.dialogs.join(' / '));
  });

  await t.test('DB Grid: a memo\'s line breaks show as breaks, post back as stored, and an edit stores no markup', async () => {
    const page = await session('DBGrid');
    await nav(page, 'Next');
    const no = await value(page, '#QORDBADVEDIT1');
    const hex = () => sqlite(db, `select hex(Common_Name) || '|' || [Length (cm)] from biolife where [Species No] = ${no}`);
    const hexOf = (text) => Buffer.from(text).toString('hex').toUpperCase();
    const memo = '#G0D1C4';
    const touch = (typed) => page.evaluate((s, v) => {
      const e = document.querySelector(s);
      e.focus();
      e.setSelectionRange(e.value.length, e.value.length);
      if (v) document.execCommand('insertText', false, v);
      e.blur();
    }, memo, typed);
    // A break stored as CR LF or as LF: the editor shows it as a break; a
    // post that changes another field, the memo visited but not changed,
    // leaves its bytes as they are.
    for (const [stored, length] of [['One\r\ntwo', '31.0'], ['One\ntwo', '32.0']]) {
      execFileSync('sqlite3', [db, `update biolife set Common_Name = '${stored.replace('\r', "' || char(13) || '")
        .replace('\n', "' || char(10) || '")}' where [Species No] = ${no}`]);
      await nav(page, 'Edit');
      assert.equal(await page.evaluate((s) => document.querySelector(s).tagName, memo), 'TEXTAREA');
      assert.equal(await value(page, memo), 'One\ntwo', JSON.stringify(stored));
      await touch('');
      await fill(page, '#G0D1C3', length);
      await nav(page, 'Post');
      assert.equal(hex(), `${hexOf(stored)}|${length}`, JSON.stringify(stored));
      assert.equal(await cellText(page, 'G0D1C4'), 'One\ntwo');
    }
    // Typed on, the memo stores the text with its break and no markup.
    await nav(page, 'Edit');
    await touch(' x');
    await nav(page, 'Post');
    assert.equal(hex(), `${hexOf('One\ntwo x')}|32.0`);
    await nav(page, 'Edit');
    assert.equal(await value(page, memo), 'One\ntwo x');
    await nav(page, 'Cancel');
    assert.equal(page.dialogs.length, 4, page.dialogs.join(' / '));

    // A name another user stored with CR LF shows in the one-line box above
    // the grid without the break; untouched there while the length is
    // posted, its bytes stay as stored.
    const nameHex = () => sqlite(db, `select hex([Species Name]) || '|' || [Length (cm)] from biolife where [Species No] = ${no}`);
    execFileSync('sqlite3', [db, `update biolife set [Species Name] = 'Gadus' || char(13, 10) || 'morhua' where [Species No] = ${no}`]);
    await nav(page, 'Refresh');
    assert.equal(await value(page, '#QORDBADVEDIT2'), 'Gadusmorhua');
    await nav(page, 'Edit');
    assert.equal(await value(page, '#QORDBADVEDIT2'), 'Gadusmorhua');
    await fill(page, '#G0D1C3', '121');
    await nav(page, 'Post');
    assert.equal(nameHex(), `${hexOf('Gadus\r\nmorhua')}|121.0`);
    assert.equal(page.dialogs.length, 5, page.dialogs.join(' / '));
  });

  await t.test('DB Grid: the box and the grid\'s cell with two different new Species No: one message, nothing written', async () => {
    const page = await session('DBGrid');
    for (let i = 0; i < 3; i++) await nav(page, 'Next');
    const no = await value(page, '#QORDBADVEDIT1');
    const rowid = sqlite(db, `select rowid from biolife where [Species No] = ${no}`);
    const stored = () => sqlite(db, `select [Species No], [Length (cm)] from biolife where rowid = ${rowid}`);
    const before = stored();
    await nav(page, 'Edit');
    await fill(page, '#G0D3C3', '44');
    await fill(page, '#QORDBADVEDIT1', '2996');
    await fill(page, '#G0D3C5', '2995');
    await page.keyboard.press('Tab');
    await nav(page, 'Post');
    assert.equal(page.dialogs.length, 2, page.dialogs.join(' / '));
    assert.match(page.dialogs[1],
      /^Species No(, row 4)?: (2995 and 2996|2996 and 2995) were typed for it in two places; nothing was saved$/);
    assert.equal(stored(), before);
    assert.equal(sqlite(db, 'select count(*) from biolife where [Species No] in (2995, 2996)'), '0');
    // Both show the number as stored; the user's next Post goes through.
    assert.equal(await value(page, '#QORDBADVEDIT1'), no);
    assert.equal(await value(page, '#G0D3C5'), no);
    await nav(page, 'Post');
    assert.equal(sqlite(db, `select [Species No] from biolife where rowid = ${rowid}`), no);
    assert.equal(page.dialogs.length, 3, page.dialogs.join(' / '));
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_PostDisabled.gif');
  });

  await t.test('DB Grid: one session in two tabs; a post from the tab the other moved on from is out of date', async () => {
    const STALE = 'This page was out of date, so your last action was not carried out. The current page is shown now.';
    const one = await session('DBGrid');
    const no = await value(one, '#QORDBADVEDIT1');
    const length = () => sqlite(db, `select [Length (cm)] from biolife where [Species No] = ${no}`);
    const before = length();
    await nav(one, 'Edit');
    // Quick actions of the tab itself never make it out of date.
    await fill(one, '#G0D0C3', '66');
    const two = await browser.newPage({ onDialog: (d) => d.accept() });
    await two.goto(one.url());
    await two.waitForFunction(() => document.readyState === 'complete');
    await nav(two, 'Next');
    assert.notEqual(await value(two, '#QORDBADVEDIT1'), no);
    await one.bringToFront();
    await nav(one, 'Post');
    assert.deepEqual(one.dialogs, ['Are you sure you want to update this record?', STALE]);
    assert.equal(length(), before);
    assert.equal(sqlite(db, 'select count(*) from biolife where [Length (cm)] = 66'), '0');
    // The current page is shown; its own actions go on.
    assert.equal(await value(one, '#QORDBADVEDIT1'), await value(two, '#QORDBADVEDIT1'));
    await nav(one, 'Prior');
    assert.equal(await value(one, '#QORDBADVEDIT1'), no);
    assert.equal(one.dialogs.length, 2, one.dialogs.join(' / '));
    assert.deepEqual(two.dialogs, []);
    assert.deepEqual(two.qorErrors, []);
    await two.close();
  });

  await t.test('DB Grid: a post of a record whose key another session changed says it was changed', async () => {
    const page = await session('DBGrid');
    for (let i = 0; i < 4; i++) await nav(page, 'Next');
    const no = await value(page, '#QORDBADVEDIT1');
    await nav(page, 'Edit');
    await fill(page, '#G0D4C3', '12');
    execFileSync('sqlite3', [db, `update biolife set [Species No] = 2994 where [Species No] = ${no}`]);
    await nav(page, 'Post');
    assert.deepEqual(page.dialogs, ['Are you sure you want to update this record?',
      'Cannot save the record: the record was changed by someone else since it was shown: Species No is now 2994.']);
    assert.notEqual(sqlite(db, 'select [Length (cm)] from biolife where [Species No] = 2994'), '12.0');
    assert.equal(await attribute(page, '#IWDBNAVIGATOR1_Post', 'src'), '/gfx/DBNAV_PostDisabled.gif');

    // Refresh stays on the record by its key when another user deletes one
    // before it; when its own record goes, on the next one.
    const shownNo = await value(page, '#QORDBADVEDIT1');
    const [earlier, after] = lines(sqlite(db, `select [Species No] from biolife where rowid < (select rowid from biolife
      where [Species No] = ${shownNo}) order by rowid limit 1`)).concat(lines(sqlite(db, `select [Species No] from
      biolife where rowid > (select rowid from biolife where [Species No] = ${shownNo}) order by rowid limit 1`)));
    execFileSync('sqlite3', [db, `delete from biolife where [Species No] = ${earlier}`]);
    await nav(page, 'Refresh');
    assert.equal(await value(page, '#QORDBADVEDIT1'), shownNo);
    execFileSync('sqlite3', [db, `delete from biolife where [Species No] = ${shownNo}`]);
    await nav(page, 'Refresh');
    assert.equal(await value(page, '#QORDBADVEDIT1'), after);
    assert.equal(page.dialogs.length, 2, page.dialogs.join(' / '));
  });

  await t.test('Dynamic Grid: pages, presets and lists the orders', async () => {
    const page = await session('DynGrid');
    const first = lines(sqlite(db, 'select Description from parts order by rowid'));
    assert.deepEqual(await column(page, 'G0', 0, 10), first.slice(0, 10));
    await submitted(page, () => page.click('input[value="Preset orders"]'));
    // Tax and total are worked out in the browser from the list price.
    const price = Number(sqlite(db, 'select ListPrice from parts order by rowid limit 1 offset 2'));
    assert.equal(await cellText(page, 'G0D2C4'), (price * 2 * 0.16).toFixed(2));
    assert.equal(await cellText(page, 'G0D2C5'), (price * 2 * 1.16).toFixed(2));
    assert.equal(await cellText(page, 'G0F3'), '# =12');
    await submitted(page, () => page.click('input[value="View orders"]'));
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#IWLISTBOX1 option')].map((o) => o.textContent)),
      ['Article 3 : 2', 'Article 5 : 4', 'Article 7 : 6']);
    await submitted(page, () => clickText(page, '#QORDBADVWEBGRID1 a', '2'));
    assert.deepEqual(await column(page, 'G0', 0, 10), first.slice(10, 20));
  });

  await t.test('Grid Row Selection: rows chosen by their check boxes are listed by page row', async () => {
    const page = await session('GridRowSelection');
    const people = lines(sqlite(db, "select FirstName || ' : ' || LastName from employee order by rowid"));
    await submitted(page, () => clickText(page, '#QORDBADVWEBGRID1 a', 'Next'));
    assert.equal(await cellText(page, 'G0D0C2'), people[10].split(' : ')[0]);
    // A click marks the row; its check box selects it.
    await page.click('#G0D1C3');
    await page.click('#G0CK1R1');
    await page.click('#G0CK1R3');
    await submitted(page, () => page.click('input[value="Show selected rows"]'));
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#IWLISTBOX1 option')].map((o) => o.textContent)),
      [`2 : ${people[11]}`, `4 : ${people[13]}`]);
  });

  await t.test('Master Detail: the navigator\'s Next and the row move give the same orders', async () => {
    const detailRows = async (page) => {
      const out = [];
      for (let r = 0; r < 20; r++) {
        const order = await cellText(page, `G1D${r}C2`);
        if (!order) break;
        out.push(`${await cellText(page, `G1D${r}C1`)}|${order}|${await cellText(page, `G1D${r}C5`)}`);
      }
      return out;
    };
    const customers = lines(sqlite(db, 'select CustNo, Company from customer order by rowid'));
    const [custNo, company] = customers[1].split('|');
    const expected = lines(sqlite(db, `select CustNo, OrderNo from orders where CustNo = ${custNo} order by rowid`))
      .map((l) => `${num(l.split('|')[0])}|${num(l.split('|')[1])}|${company}`);
    assert.ok(expected.length > 0);

    const byNav = await session('MasterDetail');
    assert.equal((await detailRows(byNav)).length, 20);  // every order at first
    assert.deepEqual(await markupFaults(byNav), []);
    await nav(byNav, 'Next');
    assert.deepEqual(await detailRows(byNav), expected);

    const byMove = await session('MasterDetail');
    const firstOrder = await cellText(byMove, 'G1D0C2');
    await byMove.click('#G0D1C1');
    await byMove.waitForFunction((o) => document.getElementById('G1D0C2')?.innerText.trim() !== o, {}, firstOrder);
    await byMove.waitForFunction(() => !IWCallbackPending());
    assert.deepEqual(await detailRows(byMove), expected);

    // The master pages by callback.
    await clickText(byMove, '#QORDBADVWEBGRID1 a', 'Next');
    const eleventh = customers[10].split('|')[1];
    await byMove.waitForFunction((c) => document.getElementById('G0D0C0')?.innerText.trim() === c, {}, eleventh);
  });

  await t.test('Master Detail: an order in edit ends as the master moves; nothing is written and one message says so', async () => {
    const orders = () => sqlite(db, 'select * from orders order by rowid');
    const customers = lines(sqlite(db, 'select CustNo, Company from customer order by rowid'));
    const firstOrderOf = (i) => num(sqlite(db,
      `select OrderNo from orders where CustNo = ${customers[i].split('|')[0]} order by rowid limit 1`));
    const shownEditors = (page) => page.evaluate(() => [...document.querySelectorAll('#QORDBADVWEBGRID2 input')]
      .filter((e) => e.type !== 'hidden' && e.offsetParent).map((e) => e.id));
    const moves = [
      ['a row click', (page) => page.click('#G0D3C1'), 3],
      ['the Next page link', (page) => clickText(page, '#QORDBADVWEBGRID1 a', 'Next'), 10],
      ['the master navigator\'s Last', (page) => nav(page, 'Last'), customers.length - 1],
    ];
    for (const [how, move, customer] of moves) {
      const page = await session('MasterDetail');
      assert.equal(await cellText(page, 'G1D0C2'), firstOrderOf(0), how);
      await submitted(page, () => page.click('#G1DBE0'));
      assert.deepEqual(await shownEditors(page), ['G1D0C1', 'G1D0C2', 'G1D0C3', 'G1D0C4'], how);
      const before = orders();
      await fill(page, '#G1D0C2', '5999');
      await fill(page, '#G1D0C4', 'PO-TYPED');
      await move(page);
      await page.waitForFunction((o) => document.getElementById('G1D0C2')?.innerText.trim() === o, {},
        firstOrderOf(customer));
      await page.waitForFunction(() => !IWCallbackPending());
      // The edit ended with the move: no editor, no post button, Edit offered.
      assert.deepEqual(await shownEditors(page), [], how);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('G1DBP0')).display), 'none', how);
      assert.notEqual(await page.evaluate(() => getComputedStyle(document.getElementById('G1DBE0')).display), 'none',
        how);
      // One message names the order whose typed values were not saved.
      const unsaved = `The typed values of the record OrderNo ${firstOrderOf(0)} were not saved: its edit ended before they were posted.`;
      assert.deepEqual(page.dialogs, [unsaved], how);
      assert.equal(orders(), before, how);
      // A post of what the page still holds (what the hidden post button
      // sends) writes into no order, and says so.
      await submitted(page, () => page.evaluate(() => G1PostValidate(0)));
      assert.equal(orders(), before, how);
      assert.deepEqual(await shownEditors(page), [], how);
      assert.deepEqual(page.dialogs, [unsaved, 'Nothing was saved: the row\'s edit had ended before the post.'], how);
    }
  });

  await t.test('MD Grid: pages by its buttons and opens a customer\'s orders in the grid', async () => {
    const page = await session('MDGrid');
    const companies = lines(sqlite(db, 'select Company from customer order by rowid'));
    assert.deepEqual(await column(page, 'G0', 1, 10), companies.slice(0, 10));
    await submitted(page, () => page.click('#QORDBADVWEBGRID1 input[value="2"]'));
    assert.deepEqual(await column(page, 'G0', 1, 10), companies.slice(10, 20));
  });

  await t.test('MD Grid: closing a customer\'s node saves its order\'s edit; a refused value keeps it open', async () => {
    const page = await session('MDGrid');
    // Every stored value with its type, as the shell quotes it.
    const columns = lines(sqlite(db, "select name from pragma_table_info('orders')"));
    const rows = () => sqlite(db, `select ${columns.map((c) => `quote("${c}")`).join(" || '|' || ")} from orders order by rowid`);
    const before = rows();
    await submitted(page, () => page.click('#G0NOE1'));
    const order = await cellText(page, 'G1D0C2');
    const total = await cellText(page, 'G1D0C3');
    await submitted(page, () => page.click('#G1DBE0'));
    assert.equal(num(await value(page, '#G1D0C2')), order);
    // A total no number: the close is refused with a word, the node stays
    // open in edit (the refused cell back at its stored value, the PO as
    // typed), nothing is written.
    await fill(page, '#G1D0C3', 'lots');
    await fill(page, '#G1D0C4', 'PO-KEPT');
    await submitted(page, () => page.click('#G0NOC1'));
    assert.equal(page.dialogs.length, 1, String(page.dialogs));
    assert.match(page.dialogs[0], /ItemsTotal/);
    assert.equal(num(await value(page, '#G1D0C3')), num(total));
    assert.equal(await value(page, '#G1D0C4'), 'PO-KEPT');
    assert.equal(rows(), before);
    // The close again saves the order: its PO and nothing else changes,
    // every other value keeps its bytes and type.
    await submitted(page, () => page.click('#G0NOC1'));
    assert.equal(await page.$('#G1D0C4'), null);
    const orderIndex = lines(sqlite(db, 'select OrderNo from orders order by rowid')).findIndex((o) => num(o) === order);
    const expected = lines(before);
    const cells = expected[orderIndex].split('|');
    cells[columns.indexOf('PO')] = "'PO-KEPT'";
    expected[orderIndex] = cells.join('|');
    assert.deepEqual(lines(rows()), expected);
    // Another customer's node then writes nothing more.
    await submitted(page, () => page.click('#G0NOE2'));
    assert.deepEqual(lines(rows()), expected);
    assert.equal(page.dialogs.length, 1);
  });

  // The row editor of each data-bound grid page with rows in edit: the
  // record's key and the edited column.
  const ROW_EDITS = [
    { name: 'DBGrid', editor: '#G0D0C4', stored: () => sqlite(db, 'select Common_Name from biolife order by rowid limit 1') },
    { name: 'GridRowSelection', editor: '#G0D0C2',
      stored: () => sqlite(db, 'select FirstName from employee order by rowid limit 1') },
  ];
  const typeOver = async (page, selector, typed) => {
    await page.click(selector);
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type(typed);
  };

  await t.test('Back then Forward during an edit: the page shows what Post stores', async () => {
    for (const c of ROW_EDITS) {
      // A page before the session's, for Back to go to.
      const page = await browser.newPage({ onDialog: (d) => d.accept() });
      pages.push(page);
      await page.goto('data:text/html,before');
      await page.goto(server.base + '/');
      await openPage(page, c.name);
      await nav(page, 'Edit');
      await typeOver(page, c.editor, `bf${browser.name[0]}${c.name.length}`);
      // Leaving with typed values asks first; the step leaves.
      await page.evaluate(() => history.back());
      await page.waitForFunction(() => location.protocol === 'data:');
      await page.evaluate(() => history.forward());
      await page.waitForFunction(() => location.protocol === 'http:' && document.readyState === 'complete' &&
        typeof IWFieldTyped === 'function' && !IWLeaving);
      assert.equal(page.leaveAsked, 1, `${c.name}: the leave-page question`);
      const shown = await value(page, c.editor);
      if (await page.$('#IWDBNAVIGATOR1_Post')) await nav(page, 'Post');
      assert.equal(c.stored(), shown, `${c.name}: stored as shown`);
      await page.close();
    }
  });

  await t.test('the left menu with typed values asks first: Cancel stays and keeps them, OK leaves them', async () => {
    for (const c of ROW_EDITS) {
      const answers = [false, true];
      const page = await browser.newPage({ onDialog: (d) => (/^Leave this page/.test(d.message()) && !answers.shift()
        ? d.dismiss() : d.accept()) });
      await page.goto(server.base + '/');
      await openPage(page, c.name);
      pages.push(page);
      await nav(page, 'Edit');
      const before = c.stored();
      await typeOver(page, c.editor, `mn${browser.name[0]}${c.name.length}`);
      await page.click(`#${MENU}it${ITEMS.DynGrid}`);
      assert.deepEqual(page.dialogs, ['Leave this page? What you typed here has not been saved.']);
      assert.equal(await value(page, c.editor), `mn${browser.name[0]}${c.name.length}`, `${c.name}: still typed`);
      await submitted(page, () => page.click(`#${MENU}it${ITEMS.DynGrid}`));
      assert.equal(page.dialogs.length, 2);
      assert.equal(await page.$(`${c.editor}:is(input, textarea)`), null, `${c.name}: left`);
      assert.equal(c.stored(), before, `${c.name}: nothing stored`);
      assert.equal(page.leaveAsked, 0, 'the menu asks once, not the browser again');
      await openPage(page, c.name);
      if (c.name === 'DBGrid') {
        // A refused Post keeps the record's edit and what the server holds
        // of it unsaved: the menu asks (answered No), and Cancel ends it.
        await nav(page, 'Edit');
        await typeOver(page, '#G0D0C3', '-5');
        await nav(page, 'Post');
        assert.ok(page.dialogs.includes('Length (cm): -5 is not allowed'), page.dialogs.join('|'));
        assert.equal(await page.evaluate(() => IWAnyTyped()), true, 'after a refused Post');
        const asked = page.dialogs.length;
        await page.click(`#${MENU}it${ITEMS.DynGrid}`);
        assert.deepEqual(page.dialogs.slice(asked), ['Leave this page? What you typed here has not been saved.']);
        assert.equal(await value(page, '#G0D0C3'), '-5');
        await nav(page, 'Cancel');
        assert.equal(await page.evaluate(() => IWAnyTyped()), false, 'cancelled');
      }
      // Posted values ask nothing.
      await nav(page, 'Edit');
      await typeOver(page, c.editor, 'posted');
      await nav(page, 'Post');
      const dialogs = page.dialogs.length;
      await submitted(page, () => page.click(`#${MENU}it${ITEMS.DynGrid}`));
      assert.ok(page.dialogs.slice(dialogs).every((m) => !/^Leave this page/.test(m)));
    }
  });

  await t.test('no console errors', () => {
    for (const p of pages) assert.deepEqual(p.qorErrors, []);
  });
}, { stepPages: true });
