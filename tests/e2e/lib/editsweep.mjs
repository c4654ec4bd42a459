// The edit sweep: on an editing page, every enabled control the page offers
// is used once while a row is in edit with a typed marker, then the edit is
// posted, and what was stored is compared with what was there before.
//
//   controlsOf(page)          the page's enabled, visible controls, each with
//                             a key that names it in any session of the page
//   useControl(page, key)     clicks it and waits until what it started is done
//   settle(page)              waits until no request is in flight, the
//                             document is loaded, no callback is pending
//                             and no new document is on the way
//   dbSnapshot(file)          every row of every table, keyed table:rowid
//   dbVerdict(..), gridVerdict(..)  what is wrong with an outcome (a list of
//                             sentences; empty when it follows the rule)
import { execFileSync } from 'node:child_process';

// A control that leaves the page (an outside link, the menu, another form)
// is not part of the page's editing and is left out.
const LEFT_OUT = '#QORSTATICMENU1FRAMELEFTFRAME1, link, script, style';

// Runs in the page: the controls, in document order, keyed by id or by
// tag, text and rank among equals.
function listControls(leftOut) {
  const seen = new Map();
  const out = [];
  const visible = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const textOf = (e) => (e.value && e.tagName === 'INPUT' ? e.value
    : (e.innerText ?? e.textContent) || e.title || e.alt || '').replace(/\s+/g, ' ').trim().slice(0, 40);
  for (const e of document.body.querySelectorAll('*')) {
    if (e.closest(leftOut)) continue;
    const tag = e.tagName;
    const onclick = e.getAttribute('onclick') ?? '';
    const href = tag === 'A' ? e.getAttribute('href') ?? '' : '';
    const isButton = tag === 'BUTTON' || (tag === 'INPUT' && /^(button|submit|image|checkbox|radio)$/.test(e.type));
    // Column headers sort through the grid's own click handler on the table.
    const isHeader = /^G\d+T\d+$/.test(e.id);
    if (!onclick && !href && !isButton && !isHeader) continue;
    // The grid table's handler serves its cells; the cells are listed.
    if (/^gridClick\(/.test(onclick)) continue;
    if (e.disabled || !visible(e)) continue;
    // Links elsewhere leave the page; "#" and script links stay on it.
    if (href && !onclick && !/^(#|javascript:)/i.test(href)) continue;
    const text = textOf(e);
    const base = e.id ? `#${e.id}` : `${tag.toLowerCase()}"${text}"`;
    const n = (seen.get(base) ?? 0) + 1;
    seen.set(base, n);
    out.push({ key: e.id ? base : `${base}@${n}`, text });
  }
  return out;
}

export function controlsOf(page) {
  return page.evaluate(listControls, LEFT_OUT);
}

// Finds a control by its key in the page (null when the page has none).
function findControl(key, leftOut) {
  if (key.startsWith('#')) return document.getElementById(key.slice(1));
  const m = /^(\w+)"(.*)"@(\d+)$/.exec(key);
  if (!m) return null;
  const visible = (e) => e.getClientRects().length > 0;
  const textOf = (e) => (e.value && e.tagName === 'INPUT' ? e.value
    : (e.innerText ?? e.textContent) || e.title || e.alt || '').replace(/\s+/g, ' ').trim().slice(0, 40);
  const same = [...document.body.querySelectorAll(m[1])]
    .filter((e) => !e.id && !e.closest(leftOut) && visible(e) && textOf(e) === m[2]);
  return same[Number(m[3]) - 1] ?? null;
}

// Tracks the page's requests so that a wait can end when none is in flight,
// where the scenario's driver reports them; the page's own signs (its open
// fetches, its leaving) count in any case.
export function trackRequests(page) {
  if (page.inFlight) return;
  page.inFlight = new Set();
  page.on('request', (r) => page.inFlight.add(r));
  for (const ev of ['requestfinished', 'requestfailed']) page.on(ev, (r) => page.inFlight.delete(r));
  page.on('framenavigated', (f) => { if (f === page.mainFrame()) page.inFlight.clear(); });
}

// A page that has its new document on the way (IWLeaving, or a navigation
// begun) is busy until the new one loads; one that stays leaving with
// nothing in flight for this long replaced itself in place (an error page
// written by script) or got a download.
const LEAVING_LIMIT_MS = 10000;

// Waits until what the last action started has finished: no request in
// flight, the document complete, no fetch open, no callback pending and no
// new document on the way, twice in a row (a reply's script may start the
// next request).
export async function settle(page, timeout = 20000) {
  const deadline = Date.now() + timeout;
  let quiet = 0;
  let leavingSince = null;
  let round = 0;
  while (quiet < 2) {
    if (Date.now() > deadline) throw new Error('the page did not settle');
    // One look per round, after a frame from the second on (the browser has
    // had one to start what a handler queued): a look that cannot reach
    // the page (a new document on the way) counts as busy.
    const state = await page.evaluate((wait) => {
      const look = () => ({
        busy: document.readyState !== 'complete' || (window.qorFetches ?? 0) > 0
          || (typeof IWCallbackPending === 'function' && IWCallbackPending()),
        leaving: window.IWLeaving === true || window.qorUnloading === true,
      });
      return wait ? new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(look()), 0))) : look();
    }, round++ > 0).catch(() => null);
    if (!state) {
      quiet = 0;
      await new Promise((r) => setTimeout(r, 20));
      continue;
    }
    const requests = page.inFlight.size > 0;
    leavingSince = state.leaving && !requests ? leavingSince ?? Date.now() : null;
    const leaving = state.leaving && (leavingSince === null || Date.now() - leavingSince < LEAVING_LIMIT_MS);
    if (state.leaving && !leaving && quiet === 0) console.warn(`settle: still leaving after ${LEAVING_LIMIT_MS} ms at ${page.url()}`);
    const idle = !requests && !state.busy && !leaving;
    quiet = idle ? quiet + 1 : 0;
  }
}

// Uses a control as a person's click would: the editor loses focus (its
// change event fires), then the press and the click reach the control.
// False when the page has no such control.
export async function useControl(page, key) {
  const control = await page.evaluateHandle(findControl, key, LEFT_OUT);
  const found = await control.evaluate((e) => {
    if (!e) return false;
    document.activeElement?.blur?.();
    for (const type of ['mousedown', 'mouseup']) {
      e.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, button: 0 }));
    }
    e.click();
    return true;
  });
  await control.dispose().catch(() => {});
  if (!found) return false;
  await settle(page);
  return true;
}

// ---- outcomes ----

export function sqlite(file, sql) {
  return execFileSync('sqlite3', ['-batch', '-readonly', file, sql], { encoding: 'utf8' }).trimEnd();
}

// Every row of every table ("table:rowid" -> values joined by |, then
// "#" and their storage types joined by commas); blobs by their length.
const schemas = new Map();
export function dbSnapshot(file) {
  if (!schemas.has(file)) {
    const tables = sqlite(file, "select name from sqlite_master where type = 'table' and name not like 'sqlite_%'")
      .split('\n').filter(Boolean);
    schemas.set(file, tables.map((table) => {
      const cols = sqlite(file, `select name from pragma_table_info('${table}')`).split('\n');
      const list = cols.map((c) => `case typeof("${c}") when 'blob' then 'blob' || length("${c}") `
        + `when 'text' then replace(replace("${c}", char(13), '\\r'), char(10), '\\n') else "${c}" end`);
      // Each value's storage type last: a value nobody changed keeps it.
      const types = cols.map((c) => `typeof("${c}")`).join(" || ',' || ");
      return `select '${table}:' || rowid, ${list.join(', ')}, '#' || ${types} from "${table}";`;
    }).join('\n'));
  }
  const out = new Map();
  for (const line of sqlite(file, schemas.get(file)).split('\n').filter(Boolean)) {
    const i = line.indexOf('|');
    out.set(line.slice(0, i), line.slice(i + 1));
  }
  return out;
}

// How the control may change records by design: 'cancel' drops the edit
// without a word, 'delete' removes records, 'insert' adds one, 'writes'
// sets cells of rows by page code, 'edits' is part of an editor (a spin
// edit's arrows) and changes a value itself, 'resets' (named by a page)
// clears every typed value and sets others by design.
export function kindOf(key, text) {
  const s = `${key} ${text}`;
  if (/(up|dn)btn/i.test(key)) return 'edits';
  if (/cancel|clear|DBC\d/i.test(s)) return 'cancel';
  if (/set cells|presets/i.test(s)) return 'writes';
  if (/delete|del row|DBD\d/i.test(s)) return 'delete';
  if (/insert|add row|append/i.test(s)) return 'insert';
  return 'other';
}

// The typed column must be the only one changed, holding the marker; every
// other value keeps its storage type too (database rows end with their
// types, "#t1,t2,..").
function onlyTyped(before, after, marker) {
  const split = (row) => {
    const v = row.split('|');
    const types = v.length && v[v.length - 1].startsWith('#') ? v.pop().slice(1).split(',') : null;
    return { v, types };
  };
  const b = split(before);
  const a = split(after);
  if (a.v.length !== b.v.length) return false;
  const diff = a.v.map((v, i) => (v === b.v[i] ? null : i)).filter((i) => i !== null);
  if (diff.length !== 1 || a.v[diff[0]] !== marker) return false;
  return !a.types || a.types.every((t, i) => i === diff[0] || t === b.types[i]);
}

// Problems with a database outcome; outcome = { before, after, editKey,
// marker, kind, told, shown }: told, a message said the typed values were
// not saved; shown, the page showed the marker outside an editor.
export function dbVerdict({ before, after, editKey, marker, kind, told, shown }) {
  const bad = [];
  const holding = [...after].filter(([, v]) => v.split('|').includes(marker)).map(([k]) => k);
  if (holding.some((k) => k !== editKey)) bad.push(`the marker was stored in ${holding.join(', ')}, not in ${editKey}`);
  for (const [k, v] of before) {
    if (k === editKey) continue;
    if (!after.has(k)) {
      if (kind !== 'delete') bad.push(`${k} was deleted`);
    } else if (after.get(k) !== v) {
      bad.push(`${k} changed: ${v} -> ${after.get(k)}`);
    }
  }
  for (const k of after.keys()) {
    if (!before.has(k) && kind !== 'insert' && !holding.includes(k)) bad.push(`${k} was added: ${after.get(k)}`);
  }
  const stored = holding.includes(editKey);
  if (stored) {
    if (kind !== 'edits' && !onlyTyped(before.get(editKey), after.get(editKey), marker)) {
      bad.push(`${editKey} has more changes than the typed value: ${before.get(editKey)} -> ${after.get(editKey)}`);
    }
  } else {
    if (after.has(editKey) && after.get(editKey) !== before.get(editKey)) {
      bad.push(`${editKey} changed without the marker: ${before.get(editKey)} -> ${after.get(editKey)}`);
    }
    if (!after.has(editKey) && kind !== 'delete') bad.push(`${editKey} was deleted`);
    if (!told && kind !== 'cancel') bad.push('the typed value was not saved and no message said so');
    if (shown) bad.push('the page showed the marker as a stored value, yet it was not stored');
  }
  return bad;
}

// Problems with a string grid's outcome: rows before (the edited one at
// index row, the marker typed into column col) and after, as lists of cell
// texts.
export function gridVerdict({ before, after, row, col, marker, kind, told, shown }) {
  const bad = [];
  if (kind === 'writes' || kind === 'edits' || kind === 'resets') {
    // Other rows change by design: the marker is in the edit's cell, or
    // nowhere and the user was told.
    const at = after.flatMap((r, i) => r.map((v, c) => (v === marker ? `${i},${c}` : null))).filter(Boolean);
    const stored = at.length === 1 && at[0] === `${row},${col}`;
    if (at.length && !stored) bad.push(`the marker is at row,column ${at.join(' ')}, the edit began at ${row},${col}`);
    if (!stored && !told && kind !== 'resets') bad.push('the typed value was not saved and no message said so');
    if (!stored && shown) bad.push('the page showed the marker as a stored value, yet it was not stored');
    return bad;
  }
  const join = (r) => r.join('|');
  const left = after.map(join);
  const gone = [];
  for (const r of before.map(join)) {
    const i = left.indexOf(r);
    if (i >= 0) left.splice(i, 1);
    else gone.push(r);
  }
  const edited = join(before[row]);
  const withMarker = left.filter((r) => r.split('|').includes(marker));
  const stored = withMarker.length === 1 && gone.includes(edited) && onlyTyped(edited, withMarker[0], marker);
  if (withMarker.length > 1 || (withMarker.length === 1 && !stored)) {
    bad.push(`the marker is in ${withMarker.join(' / ')}, the edit began on ${edited}`);
  }
  const otherGone = gone.filter((r) => !(r === edited && (stored || kind === 'delete')));
  const added = left.filter((r) => !withMarker.includes(r));
  if (otherGone.length && kind !== 'delete') bad.push(`rows changed or removed: ${otherGone.join(' / ')}`);
  if (added.length && kind !== 'insert') bad.push(`rows changed or added: ${added.join(' / ')}`);
  if (!stored) {
    if (!told && kind !== 'cancel') bad.push('the typed value was not saved and no message said so');
    if (shown) bad.push('the page showed the marker as a stored value, yet it was not stored');
  }
  return bad;
}

// What tells the user that typed values were dropped.
export const NOT_SAVED = /not (been )?(saved|stored|posted|written|kept)|nothing was saved|were discarded/i;

// Whether the page shows the marker as text outside editors (cells,
// labels, lists).
export function showsMarker(page, marker) {
  return page.evaluate((m) => document.body.innerText.includes(m), marker).catch(() => false);
}
