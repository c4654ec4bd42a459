// The editing sweep's pages and its run: every control of every editing
// page, used while a row is in edit. The page lists its own enabled
// controls (buttons, links, headers, navigator and pager buttons, row and
// node clicks, other grids' cells); for each, the page opened afresh starts
// an edit on a known row, types a marker, uses the control, then posts if
// it still can. Afterwards the marker is in the record the edit began on,
// or nowhere and a message said so; no other record changed; the page never
// showed the marker as stored when it was not. Databases are read with
// sqlite3, string grids after a reload. Chromium uses every control,
// Firefox every fifth and the last.
//
//   sweepTest(title, names)   one scenario sweeping the pages named
//   SWEEP_PARTS               the pages in two parts of about equal time,
//                             every page in one: each part is a test file of
//                             its own, so that browser groups share the work
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BINARY_DIR, SOURCE_DIR, browserTest, choose, fill, startServer } from './harness.mjs';
import { ITEMS, MENU, scratchDemoFolder } from './gridpages.mjs';
import {
  NOT_SAVED, controlsOf, dbSnapshot, dbVerdict, gridVerdict, kindOf, settle, showsMarker, sqlite, trackRequests,
  useControl,
} from './editsweep.mjs';

const PROTO = path.join(BINARY_DIR, 'grid', 'qor_grid_protoapp');
// Sessions run side by side, each lane with a server and databases of its
// own, so that a lane's snapshot sees only its own session's writes.
// Firefox gives focus to its front window only: one lane there, or a
// window in front would take the editor's focus from another's.
const LANES = { chromium: 3, firefox: 1 };

const click = async (page, selector) => {
  await page.click(selector);
  await settle(page);
};
// Clicks a control only where it is shown and enabled.
const clickIfShown = async (page, selector, ok = () => true) => {
  const there = await page.evaluate((s) => {
    const e = document.querySelector(s);
    return !!e && !e.disabled && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  }, selector);
  if (!there) return false;
  if (!(await ok())) return false;
  await click(page, selector);
  return true;
};
// Types into a cell's editor: the element itself or the field inside it.
const typeInto = async (page, id, text) => {
  const inner = await page.evaluate((i) => !document.getElementById(i)?.matches('input, textarea, select'), id);
  await fill(page, inner ? `#${id} input:not([type=hidden]), #${id} textarea` : `#${id}`, text);
};
// Whether a cell shows an editor.
const editing = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return !!e && [e, ...e.querySelectorAll('input:not([type=hidden]), select, textarea')]
    .some((f) => f.matches('input, select, textarea') && f.getClientRects().length > 0);
}, id);
const navPostable = (page, n = 1) => page.evaluate((i) =>
  /DBNAV_Post\.gif$/.test(document.getElementById(`IWDBNAVIGATOR${i}_Post`)?.getAttribute('src') ?? ''), n);
const cell = (page, id) => page.evaluate((i) => document.getElementById(i)?.innerText.replace(/\u00a0/g, ' ').trim(),
  id);

// The page drawn again as the server has it, to read what was stored. The
// case is over: what the page says from here on answers no step of it. Its
// leave question (its own scenarios ask it) would only hold the reload up,
// and so would an alert of its own as the editor goes (Gridevents refuses
// an empty Last name on leaving the cell, the value Escape gives back): a
// dialog open as the reload begins stops the page for good in Chromium.
async function reloadToRead(page) {
  await page.evaluate(() => {
    window.IWLeaving = true;
    window.alert = () => {};
  }).catch(() => {});
  await page.reload();
  await settle(page);
}

// A string grid's rows on every one of its pages, read after a reload:
// the cells G<g>D<r>C<c> of each page (an open editor reads as such).
async function gridRows(page, { grid = 0, toPage, pages }) {
  await reloadToRead(page);
  const rows = [];
  // Page code may add rows, and with them pages: read as many as it shows.
  const count = Math.max(pages, toPage?.count ? await toPage.count(page) : 0);
  for (let p = 0; p < count; p++) {
    if (toPage) await toPage(page, p);
    rows.push(...await page.evaluate((g) => {
      const out = [];
      for (const e of document.querySelectorAll(`[id^="G${g}D"]`)) {
        const m = new RegExp(`^G${g}D(\\d+)C(\\d+)$`).exec(e.id);
        if (!m) continue;
        const editor = [e, ...e.querySelectorAll('input:not([type=hidden]), select, textarea')]
          .some((f) => f.matches('input, select, textarea') && f.getClientRects().length > 0);
        (out[m[1]] ??= [])[m[2]] = editor ? '(editor)' : e.innerText.replace(/\u00a0/g, ' ').trim();
      }
      return out.filter(Boolean).map((r) => [...r].map((v) => v ?? ''));
    }, grid));
  }
  return rows;
}

// Goes to a grid's page n (1-based) by its page button or by Next and
// Prev, full submit or callback alike.
const toGridPage = (grid) => Object.assign(async (page, p) => {
  const want = p + 1;
  for (let i = 0; i < 12; i++) {
    const step = await page.evaluate((g, w) => {
      const root = document.getElementById(g);
      const m = /(\d+) of (\d+)/.exec(root.innerText);
      if (m && Number(m[1]) === w) return null;
      const hit = (t) => [...root.querySelectorAll('a, span, input[type=button], img')].find((e) =>
        e.getClientRects().length && !e.disabled && (e.value === t || e.title === t || e.textContent.trim() === t));
      // Without an indicator: First, then Next once per page.
      const e = !m ? hit(w === 1 ? 'First' : 'Next')
        : hit(String(w)) ?? (Number(m[1]) < w ? hit('Next') ?? hit('>') : hit('Prev') ?? hit('<') ?? hit('First'));
      if (!e) return null;
      e.click();
      return m ? true : 'once';
    }, grid, want);
    if (!step) return;
    await settle(page);
    if (step === 'once') return;
  }
}, {
  // The number of pages its indicator shows, else 0.
  count: (page) => page.evaluate((g) => {
    const m = /(\d+) of (\d+)/.exec(document.getElementById(g)?.innerText ?? '');
    return m ? Number(m[2]) : 0;
  }, grid),
});

// Goes to a grid's page p (0-based, as the grid counts them) where the grid
// has no pager: by PageUp and PageDown on the grid, as a keyboard user does.
// A page it cannot reach is named, not read as another.
const toGridPageByKeys = (grid) => Object.assign(async (page, p) => {
  for (let i = 0; i < 12; i++) {
    const at = await page.evaluate((g) => window[`${g}Obj`].curpage, grid);
    if (at === p) return;
    await page.bringToFront();
    await page.evaluate((g) => GAFocusGrid(window[`${g}Obj`]), grid);
    await page.keyboard.press(at < p ? 'PageDown' : 'PageUp');
    await settle(page);
  }
  throw new Error(`the keys did not bring ${grid} to its page ${p + 1}`);
}, { count: (page) => page.evaluate((g) => window[`${g}Obj`]?.maxpages ?? 0, grid) });

// The editing pages: how an edit starts on a known row and the marker is
// typed (returning the record's key for a database page), how it is
// posted, and where the outcome is read.
const PAGES = [
  {
    name: 'DB Grid', item: ITEMS.DBGrid, db: 'demos.db',
    async start(page, marker) {
      const no = await page.evaluate(() => document.getElementById('QORDBADVEDIT1').value);
      await click(page, '#IWDBNAVIGATOR1_Edit');
      await typeInto(page, 'G0D0C4', marker);
      return `biolife:${no}`;
    },
    post: (page) => clickIfShown(page, '#IWDBNAVIGATOR1_Post', () => navPostable(page)),
  },
  {
    name: 'Master Detail', item: ITEMS.MasterDetail, db: 'demos.db',
    async start(page, marker, db) {
      const order = await cell(page, 'G1D0C2');
      await click(page, '#G1DBE0');
      await typeInto(page, 'G1D0C4', marker);
      return `orders:${sqlite(db, `select rowid from orders where OrderNo = ${order}`)}`;
    },
    post: (page) => clickIfShown(page, '#G1DBP0'),
  },
  {
    name: 'Grid', item: ITEMS.Grid,
    async start(page, marker) {
      await click(page, 'input[value="Edit"]');
      await typeInto(page, 'G0D0C4', marker);
    },
    post: (page) => clickIfShown(page, 'input[value="Post"]'),
    grid: { row: 0, col: 4, pages: 6, toPage: toGridPage('QORADVWEBGRID1') },
  },
  {
    // The same buttons as Grid's; "Preset" (a cell's client script) puts
    // its own names into the editors, visibly, by design.
    name: 'Gridevents', item: ITEMS.Gridevents, kinds: { Preset: 'resets' },
    async start(page, marker) {
      await click(page, 'input[value="Edit"]');
      await typeInto(page, 'G0D0C4', marker);
    },
    post: (page) => clickIfShown(page, 'input[value="Post"]'),
    grid: { row: 0, col: 4, pages: 3, toPage: toGridPage('QORADVWEBGRID1') },
  },
  {
    name: 'asynchronous navigator', item: 24, db: 'cars.db',
    async start(page, marker, db) {
      const brand = await page.evaluate(() => document.getElementById('QORDBADVEDIT1').value);
      await click(page, '#QORDBASYNCNAVIGATOR1Edit');
      await page.waitForFunction(() => !document.getElementById('QORDBADVEDIT1').disabled);
      await fill(page, '#QORDBADVEDIT1', marker);
      return `CARS:${sqlite(db, `select min(ID) from CARS where Brand = '${brand.replace(/'/g, "''")}'`)}`;
    },
    post: (page) => clickIfShown(page, '#QORDBASYNCNAVIGATOR1Post',
      () => page.evaluate(() => document.getElementById('QORDBASYNCNAVIGATOR1Post').hasAttribute('onclick'))),
  },
  {
    name: 'Row Selection', item: ITEMS.GridRowSelection, db: 'demos.db',
    async start(page, marker, db) {
      await click(page, '#IWDBNAVIGATOR1_Edit');
      await typeInto(page, 'G0D0C2', marker);
      return `employee:${sqlite(db, 'select rowid from employee order by rowid limit 1')}`;
    },
    post: (page) => clickIfShown(page, '#IWDBNAVIGATOR1_Post', () => navPostable(page)),
  },
  {
    name: 'MD Grid', item: ITEMS.MDGrid, db: 'demos.db',
    async start(page, marker, db) {
      // The first customer's orders, opened by its node.
      await click(page, '#G0NOE1');
      const order = await cell(page, 'G1D0C2');
      await click(page, '#G1DBE0');
      await typeInto(page, 'G1D0C4', marker);
      return `orders:${sqlite(db, `select rowid from orders where OrderNo = ${order}`)}`;
    },
    post: (page) => clickIfShown(page, '#G1DBP0'),
  },
  {
    name: 'Grid Sort', item: ITEMS.GridSort,
    async start(page, marker) {
      await click(page, '#G0D3C2');
      await typeInto(page, 'G0D3C2', marker);
    },
    // "Edit" posts while the row is in edit, and starts an edit otherwise.
    post: (page) => clickIfShown(page, 'input[value="Edit"]',
      () => editing(page, 'G0D3C2')),
    grid: { row: 3, col: 2, pages: 1 },
  },
  {
    name: 'Grid Async', item: ITEMS.GridAsync,
    async start(page, marker) {
      await click(page, '#IWBUTTONEDIT');
      await page.waitForFunction(() => document.getElementById('G0AER1C5')?.offsetParent);
      await typeInto(page, 'G0AER1C5', marker);
    },
    post: (page) => clickIfShown(page, '#IWBUTTONPOST'),
    grid: { row: 1, col: 5, pages: 5, toPage: toGridPage('QORADVWEBGRID1') },
  },
  {
    name: 'Direct Edit', item: ITEMS.GridDirectEdit, direct: true,
    async start(page, marker) {
      // A click opens the cell's editor; the typed text goes with the next
      // submit.
      await page.bringToFront();
      await page.click('#G0c2r2');
      await settle(page);
      await page.keyboard.type(marker);
    },
    // The page's submit carries the cell's text to the server.
    post: (page) => clickIfShown(page, 'input[value="Values"]'),
    // Two pages, which only PageUp and PageDown reach.
    grid: { row: 1, col: 1, pages: 2, toPage: toGridPageByKeys('QORADVWEBGRID1') },
  },
  {
    // Its rows edit only by the car's list: the marker is a make the row
    // did not have, which other rows hold too.
    name: 'Grids in Grid', item: ITEMS.GridsInGrid, sharedMarker: 'Ford',
    async start(page, marker) {
      await click(page, 'input[value="Edit"]');
      // A choice made by a person leaves the focus in the list.
      await page.focus('#G0D0C1');
      await choose(page, '#G0D0C1', marker);
    },
    post: (page) => clickIfShown(page, 'input[value="Post"]'),
    grid: { row: 0, col: 1, pages: 3, toPage: toGridPage('QORADVWEBGRID1') },
  },
  {
    // Quantities typed in the browser reach the server with the next
    // submit; "View orders" lists every row's (article = row + 1).
    name: 'Dynamic Grid', item: ITEMS.DynGrid, digits: true, kinds: { 'Preset orders': 'resets' },
    async start(page, marker) {
      await typeInto(page, 'G0D0C3', marker);
    },
    post: (page) => clickIfShown(page, 'input[value="View orders"]'),
    grid: {
      row: 0, col: 1,
      async read(page) {
        await reloadToRead(page);
        await click(page, 'input[value="View orders"]');
        const listed = new Map((await page.evaluate(() => [...document.querySelectorAll('#IWLISTBOX1 option')]
          .map((o) => o.textContent))).map((t) => /^Article (\d+) : (.*)$/.exec(t)?.slice(1)).filter(Boolean));
        const n = Math.max(60, ...[...listed.keys()].map(Number));
        return Array.from({ length: n }, (_, i) => [String(i + 1), listed.get(String(i + 1)) ?? '0']);
      },
    },
  },
  {
    name: 'string grid of the grid test program', proto: true,
    async start(page, marker) {
      await page.click('#G4DBE0');
      await page.waitForFunction(() => document.getElementById('STATUS').textContent === 'row edit');
      await settle(page);
      await typeInto(page, 'G4AER0C0', marker);
    },
    post: (page) => clickIfShown(page, '#G4DBP0'),
    grid: { grid: 4, row: 0, col: 0, pages: 1 },
  },
];

// One lane: servers on its own copy of the program's folder, and one
// window whose session is replaced for each case. A server takes only so
// many sessions from one address: it is started again (on the same
// databases) before it would refuse one.
const SESSIONS_PER_SERVER = 40;
async function openLane(browser, t, n) {
  const folder = scratchDemoFolder(`qor-sweep-${browser.name}-${n}-`);
  const lane = { folder, servers: {}, used: {} };
  const start = async (which) => {
    await lane.servers[which]?.stop();
    lane.servers[which] = await startServer(which === 'proto' ? PROTO : path.join(folder, 'qordemo'));
    lane.used[which] = 0;
  };
  lane.server = async (which) => {
    if (!lane.servers[which] || lane.used[which] >= SESSIONS_PER_SERVER) await start(which);
    lane.used[which]++;
    return lane.servers[which];
  };
  t.after(async () => {
    await Promise.all(Object.values(lane.servers).map((s) => s.stop()));
    fs.rmSync(folder, { recursive: true, force: true });
  });
  lane.browser = browser;
  lane.page = await browser.newPage({ onDialog: (d) => d.accept() });
  trackRequests(lane.page);
  return lane;
}

// A fresh start of the page. A demonstration page opens anew from the
// menu, in the lane's session: a menu click makes a new page and lets the
// old one go, which never writes (what the case before left typed goes
// with the click to the page let go, after that case's outcome was read).
// The test program starts a new session.
async function freshSession(lane, spec) {
  const { page } = lane;
  const which = spec.proto ? 'proto' : 'demo';
  const item = spec.item !== undefined ? `#${MENU}it${spec.item}` : null;
  if (!item || lane.at !== which || !(await page.$(item))) {
    await page.goto((await lane.server(which)).base + '/');
    await settle(page);
    lane.at = which;
  }
  if (item) {
    if (!(await page.$(item))) {
      const said = await page.evaluate(() => document.body.innerText.slice(0, 200));
      throw new Error(`no menu at ${page.url()}: ${said}`);
    }
    await page.click(item);
    await settle(page);
  }
  // What the page let go said belongs to the case before.
  page.dialogs.length = 0;
}

// What the page says besides the cells: dialogs and a message area.
const messages = async (page) => {
  const shown = await page.evaluate(() => document.body.innerText).catch(() => '');
  return [...page.dialogs, ...shown.split('\n').filter((l) => NOT_SAVED.test(l))];
};

async function runCase(lane, spec, control, marker) {
  const { page } = lane;
  const db = spec.db && path.join(lane.folder, spec.db);
  await freshSession(lane, spec);
  const before = db ? dbSnapshot(db) : null;
  const editKey = await spec.start(page, marker, db);
  let shown = false;
  if (!(await useControl(page, control.key))) return [`the control ${control.key} is not on the page in edit`];
  // A marker other rows hold too cannot be looked for on the page.
  const look = async () => !spec.sharedMarker && showsMarker(page, marker);
  shown ||= await look();
  await spec.post(page);
  shown ||= await look();
  const told = (await messages(page)).some((m) => NOT_SAVED.test(m));
  const kind = spec.kinds?.[control.text] ?? kindOf(control.key, control.text);
  if (db) return dbVerdict({ before, after: dbSnapshot(db), editKey, marker, kind, told, shown });
  const after = await readRows(spec, page);
  return gridVerdict({ before: spec.initialRows, after, ...spec.grid, marker, kind, told, shown });
}

// Every key the grid's page script and the scripts of its editors handle
// (EDITOR_SCRIPTS: the key codes and key names their handlers compare), as
// a user presses it in an editor holding a marker; kind as for a control
// (Escape takes the typing back). KEYS_IGNORED: compared codes that name no
// key.
// The grid's script; the edit and spin editors' masks and steps; the date
// editor's calendar; the page script every page runs.
export const EDITOR_SCRIPTS = ['IW_JS_QVOGRID.js', 'IW_JS_QVOAE.js', 'IW_JS_QVOCAL.js', 'IW_JS_IWCORE.js'];
export const GRID_KEYS = [
  { press: ['PageUp'], codes: [33] },
  { press: ['PageDown'], codes: [34] },
  { press: ['Tab'], codes: [9], names: ['Tab'] },
  { press: ['Shift', 'Tab'] },
  { press: ['ArrowDown'], codes: [40], names: ['ArrowDown'] },
  { press: ['ArrowUp'], codes: [38], names: ['ArrowUp'] },
  { press: ['ArrowLeft'], codes: [37] },
  { press: ['ArrowRight'], codes: [39] },
  { press: ['F2'], codes: [113] },
  { press: ['Enter'], codes: [13], names: ['Enter'] },
  { press: ['Escape'], codes: [27], names: ['Escape', 'Esc'], kind: 'cancel' },
  { press: ['Backspace'], codes: [8] },
  { press: ['-'], codes: [45] },
  { press: [' '], names: [' ', 'Spacebar'] },
  // A printable key (the handlers test event.key's length), the decimal
  // point among them.
  { press: ['q'] },
  { press: ['.'] },
];
export const KEYS_IGNORED = [0];

// The key codes and names the grid script's handlers compare.
export function gridScriptKeys(source) {
  const codes = new Set([...source.matchAll(/\bkey\s*[!=]==?\s*(\d+)/g)].map((m) => Number(m[1])));
  const names = new Set([...source.matchAll(/\b(?:e\.|event\.)?key\s*[!=]==?\s*'([^']+)'/g)].map((m) => m[1]));
  return { codes: [...codes].sort((x, y) => x - y), names: [...names].sort() };
}

async function pressKeys(page, keys) {
  for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
}

// One key pressed in the editor that holds the marker: a row editor, or the
// direct-edit grid's cell editor. What the key typed into the editor is
// part of what must be stored.
async function runKeyCase(lane, spec, key, marker) {
  // A Tab past a page's last stop leaves Firefox's focus in the browser's
  // own bar, where the next case's keys and clicks would go: a new window.
  if (!(await lane.page.evaluate(() => document.hasFocus()).catch(() => false))) {
    await lane.page.close();
    lane.page = await lane.browser.newPage({ onDialog: (d) => d.accept() });
    trackRequests(lane.page);
    lane.at = null;
  }
  const { page } = lane;
  const db = spec.db && path.join(lane.folder, spec.db);
  await freshSession(lane, spec);
  const before = db ? dbSnapshot(db) : null;
  const editKey = await spec.start(page, marker, db);
  await page.bringToFront();
  const editor = await page.evaluateHandle(() => document.activeElement);
  const id = await editor.evaluate((e) => e?.id ?? '');
  if (!id) return ['the marker\'s editor has no focus'];
  await pressKeys(page, key.press);
  // The editor itself while it stands; a row editor a reply drew again
  // under its id. A direct editor that moved on is gone: the next cell's
  // editor has the same id. A list stores its choice's text.
  const now = await page.evaluate((e, i, direct) => {
    const at = e.isConnected ? e : direct ? null : document.getElementById(i);
    if (!at || !at.isConnected || window.qorUnloading || typeof at.value !== 'string') return null;
    return at.tagName === 'SELECT' ? at.selectedOptions[0]?.text ?? '' : at.value;
  }, editor, id, !!spec.direct).catch(() => null);
  await editor.dispose().catch(() => {});
  // Escape takes the typing back: the marker is what was typed. Otherwise
  // the editor's text after the key, written as the readers write it
  // (database text with its line breaks escaped, grid cells trimmed).
  const typed = key.kind === 'cancel' || now === null ? marker
    : db ? now.replace(/\r/g, '\\r').replace(/\n/g, '\\n') : now.trim();
  await settle(page);
  // A marker other rows hold too cannot be looked for on the page.
  const look = async () => !spec.sharedMarker &&
    showsMarker(page, key.kind === 'cancel' || now === null ? marker : now.trim());
  let shown = await look();
  if (key.kind === 'cancel') {
    // Taken back: stored nowhere (nothing to post); a shared marker only
    // not in the edit's cell.
    const rows = db ? null : await readRows(spec, page);
    const stored = spec.sharedMarker ? rows[spec.grid.row]?.[spec.grid.col] === marker
      : (db ? [...dbSnapshot(db).values()].join('\n') : rows.map((r) => r.join('|')).join('\n'))
        .split(/[|\n]/).includes(marker);
    return stored ? [`the marker taken back by ${key.press} was stored`] : [];
  }
  await spec.post(page);
  shown ||= await look();
  const told = (await messages(page)).some((m) => NOT_SAVED.test(m));
  let kind = key.kind ?? 'other';
  if (db) return dbVerdict({ before, after: dbSnapshot(db), editKey, marker: typed, kind, told, shown });
  // A key that put the cell's own value back (PageUp on a list, to its
  // first choice) leaves nothing to store: every row stays as it was.
  if (spec.initialRows[spec.grid.row]?.[spec.grid.col] === typed) kind = 'cancel';
  const after = await readRows(spec, page);
  return gridVerdict({ before: spec.initialRows, after, ...spec.grid, marker: typed, kind, told, shown });
}

// Whether the page in edit shows a grid of more than one page.
const pagedGrid = (page) => page.evaluate(() => [...document.querySelectorAll('input[id$="_INPUT"]')]
  .some((i) => (window[i.id.slice(0, -6) + 'Obj']?.maxpages ?? 0) > 1));

// Every grid key in the marker's editor on every paged grid page named (a
// row editor, or the direct-edit grid's cell editor): the marker, as the
// key left it, is stored in its row, or a message said it was not. Chromium
// runs every key on every page; Firefox each key on a third of the pages.
export function keySweepTest(title, names) {
  browserTest(title, async (t, browser) => {
    const lanes = await Promise.all([...Array(LANES[browser.name])].map((_, n) => openLane(browser, t, n)));
    let serial = 0;
    await t.test('the key table holds every key the grid\'s and its editors\' scripts handle', () => {
      const handled = gridScriptKeys(EDITOR_SCRIPTS
        .map((f) => fs.readFileSync(path.join(SOURCE_DIR, 'resources/js', f), 'utf8')).join('\n'));
      const codes = [...new Set([...KEYS_IGNORED, ...GRID_KEYS.flatMap((k) => k.codes ?? [])])].sort((x, y) => x - y);
      const named = [...new Set(GRID_KEYS.flatMap((k) => k.names ?? []))].sort();
      assert.deepEqual(handled, { codes, names: named });
    });
    // The test program's string grid shows one page (and this sweep runs
    // the demonstration program alone).
    const specs = PAGES.filter((s) => names.includes(s.name) && (!only || only.includes(s.name)) && !s.proto);
    for (const [p, spec] of specs.entries()) {
      let paged = false;
      await t.test(`${spec.name}: keys: the grid in edit`, async () => {
        const lane = lanes[0];
        await freshSession(lane, spec);
        if (spec.grid) spec.initialRows ??= await readRows(spec, lane.page);
        await freshSession(lane, spec);
        await spec.start(lane.page, probeMarker(spec), spec.db && path.join(lane.folder, spec.db));
        paged = await pagedGrid(lane.page);
      });
      if (!paged) continue;
      const keys = GRID_KEYS.filter((_, k) => browser.name === 'chromium' || (p + k) % 3 === 0);
      await t.test(`${spec.name}: every grid key in the marker's editor keeps the typed value or says so`, async () => {
        const failures = [];
        const todo = [...keys];
        await Promise.all(lanes.map(async (lane) => {
          for (let key = todo.shift(); key; key = todo.shift()) {
            ++serial;
            const marker = spec.sharedMarker ?? (spec.digits ? String(500 + serial) : `zk${browser.name[0]}${serial}x`);
            let bad;
            try {
              bad = await runKeyCase(lane, spec, key, marker);
            } catch (e) {
              bad = [`failed: ${e.message.split('\n')[0]}`];
            }
            if (bad.length) failures.push(`${spec.name} | ${key.press.join('+')} | ${bad.join('; ')}`);
          }
        }));
        if (failuresFile) fs.appendFileSync(failuresFile, failures.map((f) => `[${browser.name}] ${f}\n`).join(''));
        assert.deepEqual(failures, []);
      });
    }
  });
}

// The cases a browser runs: Chromium every control, Firefox a fixed sample
// (every fifth and the last).
const sample = (list, name) => (name === 'chromium' ? list
  : list.filter((_, i) => i % 5 === 0 || i === list.length - 1));
// Controls per step: a step must end within the harness's limit on a
// loaded machine.
const CHUNK = 24;

// QOR_SWEEP_PAGES=name,name limits a run to those pages while hunting;
// QOR_SWEEP_FAILURES=file collects the failing cases of the run there
// (appended).
const only = process.env.QOR_SWEEP_PAGES?.split(',');
const failuresFile = process.env.QOR_SWEEP_FAILURES;

// A marker a page's editor takes, for a look at the page in edit.
const probeMarker = (spec) => spec.sharedMarker ?? (spec.digits ? '499' : 'probe');

const readRows = (spec, page) => (spec.grid.read ?? ((p) => gridRows(p, spec.grid)))(page);

// The data-bound pages and two string grids, then the other string grids
// (the grid pages' own sweeps take longest).
const FIRST = ['DB Grid', 'Master Detail', 'asynchronous navigator', 'Row Selection', 'MD Grid', 'Direct Edit',
  'Dynamic Grid'];
export const SWEEP_PARTS = {
  first: FIRST,
  rest: PAGES.map((s) => s.name).filter((n) => !FIRST.includes(n)),
};

export function sweepTest(title, names) {
  const unknown = names.filter((n) => !PAGES.some((s) => s.name === n));
  if (unknown.length) throw new Error(`no sweep page named ${unknown.join(', ')}`);
  sweep(title, names);
}

const sweep = (title, names) => browserTest(title, async (t, browser) => {
  const lanes = await Promise.all([...Array(LANES[browser.name])].map((_, n) => openLane(browser, t, n)));
  let serial = 0;
  for (const spec of PAGES.filter((s) => names.includes(s.name) && (!only || only.includes(s.name)))) {
    let controls = [];
    await t.test(`${spec.name}: the page lists its controls in edit`, async () => {
      const lane = lanes[0];
      await freshSession(lane, spec);
      if (spec.grid) spec.initialRows ??= await readRows(spec, lane.page);
      await freshSession(lane, spec);
      await spec.start(lane.page, probeMarker(spec), spec.db && path.join(lane.folder, spec.db));
      controls = sample(await controlsOf(lane.page), browser.name);
      assert.ok(controls.length > 0, 'the page lists no controls');
    });
    for (let from = 0; from < controls.length; from += CHUNK) {
      const part = controls.slice(from, from + CHUNK);
      await t.test(`${spec.name}: controls ${from + 1} to ${from + part.length} of ${controls.length}`, async () => {
        const failures = [];
        await Promise.all(lanes.map(async (lane) => {
          for (let c = part.shift(); c; c = part.shift()) {
            ++serial;
            const marker = spec.sharedMarker ?? (spec.digits ? String(500 + serial) : `zq${browser.name[0]}${serial}x`);
            let bad;
            try {
              bad = await runCase(lane, spec, c, marker);
            } catch (e) {
              bad = [`failed: ${e.message.split('\n')[0]}`];
            }
            if (bad.length) failures.push(`${spec.name} | ${c.key} (${c.text}) | ${bad.join('; ')}`);
          }
        }));
        if (failuresFile) fs.appendFileSync(failuresFile, failures.map((f) => `[${browser.name}] ${f}\n`).join(''));
        assert.deepEqual(failures, []);
      });
    }
  }
});
