// Helpers of the menus' browser tests: whether a menu or control is shown,
// computed styles, a mark that a submit or reload would take away, and
// leaving the menus so that they close.

// True when the element with that id exists and is visible.
export const visible = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return !!e && getComputedStyle(e).visibility === 'visible';
}, id);

// Waits until the element is shown (or, with shown false, hidden).
export const waitVisible = (page, id, shown = true) => page.waitForFunction((i, s) => {
  const e = document.getElementById(i);
  return !!e && (getComputedStyle(e).visibility === 'visible') === s;
}, {}, id, shown);

export const style = (page, id, prop) =>
  page.evaluate((i, p) => getComputedStyle(document.getElementById(i))[p], id, prop);

export const mark = (page) => page.evaluate(() => { window.qorMark = 1; });
export const marked = (page) => page.evaluate(() => window.qorMark === 1);

// Moves the pointer to (x, y), away from every menu, and waits until all
// menus are closed.
export async function leaveMenus(page, x, y) {
  await page.mouse.move(x, y);
  await page.waitForFunction(() =>
    [...document.querySelectorAll('.myMenu')].every((m) => getComputedStyle(m).visibility === 'hidden'));
}
