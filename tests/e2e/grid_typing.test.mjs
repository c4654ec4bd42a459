// Typing into the grids as a user does, key by key: a click on an editor
// keeps the focus there and selects its text, Tab and Shift+Tab go on to the
// next or previous editable cell, Escape gives a cell its value back, Enter
// commits (and posts the row where the grid posts rows), a spin editor steps
// by its arrows, and the grid's own keys still work when no editor has the
// focus. What is typed is posted and
// stored; typed markup shows as the text it is on every grid and path
// (full submit, callback, direct edit, dynamic editor) and never runs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { browserTest, fill, pause, startServer, submitted } from './lib/harness.mjs';
import {
  cellText, ITEMS, listItems, MENU, openPage, press, scratchDemoFolder, sessionOpener, until,
} from './lib/gridpages.mjs';

// Markup that would run if it were ever written into the page as markup.
const MARKUP = '<img src=x onerror="window.qorRan=1"><b>bold</b>';
// For the demo tables' short text columns (20 and 30 characters), which
// refuse longer text.
const SHORT_MARKUP = '<img src=x><b>b</b>';
// The left menu's "Demo Edits", a page without grids.
const EDITS_ITEM = 4;

const focused = (page) => page.evaluate(() => document.activeElement?.id ?? '');
const valueOf = (page, id) => page.evaluate((i) => document.getElementById(i)?.value ?? null, id);
// The focused editor's text and what of it is selected.
const selection = (page) =>
  page.evaluate(() => [document.activeElement.value, document.activeElement.selectionStart,
    document.activeElement.selectionEnd]);
async function shiftTab(page) {
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
}

// Clicks the editor, then replaces its text key by key (End, Backspaces,
// the typed keys): the keys reach the editor only if it kept the focus.
async function typeInto(page, id, typed) {
  await page.click(`#${id}`);
  assert.equal(await focused(page), id, `the click on ${id} keeps the focus`);
  const old = await valueOf(page, id);
  await page.keyboard.press('End');
  for (let i = 0; i < old.length; i++) await page.keyboard.press('Backspace');
  await page.keyboard.type(typed);
  assert.equal(await valueOf(page, id), typed, `typed into ${id}`);
}

// The cell shows the typed markup as text, and nothing of it ran.
async function showsLiterally(page, id, typed) {
  const shown = await page.evaluate((i) => document.getElementById(i)?.textContent.replace(/\u00a0/g, ' ').trim(), id);
  assert.equal(shown, typed, `${id} shows the typed text`);
  assert.equal(await page.evaluate((i) => document.getElementById(i).getElementsByTagName('IMG').length, id), 0);
  assert.equal(await page.evaluate(() => window.qorRan), undefined, 'typed markup never runs');
}

browserTest('typing into grid editors', async (t, browser) => {
  const folder = scratchDemoFolder('qor-typing-');
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const server = await startServer(path.join(folder, 'qordemo'));
  t.after(() => server.stop());
  const pages = [];
  const session = sessionOpener(browser, server.base, pages);

  await t.test('Grid Sort: combo, memo, numbers and date take keys and are posted', async () => {
    const page = await session('GridSort');
    await submitted(page, () => page.click('#G0c3r3'));  // edits page row 2
    await page.click('#G0D2C1');
    assert.equal(await focused(page), 'G0D2C1');
    await page.keyboard.type('V');  // a make chosen by its first letter
    await typeInto(page, 'G0D2C2', 'Kombi 5');
    await typeInto(page, 'G0D2C3', '131');
    const date = await page.evaluate(() => document.querySelector('#G0c5r3 input[type="text"]').id);
    await typeInto(page, date, '2/3/2004');
    await typeInto(page, 'G0D2C5', '27500');
    // The page's Edit button posts a row in edit.
    await press(page, 'Edit');
    const row = [1, 2, 3, 4, 5].map((c) => cellText(page, 2, c));
    assert.deepEqual(await Promise.all(row), ['Volvo', 'Kombi 5', '131', '2/3/2004', '27500']);
  });

  await t.test('Gridevents: Tab and Shift+Tab go from editor to editor, Escape gives the value back, Enter posts the row; typed markup stays text', async () => {
    const page = await session('Gridevents');
    await press(page, 'Edit');
    await typeInto(page, 'G0D0C3', 'Maj');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'G0D0C4');
    await page.keyboard.type('Berg');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'G0D0C5');
    await page.keyboard.type(MARKUP);
    await shiftTab(page);
    assert.equal(await focused(page), 'G0D0C4');
    assert.deepEqual(await selection(page), ['Berg', 0, 4]);
    await page.keyboard.type('Lo');
    await page.keyboard.press('Escape');
    assert.equal(await valueOf(page, 'G0D0C4'), 'Berg');
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await page.$('input#G0D0C4'), null, 'the row was posted');
    assert.equal(await cellText(page, 0, 3), 'Maj');
    assert.equal(await cellText(page, 0, 4), 'Berg');
    await showsLiterally(page, 'G0D0C5', MARKUP);
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('Grid: typed markup in the row editors stays text after Post', async () => {
    const page = await session('Grid');
    await press(page, 'Edit');
    await typeInto(page, 'G0D0C4', '<script>window.qorRan=2</script>Eva');
    await typeInto(page, 'G0D0C5', MARKUP);
    await press(page, 'Post');
    await showsLiterally(page, 'G0D0C4', '<script>window.qorRan=2</script>Eva');
    await showsLiterally(page, 'G0D0C5', MARKUP);
  });

  await t.test('markup pasted into Grid, Gridevents and Grid Sort is stored as text by Post', async () => {
    // (Column 4 of Grid and Gridevents must not be empty.)
    for (const [name, edit, editor, post] of [['Grid', 'Edit', 'G0D0C4', 'Post'],
      ['Gridevents', 'Edit', 'G0D0C4', 'Post'], ['GridSort', '#G0c3r2', 'G0D1C2', 'Edit']]) {
      const page = await session(name);
      if (edit.startsWith('#')) await submitted(page, () => page.click(edit));
      else await press(page, edit);
      await fill(page, `#${editor}`, MARKUP);
      await page.keyboard.press('Tab');
      await press(page, post);
      await showsLiterally(page, editor, MARKUP);
    }
  });

  await t.test('Grid Async: name and date take keys; markup posted by callback stays text', async () => {
    const page = await session('GridAsync');
    await page.click('#G0DBE1');
    await until(page, () => document.getElementById('G0AER1C5')?.offsetParent);
    await typeInto(page, 'G0AER1C5', MARKUP);
    const date = await page.evaluate(() => document.querySelector('#G0c7r2 input[type="text"]').id);
    await typeInto(page, date, '24/12/2008');
    await page.click('#G0DBP1');
    await until(page, () => !document.getElementById('G0AER1C5')?.offsetParent && !IWCallbackPending());
    await showsLiterally(page, 'G0D1C5', MARKUP);
    assert.equal(await cellText(page, 1, 6), '24/12/2008');
    // The page sent again by callbacks: still text.
    await page.click('[onclick*="DoAsyncNextPage"]');
    // The pager is drawn anew: its picture has no size until it loads.
    await until(page, () => /2 of 5/.test(document.getElementById('QORADVWEBGRID1').innerText) && !IWCallbackPending() &&
      document.querySelector('[onclick*="DoAsyncPrevPage"]')?.getBoundingClientRect().width > 0);
    await page.click('[onclick*="DoAsyncPrevPage"]');
    await until(page, () => /1 of 5/.test(document.getElementById('QORADVWEBGRID1').innerText) && !IWCallbackPending());
    await showsLiterally(page, 'G0D1C5', MARKUP);
  });

  await t.test('Grid Direct Edit: keys move the selection, open and fill editors, commit, move, give back and step; typed markup stays text', async () => {
    const page = await session('GridDirectEdit');
    await page.click('#G0c2r1');
    assert.equal(await focused(page), 'LG0C1');
    await page.keyboard.type(MARKUP);
    await page.keyboard.press('Enter');
    await showsLiterally(page, 'G0D0C1', MARKUP);
    // No editor open: the arrow keys move the selected cell, F2 opens it.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('F2');
    assert.equal(await focused(page), 'LG0C2');
    await page.keyboard.type('42');
    await page.keyboard.press('Enter');
    assert.equal(await cellText(page, 1, 2), '42');
    // The server holds both as typed, and the page it renders shows them so.
    await submitted(page, () => page.select('#IWCOMBOBOX1', 'Row 1').then(() => page.click('#IWBUTTON1')));
    assert.equal((await listItems(page, 'IWLISTBOX1'))[0], MARKUP);
    await showsLiterally(page, 'G0D0C1', MARKUP);
    assert.equal(await cellText(page, 1, 2), '42');
    // In an editor: Tab and Shift+Tab commit and move, rows wrapping; Escape
    // gives the value back; Enter commits.
    await page.click('#G0c2r1');
    assert.equal(await focused(page), 'LG0C1');
    await page.keyboard.type('abc');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'LG0C2');
    assert.equal(await cellText(page, 0, 1), 'abc');
    await page.keyboard.type('12');
    await shiftTab(page);
    // Back in the first cell, its text selected: typing would replace it.
    assert.equal(await focused(page), 'LG0C1');
    assert.deepEqual(await selection(page), ['abc', 0, 3]);
    assert.equal(await cellText(page, 0, 2), '12');
    await page.keyboard.type('zzz');
    await page.keyboard.press('Escape');
    assert.equal(await cellText(page, 0, 1), 'abc');
    // From the last editable cell of row 1 to the first of row 2.
    await page.click('#G0c8r1');
    assert.equal(await focused(page), 'LG0C7');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'LG0C1');
    assert.equal(await page.evaluate(() => document.activeElement.closest('td').id), 'G0c2r2');
    await page.keyboard.type('two');
    await page.keyboard.press('Enter');
    assert.equal(await cellText(page, 1, 1), 'two');
    assert.notEqual(await focused(page), 'LG0C1');
    // The spin editor steps by its arrows within its bounds, and its
    // buttons do not overlap.
    await page.click('#G0c8r1');
    assert.equal(await focused(page), 'LG0C7');
    const [up, down] = await page.evaluate(() => ['LG0C7upbtnNS', 'LG0C7dnbtnNS'].map((id) => {
      const r = document.querySelector(`#G0D0C7 #${id}`).getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, height: r.height };
    }));
    assert.ok(up.height > 0 && down.height > 0);
    assert.ok(up.bottom <= down.top, `up ends at ${up.bottom}, down starts at ${down.top}`);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.equal(await valueOf(page, 'LG0C7'), '2');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await valueOf(page, 'LG0C7'), '0', 'no step below the minimum');
    await page.keyboard.type('100');
    await page.keyboard.press('ArrowUp');
    assert.equal(await valueOf(page, 'LG0C7'), '100', 'no step above the maximum');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await cellText(page, 0, 7), '99');
    // The arrows stepped the value; they did not move to another row.
    assert.equal(await cellText(page, 1, 7), '');
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('Grid Direct Edit: leaving the page with an editor open, or after Escape on a combo cell, brings no script errors', async () => {
    const page = await session('GridDirectEdit');
    const leave = async (item) => {
      await submitted(page, () => page.click(`#${MENU}it${item}`));
      // Scripts the left page's grid queued would fail as the page starts.
      await pause(200);
      assert.deepEqual(page.qorErrors, []);
    };
    await page.click('#G0c2r1');
    assert.equal(await focused(page), 'LG0C1');
    await page.keyboard.type('left open');
    // To another grid's page, then to one without grids.
    await leave(ITEMS.DBGrid);
    await openPage(page, 'GridDirectEdit');
    await page.click('#G0c4r1');
    assert.equal(await focused(page), 'LG0C3');
    await page.keyboard.press('Escape');
    await leave(EDITS_ITEM);
  });

  await t.test('GridsInGrid: the dynamic quantities take keys; typed markup stays text and is refused as a quantity', async () => {
    const page = await session('GridsInGrid');
    await typeInto(page, 'G0D1C4', '12');
    await typeInto(page, 'G1D0C3', MARKUP);
    await page.keyboard.press('Tab');
    // Left in the editor to be corrected, marked, and nothing of it ran.
    assert.equal(await valueOf(page, 'G1D0C3'), MARKUP);
    assert.equal(await page.evaluate(() => document.getElementById('G1D0C3').getAttribute('aria-invalid')), 'true');
    await typeInto(page, 'G1D0C3', '5');
    await page.keyboard.press('Tab');
    await press(page, 'Detail 1');
    assert.equal((await listItems(page, 'IWLISTBOX1'))[0].endsWith(':5'), true);
    assert.equal(await valueOf(page, 'G1D0C3'), '5');
    assert.equal(await valueOf(page, 'G0D1C4'), '12');
    assert.equal(await page.evaluate(() => window.qorRan), undefined);
  });

  await t.test('Dynamic Grid: arrowing into a quantity showing 0 and typing 2 gives 2; Tab goes on, Escape gives back; listed', async () => {
    const page = await session('DynGrid');
    await page.click('#G0D0C3');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(page), 'G0D1C3');
    assert.equal(await valueOf(page, 'G0D1C3'), '0');
    await page.keyboard.type('2');
    assert.equal(await valueOf(page, 'G0D1C3'), '2');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'G0D2C3');
    await page.keyboard.type('3');
    await page.keyboard.press('Escape');
    assert.equal(await valueOf(page, 'G0D2C3'), '0');
    await typeInto(page, 'G0D4C3', '15');
    await page.keyboard.press('Tab');
    await press(page, 'View orders');
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['Article 2 : 2', 'Article 5 : 15']);
  });

  await t.test('DB Grid: the editors of the record in edit take keys; markup is kept as text; Enter posts', async () => {
    const page = await session('DBGrid');
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Edit'));
    await typeInto(page, 'G0D0C3', '121');
    await typeInto(page, 'G0D0C4', SHORT_MARKUP);
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Post'));
    assert.equal(await cellText(page, 0, 3), '121');
    await showsLiterally(page, 'G0D0C4', SHORT_MARKUP);
    // Edit gives the focus to the row's first editor, its text chosen, so
    // typing replaces it; Enter in an editor posts the record.
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Edit'));
    await page.waitForFunction(() => document.activeElement.id === 'G0D0C3');
    await page.keyboard.type('42');
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await page.$('input#G0D0C3'), null);
    assert.equal(await cellText(page, 0, 3), '42');
  });

  await t.test('Grid Row Selection: a clicked row edits; its editors take keys', async () => {
    const page = await session('GridRowSelection');
    await page.click('#G0c3r2');
    await submitted(page, () => page.click('#G0c3r2'));
    await typeInto(page, 'G0D1C2', 'Ingrid');
    await typeInto(page, 'G0D1C3', SHORT_MARKUP);
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Post'));
    assert.equal(await cellText(page, 1, 2), 'Ingrid');
    await showsLiterally(page, 'G0D1C3', SHORT_MARKUP);
  });

  await t.test('Master Detail and MD Grid: the detail grids\' editors take keys', async () => {
    const md = await session('MasterDetail');
    await submitted(md, () => md.click('#G1DBE0'));
    await typeInto(md, 'G1D0C4', 'PO-9001');
    await submitted(md, () => md.click('#G1DBP0'));
    assert.equal(await cellText(md, 0, 4, 'G1'), 'PO-9001');

    const one = await session('MDGrid');
    await submitted(one, () => one.click('#G0NOE1'));
    await submitted(one, () => one.click('#G1DBE0'));
    await typeInto(one, 'G1D0C4', 'PO-9002');
    await submitted(one, () => one.click('#G1DBP0'));
    assert.equal(await cellText(one, 0, 4, 'G1'), 'PO-9002');
  });

  await t.test('Grid Direct Edit: a memo with line breaks opens on them, and appended to is stored with them', async () => {
    const page = await session('GridDirectEdit');
    await page.click('#G0c6r1');
    assert.equal(await focused(page), 'LG0C5');
    await page.keyboard.type('line1');
    await page.keyboard.press('Enter');
    await page.keyboard.type('line2');
    await page.keyboard.press('Tab');
    await press(page, 'Values');
    // Drawn again from what the server holds; reopened, appended to.
    await page.click('#G0c6r1');
    assert.equal(await valueOf(page, 'LG0C5'), 'line1\nline2');
    await page.keyboard.press('End');
    await page.keyboard.type(' more');
    await page.keyboard.press('Tab');
    await press(page, 'Values');
    await page.click('#G0c6r1');
    assert.equal(await valueOf(page, 'LG0C5'), 'line1\nline2 more');
    // Opened and left as it was, it shows its lines still.
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('G0D0C5').getElementsByTagName('BR').length), 1);
  });

  await t.test('Grid Direct Edit: the list takes arrows without committing, Enter commits; Tab reaches the calendar button', async () => {
    const page = await session('GridDirectEdit');
    await page.click('#G0c4r1');
    assert.equal(await focused(page), 'LG0C3');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(page), 'LG0C3', 'the list is still open for the next arrow');
    await page.keyboard.press('Enter');
    assert.equal(await page.$('#G0D0C3 select'), null);
    assert.equal(await cellText(page, 0, 3), 'Option 2');
    await press(page, 'Values');
    assert.equal((await listItems(page, 'IWLISTBOX1'))[2], 'Option 2');
    // The date editor's calendar button is a stop between it and the next cell.
    await page.click('#G0c5r1');
    assert.equal(await focused(page), 'LG0C4');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label') ??
      document.activeElement.getAttribute('alt')), 'Calendar');
    assert.notEqual(await page.$('#G0D0C4 input'), null, 'the date editor stays open');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'LG0C5');
  });

  await t.test('Dynamic Grid: a list price of 1e20 gives tax and total as numbers', async () => {
    execFileSync('sqlite3', [path.join(folder, 'demos.db'),
      'update parts set ListPrice = 1e20 where rowid = (select min(rowid) from parts)']);
    const page = await session('DynGrid');
    await typeInto(page, 'G0D0C3', '1');
    await page.keyboard.press('Tab');
    const shown = await page.evaluate(() => [4, 5].map((c) => document.getElementById(`G0D0C${c}`).textContent.trim()));
    assert.deepEqual(shown, ['16000000000000000000.00', '116000000000000000000.00']);
  });

  await t.test('no console errors', async () => {
    await pause(100);
    for (const p of pages) assert.deepEqual(p.qorErrors, []);
  });
}, { stepPages: true });
