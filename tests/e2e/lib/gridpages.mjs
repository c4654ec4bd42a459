// Helpers of the grid pages' browser tests: a session opened on a page of
// the left menu, full submits, and reads of the grid's cells.
import { submitted } from './harness.mjs';

export { submitted };
export const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
export const GRID = 'QORADVWEBGRID1';
export const ITEMS = { Gridevents: 29, Grid: 31, GridsInGrid: 33, GridSort: 35, GridDirectEdit: 37, GridAsync: 38 };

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

// Opens a demonstration page from the left menu.
export async function openPage(page, name) {
  await submitted(page, () => page.click(`#${MENU}it${ITEMS[name]}`));
}

// Clicks a push button by caption (a full submit).
export async function press(page, caption) {
  await submitted(page, () => page.click(`input[value="${caption}"]`));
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
