// Helpers of the navigation pages' browser tests: a link item that opens a
// new window, and the keyboard's focus (what Tab reaches, and whether it
// shows a focus mark).

// Clicks the link item and returns the address of the window it opened
// (the browser's error page for the outside site names it too; the
// harness sends no request off the machine).
export async function newWindowOf(page, selector, host) {
  const opened = page.browser().waitForTarget((t) => t.url().includes(host), { timeout: 15000 });
  await page.click(selector);
  const target = await opened;
  const other = await target.page();
  const url = target.url();
  if (other) await other.close();
  return url;
}

// The focused element: its id, its tag, its trimmed text (or value) and
// whether it shows a focus mark (an outline or a ring of its own).
export const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  if (!e || e === document.body) return null;
  const s = getComputedStyle(e);
  const mark = (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 1) || s.boxShadow !== 'none';
  return { id: e.id, tag: e.tagName, text: (e.value || e.textContent || '').trim().slice(0, 40), mark };
});

// Presses Tab up to limit times from where the page's focus starts (its
// beginning, on a new document) and returns what each press focused (as
// look describes it), until focus leaves the page or comes round again to
// the first stop (same id, or same name where look gives names).
export async function tabWalk(page, { limit = 150, look = focused } = {}) {
  const seen = [];
  const key = (f) => f.name ?? f.id;
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const f = await look(page);
    if (!f) {
      // Out to the browser's own controls; back into the page, as a person
      // would, or the page's window keeps no focus (Firefox).
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      break;
    }
    if (seen.length && key(f) && key(f) === key(seen[0])) break;
    seen.push(f);
  }
  return seen;
}

// Presses Tab until the focused element is the one with that id, or (with
// byText) the one with that text.
export async function tabTo(page, want, { byText = false, limit = 150 } = {}) {
  for (let i = 0; i < limit; i++) {
    const f = await focused(page);
    if (f && (byText ? f.text === want : f.id === want)) return f;
    await page.keyboard.press('Tab');
  }
  throw new Error(`Tab never reached ${want}`);
}

// The shown tree-node marks of a navigation bar (ids starting with prefix)
// as assistive technology reads them from their attributes: role, name and
// state, with the caption of the item each stands beside.
export const nodeMarks = (page, prefix) => page.$$eval(`[id^="${prefix}"]`, (marks) =>
  marks.filter((m) => m.getClientRects().length > 0).map((m) => ({
    id: m.id, role: m.getAttribute('role'), name: m.getAttribute('aria-label'),
    expanded: m.getAttribute('aria-expanded'), item: m.closest('tr').querySelector('a').textContent.trim(),
  })));

// Whether every mark is a button named after its item and its state.
export const marksNamed = (marks) => marks.every((m) => m.role === 'button' &&
  m.name === `${m.expanded === 'true' ? 'Collapse' : 'Expand'} ${m.item}` && /^(true|false)$/.test(m.expanded));
