// The grid pages without a mouse, in both browsers. A Tab walk of each page,
// from the banner on, goes through the left menu first, then stops at every
// clickable element of the page (sort headers, pager links and buttons, row
// edit, post and cancel buttons, detail nodes, selection boxes, date-picker
// buttons, the page's own buttons, and one stop a row where a click on a
// row's cell acts) in reading order, each with a focus mark on a box of its
// own. Enter and Space work the grid's elements as a click does: a row's
// stop edits its row or makes it the current one; the grid date picker's drop-down takes its day from the arrows and
// Enter and closes on Escape and on a press outside, the focus back on its
// date field; the exchange bar's icon strip
// works from the keyboard. Each page's walk leaves a screenshot under
// build/e2e-screenshots/grid_keyboard/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BINARY_DIR, browserTest, dialogsShown, startServer } from './lib/harness.mjs';
import { GRID, ITEMS, MENU, lastLeftMenuItem, leftMenuItems, openSession, pageIndicator, submitted, until }
  from './lib/gridpages.mjs';
import { tabWalk } from './lib/navkeys.mjs';
import { SWEEP_PARTS, keySweepTest } from './lib/sweeppages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');

// Each page: its menu item, what to do before the walk, and stops the walk
// must make in this order among its others (an id, else "text:" and the
// element's value, title, label or text).
const PAGES = [
  { name: 'DBGrid', item: ITEMS.DBGrid, stops: ['IWDBNAVIGATOR1_Next', 'IWDBNAVIGATOR1_Refresh', 'G0D0C0', 'G0D1C0'] },
  { name: 'Gridevents', item: ITEMS.Gridevents, stops: ['G0D0C1', 'G0DBE0', 'G0D9C6', 'IWBUTTON1', 'IWBUTTON5'] },
  { name: 'DynGrid', item: ITEMS.DynGrid, stops: ['text:2', 'G0D0C3', 'G0D9C3', 'IWBUTTON1', 'IWLISTBOX1'] },
  { name: 'Grid', item: ITEMS.Grid, stops: ['text:2', 'text:6', 'G0D0C2', 'G0DBE0', 'IWBUTTON1', 'IWLISTBOX1'] },
  // A row whose cells act on a click has one stop, its first such cell.
  { name: 'GridRowSelection', item: ITEMS.GridRowSelection,
    stops: ['text:Next', 'G0c1r1', 'G0CK1R0', 'G0c1r10', 'G0CK1R9', 'IWBUTTON1'] },
  { name: 'GridsInGrid', item: ITEMS.GridsInGrid,
    stops: ['text:Next', 'G0c2r1', 'G0D0C4', 'G1CK0R0', 'G1c2r1', 'G0c2r2', 'IWBUTTON1', 'IWBUTTON4'] },
  { name: 'MasterDetail', item: ITEMS.MasterDetail, stops: ['text:Next', 'G0c1r1', 'G0c1r10', 'G1DBE0', 'G1DBE19'] },
  { name: 'GridSort-rows', item: ITEMS.GridSort,
    stops: ['text:Price', 'G0CK0R0', 'G0c2r1', 'G0CK0R9', 'G0c2r10', 'IWBUTTON1'] },
  // A row in edit shows its editors, the date picker's button among them.
  { name: 'GridSort', item: ITEMS.GridSort, stops: ['text:Car', 'text:Price', 'G0CK0R0', 'G0D3C1', 'text:Calendar', 'G0CK0R9', 'IWBUTTON1'],
    prepare: (page) => submitted(page, () => page.click('#G0D3C2')) },
  { name: 'MDGrid', item: ITEMS.MDGrid, stops: ['IWDBNAVIGATOR1_Next', 'text:2'] },
  // Tab into the grid opens its first cell's editor; on from cell to cell.
  { name: 'GridDirectEdit', item: ITEMS.GridDirectEdit, stops: ['LG0C1', 'LG0C2', 'LG0C1', 'IWBUTTON2', 'IWBUTTON1'] },
  { name: 'GridAsync', item: ITEMS.GridAsync, stops: ['text:Next', 'text:Country', 'G0DBE0', 'IWBUTTONPRESETS'] },
  { name: 'GridExport', item: 39, stops: ['text:2', 'text:Car', 'IWBUTTONEXPORT'] },
];

// The focused element as a walk stop: its name, its box on the document and
// whether it shows a focus mark there (an outline or a ring, on a box that
// is not empty). Marks it as walked.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  if (!e || e === document.body) return null;
  e.setAttribute('data-walked', '1');
  const s = getComputedStyle(e);
  const r = e.getBoundingClientRect();
  // An editor stands in its grid cell, wherever its pop-up box drops.
  let cell = e;
  while (cell && !(cell.tagName === 'TD' && /^G\d+c\d+r\d+$/.test(cell.id))) cell = cell.parentElement;
  const place = (cell || e).getBoundingClientRect();
  const own = (e.value !== undefined && e.tagName !== 'SELECT' ? e.value : '') || e.title ||
    e.getAttribute('aria-label') || e.textContent || '';
  return {
    name: e.id || `text:${own.trim().slice(0, 30)}`, tag: e.tagName,
    top: place.top + scrollY, bottom: place.bottom + scrollY, left: place.left + scrollX, right: place.right + scrollX,
    mark: ((s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 1) || s.boxShadow !== 'none') &&
      r.width >= 2 && r.height >= 2,
    style: `${s.outlineStyle} ${s.outlineWidth} ${s.boxShadow} ${Math.round(r.width)}x${Math.round(r.height)}`,
  };
});

// Tab from the banner's blank right side until the focus comes round to
// the first stop again or leaves the document.
async function walk(page) {
  await page.mouse.click(1050, 40);
  return tabWalk(page, { limit: 250, look: focused });
}

// Presses Tab until the stop of that name has the focus.
async function tabTo(page, name) {
  for (let i = 0; i < 150; i++) {
    await page.keyboard.press('Tab');
    const s = await focused(page);
    if (s && s.name === name) return s;
  }
  throw new Error(`Tab never reached ${name}`);
}

// Whether the wanted names come in the walk in that order.
function inOrder(names, wanted) {
  let at = 0;
  for (const n of names) if (n === wanted[at]) at++;
  return at === wanted.length;
}

// Pairs of stops out of reading order: the later one above the earlier, or
// on the same line (their boxes share most of their height) and left of it.
function outOfOrder(stops) {
  const faults = [];
  for (let i = 1; i < stops.length; i++) {
    const a = stops[i - 1], b = stops[i];
    const shared = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
    const sameLine = shared >= Math.min(a.bottom - a.top, b.bottom - b.top) / 2;
    if (sameLine ? b.right <= a.left : b.bottom <= a.top) faults.push(`${a.name} -> ${b.name}`);
  }
  return faults;
}

// Clickable elements that no Tab reached: links, form elements, focusable
// ones and those with a click handler, but for what is hidden or disabled.
// A grid body cell whose click acts is met through its row's stop; other
// table cells (a click that only hands the cell to an empty page script,
// the direct-edit grid's cells, which its editors stand for, the grid's
// frame) need none.
const unvisited = (page) => page.evaluate((menu) => {
  const q = 'a[href], button, input:not([type=hidden]), select, textarea, [tabindex]:not([tabindex="-1"]), [onclick]';
  return [...document.querySelectorAll(q)].filter((e) => {
    if (e.hasAttribute('data-walked') || e.disabled || e.getClientRects().length === 0) return false;
    if (e.id.startsWith(menu)) return false;
    if (/^(TD|TR|TABLE)$/.test(e.tagName)) {
      const click = e.getAttribute('onclick') || '';
      const body = e.tagName === 'TD' && /^G\d+c\d+r\d+$/.test(e.id) && click && !/^(clientclick|editclick)\(/.test(click);
      if (!body) return false;
      return !e.parentElement.querySelector(':scope > td[data-gridkey][data-walked]');
    }
    // An anchor that hands the focus on at once (the direct-edit grid's
    // way in) is met as the editor it opens.
    if (e.tagName === 'A' && e.hasAttribute('onfocus')) return false;
    return getComputedStyle(e).visibility !== 'hidden';
  }).map((e) => `${e.tagName}#${e.id}:${(e.title || e.textContent || '').trim().slice(0, 20)}`);
}, MENU);

function screenshotPath(browser, name) {
  fs.mkdirSync(browser.screenshotDir, { recursive: true });
  return path.join(browser.screenshotDir, `${browser.name}-${name}.png`);
}

browserTest('grid pages by keyboard', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const open = async (item) => {
    const page = await openSession(browser, server.base, { onDialog: (d) => d.accept() });
    await page.setViewport({ width: 1100, height: 960 });
    await submitted(page, () => page.click(`#${MENU}it${item}`));
    return page;
  };
  const active = (page) => page.evaluate(() => document.activeElement.id);

  for (const spec of PAGES) {
    await t.test(`${spec.name}: Tab reaches every clickable element in reading order, each marked`, async () => {
      const page = await open(spec.item);
      if (spec.prepare) await spec.prepare(page);
      const stops = await walk(page);
      const names = stops.map((s) => s.name);
      const left = await leftMenuItems(page);
      assert.deepEqual(names.slice(0, left.length), left);
      const own = stops.slice(left.length);
      assert.ok(inOrder(own.map((s) => s.name), spec.stops), names.join(' '));
      assert.deepEqual(outOfOrder(own), [], names.join(' '));
      assert.deepEqual(own.filter((s) => !s.mark).map((s) => `${s.name} ${s.style}`), []);
      assert.deepEqual(await unvisited(page), [], names.join(' '));
      await page.screenshot({ path: screenshotPath(browser, spec.name), fullPage: true });
      assert.deepEqual(page.qorErrors, []);
      await page.close();
    });
  }

  await t.test('Enter and Space work pager buttons and pictures, sort headers, edit and post buttons', async () => {
    const page = await open(ITEMS.Grid);
    await page.mouse.click(1050, 40);
    await tabTo(page, 'text:2');
    await submitted(page, () => page.keyboard.press(' '));
    assert.equal(await pageIndicator(page), '2 of 6');
    // The edit button edits its row; its post button checks the row as a
    // click does (the page wants a value in every cell); its cancel button
    // ends the edit.
    const posting = () => page.evaluate(() => getComputedStyle(document.getElementById('G0DBP0')).display);
    await page.mouse.click(1050, 40);
    await tabTo(page, 'G0DBE0');
    await page.screenshot({ path: screenshotPath(browser, 'Grid-focused') });
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await posting(), 'inline-block');
    // The Edit button gave way to the row's editors: the first has the focus;
    // leaving it empty is refused once, with the reason. Back to the post
    // button.
    const inEditor = () => page.waitForFunction(() => document.activeElement.matches('#G0row1 input[type=text]'));
    await inEditor();
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    assert.deepEqual(await dialogsShown(page, 1), ['no empty value allowed']);
    await inEditor();
    for (let i = 0; i < 5 && (await focused(page))?.name !== 'G0DBP0'; i++) await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal((await focused(page))?.name, 'G0DBP0');
    await page.keyboard.press('Enter');
    assert.deepEqual(await dialogsShown(page, 2), ['no empty value allowed', 'First name, row 6: no empty value allowed']);
    await tabTo(page, 'G0DBC0');
    await submitted(page, () => page.keyboard.press(' '));
    assert.equal(await posting(), 'none');
    assert.deepEqual(page.qorErrors, []);
    await page.close();

    const sort = await open(ITEMS.GridSort);
    const makes = () => sort.evaluate(() => [...Array(10).keys()].map((r) => document.getElementById(`G0D${r}C1`).innerText.trim()));
    const before = await makes();
    await sort.mouse.click(1050, 40);
    await tabTo(sort, 'text:Car');
    await submitted(sort, () => sort.keyboard.press('Enter'));
    // Sorted by make, one way or the other.
    const after = await makes();
    const sorted = [...before].sort();
    assert.ok([sorted, [...sorted].reverse()].some((w) => JSON.stringify(w) === JSON.stringify(after)), after.join());
    assert.deepEqual(sort.qorErrors, []);
    await sort.close();

    // The pager's pictures (an asynchronous pager).
    const pictures = await open(ITEMS.GridAsync);
    await pictures.mouse.click(1050, 40);
    const next = () => tabTo(pictures, 'text:Next');
    await next();
    await pictures.keyboard.press('Enter');
    await until(pictures, (g) => /2 of 5/.test(document.getElementById(g).innerText), GRID);
    await pictures.mouse.click(1050, 40);
    await next();
    await pictures.keyboard.press(' ');
    await until(pictures, (g) => /3 of 5/.test(document.getElementById(g).innerText), GRID);
    assert.deepEqual(pictures.qorErrors, []);
    await pictures.close();

    // The data navigator's pictures.
    const db = await open(ITEMS.DBGrid);
    await db.mouse.click(1050, 40);
    await tabTo(db, 'IWDBNAVIGATOR1_Next');
    await submitted(db, () => db.keyboard.press(' '));
    await db.mouse.click(1050, 40);
    await tabTo(db, 'IWDBNAVIGATOR1_First');
    await submitted(db, () => db.keyboard.press('Enter'));
    assert.deepEqual(db.qorErrors, []);
    await db.close();
  });

  await t.test('a row\'s stop: Enter edits the row on Grid Sort, Space makes a master row current, selects a row', async () => {
    // The third row's stop edits that row, as a click on its cell does;
    // the page's button under the grid, by keyboard, posts and ends it.
    const sort = await open(ITEMS.GridSort);
    const editor = (r) => sort.evaluate((id) => {
      const e = document.getElementById(id);
      return e ? e.tagName : null;
    }, `G0D${r}C1`);
    await sort.mouse.click(1050, 40);
    const stop = await tabTo(sort, 'G0c2r3');
    assert.ok(stop.mark, stop.style);
    await sort.screenshot({ path: screenshotPath(browser, 'GridSort-row-focused') });
    assert.equal(await sort.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Row 3');
    await submitted(sort, () => sort.keyboard.press('Enter'));
    assert.match(await editor(2), /^(INPUT|SELECT|TEXTAREA)$/);
    for (const r of [1, 3]) assert.doesNotMatch(String(await editor(r)), /^(INPUT|SELECT|TEXTAREA)$/);
    await sort.focus('#IWBUTTON1');
    await submitted(sort, () => sort.keyboard.press('Enter'));
    assert.doesNotMatch(String(await editor(2)), /^(INPUT|SELECT|TEXTAREA)$/);
    assert.equal(await sort.evaluate(() => document.getElementById('G0c2r3').getAttribute('tabindex')), '0');
    assert.deepEqual(sort.qorErrors, []);
    await sort.close();

    // A master row's stop makes that customer current: the detail shows
    // the orders a click on the row shows.
    const orders = (page) => page.evaluate(() =>
      [...document.querySelectorAll('td[id^="G1c"]')].map((e) => e.innerText.trim()).join('|'));
    const byMouse = await open(ITEMS.MasterDetail);
    const first = await orders(byMouse);
    // The row moves without a new page.
    const changed = (page, from) => until(page, (f) =>
      [...document.querySelectorAll('td[id^="G1c"]')].map((e) => e.innerText.trim()).join('|') !== f, from);
    await byMouse.click('#G0c1r4');
    await changed(byMouse, first);
    const wanted = await orders(byMouse);
    await byMouse.close();
    const md = await open(ITEMS.MasterDetail);
    assert.equal(await orders(md), first);
    await md.mouse.click(1050, 40);
    await tabTo(md, 'G0c1r4');
    await md.keyboard.press(' ');
    await changed(md, first);
    assert.equal(await orders(md), wanted);
    assert.equal(await active(md), 'G0c1r4');
    assert.deepEqual(md.qorErrors, []);
    await md.close();

    // A row's stop on Grid Row Selection selects its row as a click does,
    // the focus staying on it.
    const sel = await open(ITEMS.GridRowSelection);
    const shade = (r) => sel.evaluate((id) => getComputedStyle(document.getElementById(id)).backgroundColor, `G0c2r${r}`);
    const plain = await shade(5);
    await sel.click('#G0c1r5');
    const selected = await shade(5);
    assert.notEqual(selected, plain);
    await sel.mouse.click(1050, 40);
    await tabTo(sel, 'G0c1r2');
    await sel.keyboard.press(' ');
    assert.equal(await shade(2), selected);
    assert.equal(await shade(5), plain);
    assert.equal(await active(sel), 'G0c1r2');
    assert.deepEqual(sel.qorErrors, []);
    await sel.close();
  });

  await t.test('the direct-edit grid: Tab opens its first cell, typing and Tab fill it, Shift+Tab leaves it', async () => {
    const page = await open(ITEMS.GridDirectEdit);
    await page.mouse.click(1050, 40);
    await tabTo(page, 'LG0C1');
    await page.keyboard.type('abc');
    await page.keyboard.press('Tab');
    assert.equal((await focused(page)).name, 'LG0C2');
    assert.equal(await page.evaluate(() => document.getElementById('G0D0C1').innerText.trim()), 'abc');
    // Back: the first cell, then past the grid to the left menu's last item.
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    assert.equal((await focused(page)).name, 'LG0C1');
    const last = await lastLeftMenuItem(page);
    for (let i = 0; i < 3 && (await focused(page))?.name !== last; i++) await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal((await focused(page)).name, last);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the date picker drops down from the keyboard, picks a day by keys, closes on Escape and a press outside', async () => {
    const page = await open(ITEMS.GridSort);
    await submitted(page, () => page.click('#G0D3C2'));
    const field = await page.evaluate(() => document.querySelector('#G0D3C4 input[type=text]').id);
    const cal = await page.evaluate(() => document.querySelector('#G0D3C4 div[id$="myCal"]').id);
    const shown = () => page.evaluate((c) => getComputedStyle(document.getElementById(c)).display !== 'none' &&
      getComputedStyle(document.getElementById(c)).visibility !== 'hidden', cal);
    await page.focus(`#${field}`);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Calendar');
    await page.keyboard.press('Enter');
    assert.equal(await shown(), true);
    await page.screenshot({ path: screenshotPath(browser, 'GridSort-datepicker') });
    await page.keyboard.press('Escape');
    assert.equal(await shown(), false);
    assert.equal(await active(page), field);
    // Space opens it again; a press outside closes it.
    await page.keyboard.press('Tab');
    await page.keyboard.press(' ');
    assert.equal(await shown(), true);
    await page.mouse.click(1000, 900);
    assert.equal(await shown(), false);
    assert.equal(await active(page), field);
    // The arrows move the marked day, Enter picks it: from 22 June 2002 a
    // day on and a week on.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal(await shown(), true);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await shown(), false);
    assert.equal(await active(page), field);
    assert.equal(await page.$eval(`#${field}`, (e) => e.value), '30/6/2002');
    // A day picked by mouse still fills the field.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await page.click(`#${cal} td[onclick]`);
    assert.equal(await shown(), false);
    assert.match(await page.$eval(`#${field}`, (e) => e.value), /^1\/\d+\/\d{4}$/);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the exchange bar\'s icon strip: Tab reaches each icon, Enter and Space open its panel', async () => {
    const BAR = 'QOREXCHANGEBAR1';
    const page = await open(18);
    // Dragging the splitter down by two buttons puts two icons in the strip.
    const s = await page.evaluate((b) => {
      const r = document.getElementById(`${b}_Splitter`).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, BAR);
    await page.mouse.move(s.x, s.y);
    await page.mouse.down();
    for (let k = 1; k <= 12; k++) await page.mouse.move(s.x, s.y + 5 * k);
    await page.mouse.up();
    await until(page, (b) => document.getElementById(`${b}VP`).value === '1', BAR);
    await page.mouse.click(1050, 40);
    const stops = [];
    for (let i = 0; i < 150 && stops.length < 2; i++) {
      await page.keyboard.press('Tab');
      const f = await focused(page);
      if (f && /_MenuTD\d$/.test(f.name)) stops.push(f);
    }
    assert.deepEqual(stops.map((f) => f.name), [`${BAR}_MenuTD1`, `${BAR}_MenuTD2`]);
    for (const f of stops) assert.ok(f.mark, `${f.name} ${f.style}`);
    await page.screenshot({ path: screenshotPath(browser, 'ExchangeBar-icons') });
    const panel = () => page.evaluate((b) => document.getElementById(`${b}AP`).value, BAR);
    await page.keyboard.press('Enter');
    await until(page, (b) => document.getElementById(`${b}AP`).value === '2', BAR);
    await page.focus(`#${BAR}_MenuTD1`);
    await page.keyboard.press(' ');
    await until(page, (b) => document.getElementById(`${b}AP`).value === '1', BAR);
    assert.equal(await panel(), '1');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});

// Every key the grid's script handles, pressed in the editor holding a
// marker on every paged grid page of the editing sweep (row editors, the
// direct-edit grid's cell editor, a quantity, a make's list): the marker is
// stored in its row, or a message said it was not.
keySweepTest('every grid key in the marker\'s editor on every paged grid page', [...SWEEP_PARTS.first, ...SWEEP_PARTS.rest]);
