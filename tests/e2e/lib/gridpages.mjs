// Helpers of the grid pages' browser tests: a session opened on a page of
// the left menu, full submits, and reads of the grid's cells.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { BINARY_DIR, submitted } from './harness.mjs';

export { submitted };
export const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
export const GRID = 'QORADVWEBGRID1';
export const ITEMS = {
  DBGrid: 28, Gridevents: 29, DynGrid: 30, Grid: 31, GridRowSelection: 32, GridsInGrid: 33, MasterDetail: 34,
  GridSort: 35, MDGrid: 36, GridDirectEdit: 37, GridAsync: 38,
};

// A copy of the program's folder without any database (the copy builds its
// own on start), so that a run starts from the same records and shares
// nothing with the other browser's. Returns the folder.
export function scratchDemoFolder(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const src = path.join(BINARY_DIR, 'demo');
  fs.copyFileSync(path.join(src, 'qordemo'), path.join(dir, 'qordemo'));
  fs.chmodSync(path.join(dir, 'qordemo'), 0o755);
  fs.cpSync(path.join(src, 'Files'), path.join(dir, 'Files'), { recursive: true });
  fs.copyFileSync(path.join(src, 'cars.csv'), path.join(dir, 'cars.csv'));
  return dir;
}

// Opens pages of the menu, each in a session of its own whose dialogs are
// accepted; every page opened is added to pages.
export function sessionOpener(browser, base, pages) {
  return async (name) => {
    const page = await openSession(browser, base, { onDialog: (d) => d.accept() });
    await openPage(page, name);
    pages.push(page);
    return page;
  };
}

// A new session on the main page; dialogs are recorded and dismissed (or
// answered by options.onDialog), and the raw text of every page the session
// is served is kept (page.served holds a promise of each).
export async function openSession(browser, base, options = {}) {
  const page = await browser.newPage(options);
  page.served = [];
  page.on('response', (r) => {
    const type = r.headers()['content-type'] ?? '';
    if (r.request().isNavigationRequest() && r.request().frame() === page.mainFrame() &&
        type.startsWith('text/html')) {
      page.served.push(r.text().catch(() => null));
    }
  });
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

// The left menu's items that open a page (its headers left out), by id, in
// the order shown: what the menu holds, however many entries it has.
export function leftMenuItems(page) {
  return page.evaluate((m) => [...document.querySelectorAll(`td[id^="${m}it"][role=link]`)].map((e) => e.id), MENU);
}

// The id of the left menu's last item.
export async function lastLeftMenuItem(page) {
  return (await leftMenuItems(page)).at(-1);
}

// Opens a demonstration page from the left menu.
export async function openPage(page, name) {
  await submitted(page, () => page.click(`#${MENU}it${ITEMS[name]}`));
}

// Clicks a push button by caption (a full submit).
export async function press(page, caption) {
  await submitted(page, () => page.click(`input[value="${caption}"]`), { retryLostClick: true });
}

// The text of the grid's cell at page row r, column c (null when absent).
export function cellText(page, r, c, fids = 'G0') {
  return page.evaluate((id) => {
    const el = document.getElementById(id);
    return el ? el.innerText.replace(/\u00a0/g, ' ').trim() : null;
  }, `${fids}D${r}C${c}`);
}

export async function columnTexts(page, c, rows) {
  const out = [];
  for (let r = 0; r < rows; r++) out.push(await cellText(page, r, c));
  return out;
}

export function listItems(page, id) {
  return page.evaluate((i) => [...document.querySelectorAll(`#${i} option`)].map((o) => o.textContent), id);
}

// The pager's indicator ("2 of 6") as the grid shows it.
export async function pageIndicator(page) {
  const text = await page.evaluate((g) => document.getElementById(g).innerText, GRID);
  const m = text.match(/(\d+) of (\d+)/);
  return m ? m[0] : null;
}

// The values of the editors the grid shows (id = value).
export function editorValues(page) {
  return page.evaluate((g) => Object.fromEntries(
    [...document.querySelectorAll(`#${g} input, #${g} select, #${g} textarea`)]
      .filter((e) => e.type !== 'hidden' && e.type !== 'button' && e.type !== 'checkbox' && e.offsetParent)
      .map((e) => [e.id, e.value])), GRID);
}

// Waits until a condition in the page holds (asynchronous replies).
export function until(page, fn, ...args) {
  return page.waitForFunction(fn, { timeout: 5000 }, ...args);
}

const INPUT_TYPES = new Set(['button', 'checkbox', 'color', 'date', 'datetime-local', 'email', 'file', 'hidden',
  'image', 'month', 'number', 'password', 'radio', 'range', 'reset', 'search', 'submit', 'tel', 'text', 'time',
  'url', 'week']);

// What the browser's parser made of the page that a valid page would not
// hold: ids given twice, inputs of an unknown type, attribute names that are
// stray punctuation. An empty list for a sound page.
export function markupFaults(page) {
  return page.evaluate((types) => {
    const faults = [];
    const seen = new Map();
    for (const e of document.querySelectorAll('[id]')) seen.set(e.id, (seen.get(e.id) ?? 0) + 1);
    for (const [id, n] of seen) if (n > 1) faults.push(`id ${id} x${n}`);
    for (const i of document.querySelectorAll('input[type]')) {
      if (!types.includes(i.getAttribute('type').toLowerCase())) faults.push(`input type ${i.getAttribute('type')} #${i.id}`);
    }
    for (const e of document.querySelectorAll('*')) {
      for (const a of e.attributes) if (!/^[a-z_:][-a-z0-9_:.]*$/i.test(a.name)) faults.push(`${e.tagName} attribute ${a.name}`);
    }
    return faults;
  }, [...INPUT_TYPES]);
}
