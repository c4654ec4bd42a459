// The six grid pages of the demonstration in every browser: each opens from the
// left menu and does what it is for (paging, sorting, selection, row and
// direct editing, events, detail grids, asynchronous editing), without a
// console error.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  BINARY_DIR, attribute, browserTest, choose, clickText, dialogsShown, fill, innerText, pause, startServer, text,
} from './lib/harness.mjs';
import {
  GRID, cellText, columnTexts, editorValues, listItems, markupFaults, openPage, openSession, pageIndicator, press,
  submitted, until,
} from './lib/gridpages.mjs';
import { focused } from './lib/navkeys.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');

browserTest('grid pages', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const pages = [];
  const session = async (name) => {
    const page = await openSession(browser, server.base);
    await openPage(page, name);
    pages.push(page);
    return page;
  };
  await t.test('Grid: paging, set cells and row, selection, editing, details, rows added and removed', async () => {
    const page = await session('Grid');
    assert.equal(await page.title(), 'QVO Web Components Demo');
    assert.equal(await text(page, '#IWLABEL2'), 'QVO Web TQorAdvWebGrid');
    assert.equal(await pageIndicator(page), '1 of 6');

    await press(page, 'Set cells');
    assert.equal(await cellText(page, 0, 4), 'Anna');
    assert.equal(await cellText(page, 2, 5), 'Novak');
    // The page list's buttons page by full submit.
    await submitted(page, () => page.click(`#${GRID} input[value="4"]`));
    assert.equal(await pageIndicator(page), '4 of 6');
    assert.equal(await cellText(page, 4, 4), 'Dmitri');  // row 19
    await submitted(page, () => page.click(`#${GRID} input[value="1"]`));

    // "Set row" shows row 15 as the active row of its page.
    await press(page, 'Set row');
    assert.equal(await pageIndicator(page), '4 of 6');
    assert.equal(await page.evaluate(() => QORADVWEBGRID1Obj.pageoffset), 0);

    // Rows are chosen by their check pictures; "Show cells" lists them one-based.
    await submitted(page, () => page.click(`#${GRID} input[value="1"]`));
    await page.click('#G0CKT0');
    await page.click('#G0CKT2');
    await press(page, 'Show cells');
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['1', '3']);

    // Row editing: the data button edits, the page's buttons post and cancel.
    await submitted(page, () => page.click('#G0DBE0'));
    assert.equal((await editorValues(page)).G0D0C4, 'Anna');
    // The client script refuses an empty first name and keeps the editor.
    await fill(page, '#G0D0C4', '');
    await page.keyboard.press('Tab');
    assert.deepEqual(await dialogsShown(page, 1), ['no empty value allowed']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'G0D0C4');
    await fill(page, '#G0D0C4', 'Zoe');
    await press(page, 'Post');
    assert.equal(await cellText(page, 0, 4), 'Zoe');
    await press(page, 'Edit');
    await fill(page, '#G0D0C4', 'Yves');
    await press(page, 'Cancel');
    assert.equal(await cellText(page, 0, 4), 'Zoe');

    // One detail row open at a time, with the page's detail texts.
    await page.click('#G0NOE1');
    await until(page, () => getComputedStyle(document.getElementById('G0DET1')).display !== 'none');
    assert.match(await innerText(page, '#G0DET1'), /\*\s+This is row 0\s+and another row/);
    await page.click('#G0NOE3');
    await until(page, () => getComputedStyle(document.getElementById('G0DET3')).display !== 'none');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('G0DET1')).display), 'none');
    assert.match(await innerText(page, '#G0DET3'), /This is row 2/);

    // By keyboard: Tab reaches a row's node with a focus mark; Enter opens
    // its detail as a click does.
    const nodeOf = (k) => page.evaluate((i) => document.getElementById(i)?.parentElement === document.activeElement,
      `G0NOE${k}`);
    for (let i = 0; i < 40 && !(await nodeOf(5)); i++) await page.keyboard.press('Tab');
    assert.ok(await nodeOf(5), 'Tab reached the fifth row\'s node');
    assert.ok((await focused(page)).mark, 'the node shows a focus mark');
    await page.keyboard.press('Enter');
    await until(page, () => getComputedStyle(document.getElementById('G0DET5')).display !== 'none');

    await press(page, 'Add row');
    assert.equal(await pageIndicator(page), '1 of 7');
    await press(page, 'Del row');
    await press(page, 'Del row');
    assert.equal(await pageIndicator(page), '1 of 6');
    assert.equal(page.dialogs.length, 1);
  });

  await t.test('Grid: "Set row" and "Set cells" on a shrunk grid are refused with the grid\'s message', async () => {
    const page = await session('Grid');
    for (let i = 0; i < 12; i++) await press(page, 'Del row');  // 18 rows left
    await press(page, 'Set cells');
    assert.deepEqual(page.dialogs, ['Row index out of bounds']);
    assert.equal(await cellText(page, 2, 4), 'Chiara');  // rows 0 to 2 were written
    for (let i = 0; i < 3; i++) await press(page, 'Del row');  // 15 rows left
    await press(page, 'Set row');
    assert.equal(page.dialogs[1], 'Active row should be in range -1..14');
  });

  await t.test('Grid: "Set row" and "Set cells" keep an edit on its row; "Del row" of it ends it with one message', async () => {
    const page = await session('Grid');
    await press(page, 'Set cells');
    // Page code moving the active row or writing cells meanwhile: the edit
    // stays on row 2 with the typed text; the move follows the post.
    await submitted(page, () => page.click('#G0DBE1'));
    await fill(page, '#G0D1C4', 'TypedIn1');
    await press(page, 'Set row');
    assert.equal((await editorValues(page)).G0D1C4, 'TypedIn1');
    assert.equal(await pageIndicator(page), '1 of 6');
    await press(page, 'Set cells');
    assert.equal((await editorValues(page)).G0D1C4, 'TypedIn1');
    await press(page, 'Post');
    assert.deepEqual(page.dialogs, []);
    assert.equal(await pageIndicator(page), '4 of 6');
    await submitted(page, () => page.click(`#${GRID} input[value="1"]`));
    await page.reload();
    assert.deepEqual([await cellText(page, 1, 4), await cellText(page, 1, 5)], ['TypedIn1', 'Castellani']);

    await press(page, 'Set row');  // row 16 of 30, first of page 4
    await press(page, 'Edit');
    await fill(page, '#G0D0C4', 'Typed');
    // The rows after it go first; the edit stays on its row meanwhile.
    for (let i = 0; i < 14; i++) await press(page, 'Del row');
    assert.ok('G0D0C4' in await editorValues(page));
    await press(page, 'Del row');  // row 16 itself
    assert.deepEqual(await editorValues(page), {});
    assert.notEqual(await page.evaluate(() => QORADVWEBGRID1Obj.dstate), 'gsEdit');
    assert.deepEqual(page.dialogs,
      ['The typed values of row 16 were not saved: the row was removed.']);
    await press(page, 'Post');
    assert.deepEqual(page.dialogs.slice(1), ['Nothing was saved: the row\'s edit had ended before the post.']);
    assert.deepEqual(await editorValues(page), {});
    await press(page, 'Add row');
    assert.equal(await page.evaluate(() => document.getElementById('QORADVWEBGRID1').innerText.includes('Typed')), false);
  });

  await t.test('Grid: "Del row" on an empty grid does nothing', async () => {
    const page = await session('Grid');
    for (let i = 0; i < 31; i++) await press(page, 'Del row');
    assert.equal(await cellText(page, 0, 4), null);
    await press(page, 'Add row');
    assert.equal(await cellText(page, 0, 2), '1');
    assert.equal(await cellText(page, 1, 2), null);
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('Gridevents: "Preset" refuses outside editing and fills the edited row', async () => {
    const page = await session('Gridevents');
    await page.click('#G0D0C6');
    await until(page, () => true);
    assert.deepEqual(await dialogsShown(page, 1), ['Cannot preset values : not in editing mode']);

    await press(page, 'Set cells');
    assert.deepEqual(await columnTexts(page, 3, 5), ['Elena', 'Farid', 'Greta', 'Hugo', 'Ines']);
    await press(page, 'Edit');
    assert.equal((await editorValues(page)).G0D0C3, 'Elena');
    await page.click('#G0D0C6');
    await until(page, () => document.getElementById('G0D0C3').value === 'Karin');
    await press(page, 'Post');
    assert.deepEqual([await cellText(page, 0, 3), await cellText(page, 0, 4), await cellText(page, 0, 5)],
                     ['Karin', 'Lund', 'Lund Maritime']);
    await press(page, 'Set row');
    assert.equal(await pageIndicator(page), '2 of 3');
    assert.equal(page.dialogs.length, 1);
  });

  await t.test('Grid Sort: header clicks sort with the indicator, cell click and "Edit" edit, a column hides', async () => {
    const page = await session('GridSort');
    const makes = () => columnTexts(page, 1, 10);
    const sorted = [...(await makes())].sort();
    await submitted(page, () => page.click('#G0T1'));
    // The first click sorts ascending (the page's own sort is not turned).
    const first = await makes();
    assert.deepEqual(first, sorted);
    assert.equal(await page.evaluate(() => document.getElementById('QORADVWEBGRID1SINDCHECK1').textContent), 'ASC');
    assert.notEqual(await page.evaluate(() => document.getElementById('QORADVWEBGRID1SIND1').style.display), 'none');
    await submitted(page, () => page.click('#G0T1'));
    assert.deepEqual(await makes(), [...first].reverse());

    // Prices sort as numbers, dates as dates.
    await submitted(page, () => page.click('#G0T5'));
    const prices = (await columnTexts(page, 5, 10)).map(Number);
    const byNumber = [...prices].sort((a, b) => a - b);
    assert.ok(JSON.stringify(prices) === JSON.stringify(byNumber) ||
              JSON.stringify(prices) === JSON.stringify([...byNumber].reverse()), prices.join());
    await submitted(page, () => page.click('#G0T4'));
    const days = (await columnTexts(page, 4, 10)).map((d) => { const [dd, mm, yy] = d.split('/').map(Number); return yy * 10000 + mm * 100 + dd; });
    const byDay = [...days].sort((a, b) => a - b);
    assert.ok(JSON.stringify(days) === JSON.stringify(byDay) ||
              JSON.stringify(days) === JSON.stringify([...byDay].reverse()), days.join());

    // A cell click edits its row; "Edit" then posts it (its caption only
    // follows its own clicks).
    const make3 = await cellText(page, 3, 1);
    await submitted(page, () => page.click('#G0D3C2'));
    assert.equal((await editorValues(page)).G0D3C1, make3);
    // The row's editors, the date editor among them, are sound markup.
    assert.equal(await page.evaluate(() => document.querySelector('#G0D3C4 input')?.type), 'text');
    assert.deepEqual(await markupFaults(page), []);
    await fill(page, '#G0D3C5', '12345');
    // Hiding a column and a header click draw the row again, still in edit
    // with the typed price (nothing sorts meanwhile).
    await press(page, 'Hide/unhide column');
    assert.equal((await editorValues(page)).G0D3C5, '12345');
    await press(page, 'Hide/unhide column');
    const told = page.dialogs.length;
    await submitted(page, () => page.click('#G0T1'));
    assert.deepEqual(await dialogsShown(page, told + 1),
      [...page.dialogs.slice(0, told), 'The rows were not sorted: post or cancel the row in edit first.']);
    assert.equal((await editorValues(page)).G0D3C5, '12345');
    assert.equal((await editorValues(page)).G0D3C1, make3);
    await press(page, 'Edit');
    assert.equal(await cellText(page, 3, 5), '12345');
    await page.reload();
    assert.equal(await cellText(page, 3, 5), '12345');
    assert.equal(await attribute(page, '#IWBUTTON1', 'value'), 'Edit');
    await press(page, 'Edit');
    assert.equal(await attribute(page, '#IWBUTTON1', 'value'), 'Update');
    assert.ok('G0D3C5' in (await editorValues(page)));
    await press(page, 'Update');
    assert.equal(await attribute(page, '#IWBUTTON1', 'value'), 'Edit');

    await press(page, 'Hide/unhide column');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('G0CH2')).display), 'none');
    await press(page, 'Hide/unhide column');
    assert.notEqual(await page.evaluate(() => getComputedStyle(document.getElementById('G0CH2')).display), 'none');
  });

  await t.test('Grid Direct Edit: presets, in-place editing and the chosen row\'s values', async () => {
    const page = await session('GridDirectEdit');
    await press(page, 'Presets');
    assert.equal(await cellText(page, 0, 1), 'text');
    assert.equal(await cellText(page, 0, 3), 'Option 1');
    await press(page, 'Values');
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), [
      'text', '123', 'Option 1', '23/11/2004',
      'a scroll field can hold long texts and adds a scrollbar if required', 'popup editor', '0']);

    // The memo and the pop-up text open with the caret at the end, not over
    // a selection: Enter adds a line and keeps the text.
    for (const [cell, text] of [['#G0c6r1', 'a scroll field can hold long texts and adds a scrollbar if required'],
      ['#G0c7r1', 'popup editor']]) {
      await page.click(cell);
      await page.waitForFunction(() => document.activeElement?.tagName === 'TEXTAREA');
      await page.keyboard.press('Enter');
      await page.keyboard.type('x');
      assert.equal(await page.evaluate(() => document.activeElement.value), `${text}\nx`);
      await page.keyboard.press('Escape');
    }
    assert.equal(await cellText(page, 0, 5), 'a scroll field can hold long texts and adds a scrollbar if required');

    // A click edits the cell in place; the value goes with the next submit.
    await page.click('#G0c2r2');
    await page.keyboard.type('typed here');
    await page.keyboard.press('Enter');
    await choose(page, '#IWCOMBOBOX1', 'Row 2');
    await press(page, 'Values');
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['typed here', '', '', '', '', '', '']);
    assert.equal(await cellText(page, 1, 1), 'typed here');

    // The leave question, per editor kind: an editor counts what differs
    // from its cell, a key typed and deleted nothing; a value left in the
    // grid's state counts until a submit brings it to the server.
    const typed = () => page.evaluate(() => IWAnyTyped());
    const editing = () => page.waitForFunction(() => /^(INPUT|TEXTAREA|SELECT)$/.test(document.activeElement?.tagName));
    for (const [kind, cell, key, back, change] of [
      ['text', '#G0c2r3', 'a', 'Backspace', 'b'], ['numeric', '#G0c3r3', '1', 'Backspace', '2'],
      ['drop-down', '#G0c4r3', 'ArrowDown', null, 'ArrowDown'], ['date picker', '#G0c5r3', '1', 'Backspace', null],
      ['memo', '#G0c6r3', 'a', 'Backspace', 'b'], ['pop-up', '#G0c7r3', 'a', 'Backspace', 'b'],
      ['spin', '#G0c8r3', '1', 'Backspace', '2']]) {
      await page.click(cell);
      await editing();
      assert.equal(await typed(), false, `${kind}: opened`);
      await page.keyboard.press(key);
      if (back) {
        assert.equal(await typed(), true, `${kind}: typed`);
        await page.keyboard.press(back);
        assert.equal(await typed(), false, `${kind}: typed and deleted`);
      }
      await page.keyboard.press('Escape');
      assert.equal(await typed(), false, `${kind}: left as it was`);
      if (!change) continue;
      await page.click(cell);
      await editing();
      await page.keyboard.press(change);
      await page.keyboard.press('Enter');
      if (kind === 'memo' || kind === 'pop-up') await page.click('#G0c1r1');
      await page.waitForFunction(() => !/^(INPUT|TEXTAREA|SELECT)$/.test(document.activeElement?.tagName));
      assert.equal(await typed(), true, `${kind}: left in the grid's state`);
      await press(page, 'Values');
      assert.equal(await typed(), false, `${kind}: taken by the server`);
    }
    // A value changed only by the spin editor's arrow counts, in the editor
    // or left in the state.
    await page.click('#G0c8r3');
    await editing();
    await page.click('#LG0C7upbtnNS');
    await page.waitForFunction(() => IWAnyTyped());
    await press(page, 'Values');
    assert.equal(await typed(), false, 'spin arrow: taken by the server');
  });

  await t.test('GridsInGrid: cars.csv rows, detail grids in rows 0 and 1, details elsewhere', async () => {
    const page = await session('GridsInGrid');
    // The file's rows behind a node column.
    assert.equal(await cellText(page, 0, 1), 'Audi');
    assert.equal(await cellText(page, 0, 2), 'A4 Avant');
    assert.equal(await page.evaluate((g) => document.getElementById(g).innerText.includes('Next'), GRID), true);
    // Row 0's detail grid is open from the start.
    assert.equal(await cellText(page, 0, 1, 'G1'), 'Audi');
    assert.equal(await cellText(page, 4, 2, 'G1'), 'Passat');
    // The client code's style rule is in the page.
    assert.equal(await page.evaluate(() => [...document.styleSheets].some((s) => {
      try { return [...s.cssRules].some((r) => r.selectorText === '.gridcell'); } catch { return false; }
    })), true);

    await fill(page, '#G1D1C3', '3');
    await page.keyboard.press('Tab');
    await press(page, 'Detail 1');
    assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['Audi:', 'BMW:3', 'Ford:', 'Mercedes:', 'Volkswagen:']);

    // Row 1 opens the second detail grid (one open at a time, by the server).
    await submitted(page, () => page.click('#G0NOE2'));
    assert.match(await innerText(page, '#G0DET2'), /Fiesta[\s\S]*Polo[\s\S]*318i/);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('G0DET1')).display), 'none');
    await press(page, 'Detail 2');
    assert.deepEqual(await listItems(page, 'IWLISTBOX2'), ['Ford:', 'Volkswagen:', 'BMW:']);
    // Other rows show the detail text with the absolute row.
    await submitted(page, () => page.click('#G0NOE3'));
    assert.equal((await innerText(page, '#G0DET3')).trim(), 'This is the detail for row 2');
    await submitted(page, () => clickText(page, `#${GRID} a`, 'Next'));
    await submitted(page, () => page.click('#G0NOE1'));
    assert.equal((await innerText(page, '#G0DET1')).trim(), 'This is the detail for row 9');

    await press(page, 'Edit');
    assert.ok(Object.keys(await editorValues(page)).length > 0);
    await press(page, 'Post');
  });

  await t.test('Grid Async: presets, edit, post completing capital and company, validation, cancel, paging', async () => {
    const page = await session('GridAsync');
    await page.evaluate(() => { window.stillHere = true; });
    const row = async (r) => [2, 3, 4, 5].map(async (c) => cellText(page, r, c));
    const cells = async (r) => Promise.all(await row(r));
    const buttons = () => page.evaluate(() =>
      ['IWBUTTONEDIT', 'IWBUTTONPOST', 'IWBUTTONCANCEL'].map((i) => !document.getElementById(i).disabled));
    assert.deepEqual(await buttons(), [true, false, false]);

    await page.click('#IWBUTTONPRESETS');
    await until(page, () => document.getElementById('G0D1C3').innerText.trim() === 'Berlin');
    assert.deepEqual(await cells(0), ['United Kingdom', 'London', 'Thames Airways', 'Oliver']);

    // "Edit" edits page row 1; the country completes the row on post.
    await page.click('#IWBUTTONEDIT');
    // The editor exists hidden before the reply: wait until it shows and
    // the reply has set the buttons.
    await until(page, () => document.getElementById('G0AER1C2')?.offsetParent &&
      document.getElementById('IWBUTTONEDIT').disabled);
    assert.deepEqual(await buttons(), [false, true, true]);
    await choose(page, '#G0AER1C2', 'France');
    assert.equal(await page.evaluate(() => IWAnyTyped()), true, 'a pick in the row in edit');
    await page.click('#IWBUTTONPOST');
    await until(page, () => document.getElementById('G0D1C3').innerText.trim() === 'Paris');
    assert.deepEqual(await cells(1), ['France', 'Paris', 'Seine Aviation', 'Lena']);
    assert.deepEqual(await buttons(), [true, false, false]);
    assert.equal(await page.evaluate(() => IWAnyTyped()), false, 'posted');

    // "Invalid" is refused with the page's message and the row stays edited.
    await page.click('#IWBUTTONEDIT');
    await until(page, () => document.getElementById('G0AER1C2')?.offsetParent);
    await choose(page, '#G0AER1C2', 'Invalid');
    await page.click('#IWBUTTONPOST');
    await until(page, () => true);
    assert.deepEqual(await dialogsShown(page, 1), ['The selected item is invalid, please select another item.']);
    assert.deepEqual(await buttons(), [false, true, true]);
    // Reloaded, the row is still in edit as typed.
    await page.reload();
    await until(page, () => document.getElementById('G0AER1C2')?.offsetParent);
    assert.equal(await page.$eval('#G0AER1C2', (e) => e.value), 'Invalid');
    assert.deepEqual(await buttons(), [false, true, true]);
    await page.evaluate(() => { window.stillHere = true; });
    // The empty country clears capital and company.
    await choose(page, '#G0AER1C2', '');
    await page.click('#IWBUTTONPOST');
    await until(page, () => document.getElementById('G0D1C3').innerText.trim() === '');
    assert.deepEqual(await cells(1), ['', '', '', 'Lena']);

    // Cancel leaves the row as it was.
    await page.click('#IWBUTTONEDIT');
    await until(page, () => document.getElementById('G0AER1C2')?.offsetParent);
    await choose(page, '#G0AER1C2', 'Belgium');
    await page.click('#IWBUTTONCANCEL');
    await until(page, () => !document.getElementById('IWBUTTONEDIT').disabled);
    assert.deepEqual(await cells(1), ['', '', '', 'Lena']);

    // Paging by the pictures; "Edit" then edits row 1 of that page, and
    // the post completes that row.
    await page.click(`#${GRID} span[title="Next"]`);
    await until(page, () => /2 of 5/.test(document.getElementById('QORADVWEBGRID1').innerText));
    await page.click('#IWBUTTONEDIT');
    await until(page, () => document.getElementById('G0AER1C2')?.offsetParent);
    await choose(page, '#G0AER1C2', 'Netherlands');
    await page.click('#IWBUTTONPOST');
    await until(page, () => document.getElementById('G0D1C3').innerText.trim() === 'Amsterdam');
    assert.equal(await cellText(page, 1, 0), '7');
    await page.click(`#${GRID} span[title="Prev"]`);
    await until(page, () => /1 of 5/.test(document.getElementById('QORADVWEBGRID1').innerText));
    assert.deepEqual(await cells(1), ['', '', '', 'Lena']);

    // "Presets" writing the row in edit leaves the edit and the typed values
    // alone; the post stores them, and the reloaded page shows the row as
    // stored.
    await page.click('#IWBUTTONEDIT');
    await until(page, () => document.getElementById('G0AER1C2')?.offsetParent &&
      document.getElementById('IWBUTTONEDIT').disabled);
    await choose(page, '#G0AER1C2', 'Netherlands');
    await fill(page, '#G0AER1C5', 'Typed');
    await page.keyboard.press('Tab');
    await page.click('#IWBUTTONPRESETS');
    await until(page, () => document.getElementById('G0D1C3').innerText.trim() === 'Berlin');
    assert.equal(await page.$eval('#G0AER1C5', (e) => e.value), 'Typed');
    await page.click('#IWBUTTONPOST');
    await until(page, () => document.getElementById('G0D1C3').innerText.trim() === 'Amsterdam');
    const stored = ['Netherlands', 'Amsterdam', 'Polder Airlines', 'Typed'];
    assert.deepEqual(await cells(1), stored);
    await page.reload();
    await until(page, () => document.getElementById('G0D1C2'));
    assert.deepEqual(await cells(1), stored);
    assert.equal(await cellText(page, 1, 6), '19/11/2007');  // the preset date, untouched by the user
    await page.evaluate(() => { window.stillHere = true; });

    // A page move ends an edit: one message names the row, the buttons
    // offer Edit again, and the row keeps what was stored.
    await page.click('#IWBUTTONEDIT');
    await until(page, () => document.getElementById('G0AER1C2')?.offsetParent &&
      document.getElementById('IWBUTTONEDIT').disabled);
    await fill(page, '#G0AER1C5', 'Gone');
    await page.keyboard.press('Tab');
    await page.click(`#${GRID} span[title="Next"]`);
    await until(page, () => /2 of 5/.test(document.getElementById('QORADVWEBGRID1').innerText));
    assert.deepEqual(await dialogsShown(page, 2),
      ['The selected item is invalid, please select another item.',
       'The typed values of row 2 were not saved: leaving the row ended its edit.']);
    await until(page, () => !document.getElementById('IWBUTTONEDIT').disabled);
    assert.deepEqual(await buttons(), [true, false, false]);
    await page.click(`#${GRID} span[title="Prev"]`);
    await until(page, () => /1 of 5/.test(document.getElementById('QORADVWEBGRID1').innerText));
    assert.deepEqual(await cells(1), stored);

    // Sorting by a header click, twice for both directions.
    const firstCountry = () => cellText(page, 0, 2);
    await page.click('#G0T2');
    await until(page, () => document.getElementById('QORADVWEBGRID1SIND2')?.style.display !== 'none');
    await pause(300);
    const once = await firstCountry();
    await page.click('#G0T2');
    await until(page, (before) => document.getElementById('G0D0C2').innerText.trim() !== before, once);
    assert.deepEqual([once, await firstCountry()].sort(), ['', 'United Kingdom']);
    // Everything went by callbacks: the page was never reloaded.
    assert.equal(await page.evaluate(() => window.stillHere), true);
  });

  await t.test('no console errors on any page', () => {
    for (const page of pages) assert.deepEqual(page.qorErrors, []);
  });
}, { stepPages: true });
