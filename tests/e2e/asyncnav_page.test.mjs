// The asynchronous navigator page on a fresh cars database (the program runs
// from a scratch copy of its folder and builds it on start): the navigator
// moves through CARS by callbacks and the edits, the spin edit and the date
// picker follow; Edit and Post write the SQLite file, Insert adds a row,
// Cancel keeps the row; the buttons' enabled states follow the data set;
// the option combos change the navigator; the custom buttons report their
// indexes; a forged Delete for a hidden button changes nothing; an
// impossible date is refused under the field's label and nothing of its
// Post is written, the next Post saving what the page shows; a post over
// another session's change or deletion ends the edit and shows what is
// stored. Every
// callback reply goes through the browser's XML parser. A reply held back
// while the user types keeps every key, here and on every other page with
// callbacks and text fields.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { BINARY_DIR, SOURCE_DIR, browserTest, choose, dialogsShown, fill, pause, startServer, submitted, value }
  from './lib/harness.mjs';
import { cellText } from './lib/gridpages.mjs';

const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
const NAV = 'QORDBASYNCNAVIGATOR1';
const BRAND = '#QORDBADVEDIT1';
const TYPE = '#QORDBADVEDIT2';
const KW = '#QORDBADVSPINEDIT1ED';
const KW_HIDDEN = '#QORDBADVSPINEDIT1_INPUT';
const DATE = '#QORDBDATEPICKER1calvalue';

function scratchDemoFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qor-asyncnav-'));
  const src = path.join(BINARY_DIR, 'demo');
  fs.copyFileSync(path.join(src, 'qordemo'), path.join(dir, 'qordemo'));
  fs.chmodSync(path.join(dir, 'qordemo'), 0o755);
  fs.cpSync(path.join(src, 'Files'), path.join(dir, 'Files'), { recursive: true });
  return dir;
}

const sqlite = (file, sql) =>
  execFileSync('sqlite3', ['-batch', '-readonly', file, sql], { encoding: 'utf8' }).trimEnd();

// Every callback reply is kept in the page, for the XML parser.
async function keepReplies(page) {
  await page.evaluate(() => {
    if (window.qorReplies) return;
    window.qorReplies = [];
    const original = window.fetch;
    window.fetch = async (...args) => {
      const r = await original(...args);
      if (String(args[0]).includes('callback')) window.qorReplies.push(await r.clone().text());
      return r;
    };
  });
}

// The replies so far, each parsed by the browser's XML parser: the names of
// their root elements, or "parsererror".
async function parsedReplies(page) {
  return page.evaluate(() => window.qorReplies.map((t) => {
    const doc = new DOMParser().parseFromString(t, 'text/xml');
    return doc.getElementsByTagName('parsererror').length ? 'parsererror' : doc.documentElement.nodeName;
  }));
}

// The picker shows day, month and year without leading zeros; the shell
// gives "dd/mm/yyyy".
const sameDay = (shown, stored) => shown.split('/').map(Number).join('/') === stored.split('/').map(Number).join('/');

const settled = (page) => page.waitForFunction(() => !IWCallbackPending());

// Replies of callbacks wait in the page while window.qorHold is set, until
// window.qorRelease(); the body of every callback sent is kept.
const holdReplies = (page) => page.evaluate(() => {
  if (window.qorBodies) return;
  window.qorBodies = [];
  const send = window.fetch;
  window.fetch = function (...args) {
    const sent = send.apply(this, args);
    if (!String(args[0]).includes('callback')) return sent;
    window.qorBodies.push(new URLSearchParams(String(args[1]?.body ?? '')));
    if (!window.qorHold) return sent;
    return sent.then((r) => new Promise((done) => { window.qorRelease = () => done(r); }));
  };
});

// Presses and clicks a control, as the mouse does, leaving the focus where it is.
const use = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  for (const type of ['mousedown', 'mouseup']) e.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true }));
  e.click();
}, id);

// Demonstration pages with callbacks and text fields, beside the navigator's
// (the scenario of its own below): a field typed into, and a control whose
// event is a callback that leaves the field in use; the keys typed before,
// while and after the reply is held (a numeric edit takes digits only).
const HELD_REPLY_PAGES = [
  { form: 'TformEdits', menu: 'Demo Edits', field: '#QORADVEDIT1', trigger: 'QORADVSPINEDIT1upbtnNS',
    keys: ['12', '34', '56'] },
  { form: 'TformAdvTreeView', menu: 'Demo AdvTreeView', field: '#IWEDIT1', trigger: 'IWBUTTON1',
    keys: ['AB', 'CD', 'EF'] },
  { form: 'TformAdvMessageDialog', menu: 'Demo AdvMessageDialog', field: '#IWEDIT1', trigger: 'CBDETAILTEXT_CHECK',
    keys: ['AB', 'CD', 'EF'] },
  // A row editor of the asynchronous grid: a Post refused for its country
  // leaves the row in edit; the next Post stores the name typed.
  { form: 'TformGridAsync', menu: 'Grid Async', field: '#G0AER0C5', trigger: 'G0DBP0', keys: ['AB', 'CD', 'EF'],
    setup: async (p) => {
      await use(p, 'IWBUTTONPRESETS');
      await p.waitForFunction(() => document.getElementById('G0D0C5')?.innerText.trim() === 'Oliver');
      await settled(p);
      await use(p, 'G0DBE0');
      await p.waitForFunction(() => document.getElementById('G0AER0C5')?.offsetParent && !IWCallbackPending());
      await choose(p, '#G0AER0C2', 'Invalid');
    },
    stored: async (p, typed) => {
      await choose(p, '#G0AER0C2', 'France');
      await use(p, 'G0DBP0');
      await p.waitForFunction(() => !document.getElementById('G0AER0C5')?.offsetParent && !IWCallbackPending());
      assert.equal(await cellText(p, 0, 5), typed);
    } },
];
// Pages with callbacks left out of the table, and why.
const NO_TEXT_FIELD = 'no text field';
const HELD_REPLY_OTHERS = {
  TformAsyncNav: 'its own scenario below, which also posts',
  TformAdvSmooth: NO_TEXT_FIELD,
  TformScroll1: NO_TEXT_FIELD,
  TformScroll2: NO_TEXT_FIELD,
  TformMasterDetail: 'its callbacks (a row or page move of the master) end the detail grid\'s edit and say so',
};
// The menu's label of each page left out for having no text field.
const NO_TEXT_FIELD_MENU = {
  TformAdvSmooth: 'Demo Smooth Controls', TformScroll1: 'Demo ContinuousScroll 1', TformScroll2: 'Demo ContinuousScroll 2',
};
// The demonstration's pages that raise callbacks, read from their sources.
function pagesWithCallbacks() {
  const dir = path.join(SOURCE_DIR, 'demo');
  const out = [];
  for (const name of fs.readdirSync(dir).filter((n) => n.endsWith('.cpp'))) {
    const src = fs.readFileSync(path.join(dir, name), 'utf8');
    const form = /RegisterDemoPage\("(\w+)"/.exec(src);
    if (form && /->OnAsync\w+ =|\.OnAsync\w+ =|SetAsync\w*\(true\)/.test(src)) out.push(form[1]);
  }
  return out.sort();
}

// The navigator's button of an action: its picture and whether it reacts.
const button = (page, action) => page.evaluate((id) => {
  const e = document.getElementById(id);
  if (!e) return null;
  const img = e.tagName === 'IMG' ? e : e.querySelector('img');
  return { tag: e.tagName, src: img ? img.getAttribute('src') : '', clickable: e.hasAttribute('onclick'),
           title: e.getAttribute('title') };
}, NAV + action);

async function click(page, action) {
  await page.waitForFunction((id) => {
    const e = document.getElementById(id);
    return e && e.hasAttribute('onclick') && e.getBoundingClientRect().width > 0;
  }, {}, NAV + action);
  await page.click(`#${NAV}${action}`);
}

// Clicks a button and waits until the edits show the wanted brand and the
// callback is done.
async function move(page, action, brand) {
  await click(page, action);
  await page.waitForFunction((s, b) => !IWCallbackPending() && document.querySelector(s).value === b, {}, BRAND,
    brand);
}

browserTest('asynchronous navigator page', async (t, browser) => {
  const folder = scratchDemoFolder();
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const server = await startServer(path.join(folder, 'qordemo'));
  t.after(() => server.stop());
  const db = path.join(folder, 'cars.db');
  const count = () => Number(sqlite(db, 'SELECT COUNT(*) FROM CARS'));
  const rows = () => sqlite(db, "SELECT ID, Brand, ifnull(Type, ''), ifnull(KW, ''), "
    + "ifnull(strftime('%d/%m/%Y', MyDate), '') FROM CARS ORDER BY ID").split('\n').map((l) => l.split('|'));

  const page = await browser.newPage({ onDialog: (d) => d.accept() });
  await page.goto(server.base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');

  await t.test('the page opens from the left menu with the first car', async () => {
    await submitted(page, () => page.click(`#${MENU}it24`));
    await keepReplies(page);
    const first = rows()[0];
    assert.equal(await value(page, BRAND), first[1]);
    assert.equal(await value(page, TYPE), first[2]);
    assert.equal(await value(page, KW), first[3]);
    assert.ok(sameDay(await value(page, DATE), first[4]), await value(page, DATE));
    // Custom images, bare images, as the page starts.
    for (const [action, src, clickable] of [['First', '/files/firstd.png', false], ['Prior', '/files/priord.png', false],
      ['Next', '/files/next.png', true], ['Last', '/files/last.png', true], ['Edit', '/files/edit.png', true],
      ['Insert', '/files/insert.png', true], ['Delete', '/files/delete.png', true],
      ['Post', '/files/postd.png', false], ['Cancel', '/files/canceld.png', false],
      ['Refresh', '/files/refresh.png', true], ['Custom0', '/files/search.png', true],
      ['Custom1', '/files/help.png', true]]) {
      assert.deepEqual(await button(page, action), { tag: 'IMG', src, clickable, title: action.startsWith('Custom') ? '' : action },
        action);
    }
    // The pictures are served and are PNG files.
    const kinds = await page.evaluate(async () => Promise.all(['/files/next.png', '/files/nextd.png', '/files/help.png']
      .map(async (u) => { const r = await fetch(u); return `${r.status} ${r.headers.get('content-type')}`; })));
    assert.deepEqual(kinds, ['200 image/png', '200 image/png', '200 image/png']);
  });

  await t.test('Next, Prior, First and Last move through the cars', async () => {
    const all = rows();
    await move(page, 'Next', all[1][1]);
    assert.equal(await value(page, TYPE), all[1][2]);
    assert.equal(await value(page, KW), all[1][3]);
    assert.equal(await value(page, KW_HIDDEN), all[1][3]);
    assert.ok(sameDay(await value(page, DATE), all[1][4]));
    assert.equal((await button(page, 'Prior')).clickable, true);
    await move(page, 'Last', all.at(-1)[1]);
    assert.equal((await button(page, 'Next')).src, '/files/nextd.png');
    assert.equal((await button(page, 'Last')).clickable, false);
    await move(page, 'Prior', all.at(-2)[1]);
    assert.equal(await value(page, TYPE), all.at(-2)[2]);
    await move(page, 'First', all[0][1]);
    assert.equal((await button(page, 'First')).clickable, false);
  });

  await t.test('Edit, change and Post write the SQLite file', async () => {
    const all = rows();
    await move(page, 'Next', all[1][1]);
    await click(page, 'Edit');
    await page.waitForFunction((s) => !IWCallbackPending() && !document.querySelector(s).disabled, {}, BRAND);
    for (const [action, clickable] of [['Edit', false], ['Insert', false], ['Delete', false], ['Refresh', false],
      ['Post', true], ['Cancel', true], ['Next', true]]) {
      assert.equal((await button(page, action)).clickable, clickable, action);
    }
    await fill(page, BRAND, 'Zephyr <b>"e2e"</b>');
    await fill(page, TYPE, "Type 'two'");
    await click(page, 'Post');
    await page.waitForFunction(() => !IWCallbackPending());
    await page.waitForFunction((id) => document.getElementById(id).hasAttribute('onclick'), {}, NAV + 'Edit');
    const after = rows()[1];
    assert.deepEqual(after, [all[1][0], 'Zephyr <b>"e2e"</b>', "Type 'two'", all[1][3], all[1][4]]);
    assert.equal(await value(page, BRAND), 'Zephyr <b>"e2e"</b>');
    assert.equal(await page.evaluate((s) => document.querySelector(s).disabled, BRAND), true);
  });

  await t.test('Cancel leaves the row as it was', async () => {
    const before = rows();
    await click(page, 'Edit');
    await page.waitForFunction((s) => !IWCallbackPending() && !document.querySelector(s).disabled, {}, BRAND);
    await fill(page, BRAND, 'Not kept');
    await fill(page, KW, '999');
    await click(page, 'Cancel');
    await page.waitForFunction((s, b) => !IWCallbackPending() && document.querySelector(s).value === b, {}, BRAND,
      before[1][1]);
    assert.deepEqual(rows(), before);
    assert.equal(await value(page, KW), before[1][3]);
  });

  await t.test('an impossible date is refused under the label "Date": nothing is posted, the date shows the stored one, the next Post goes through', async () => {
    const before = rows();
    const brand = await value(page, BRAND), type = await value(page, TYPE);
    const row = before.find((r) => r[1] === brand && r[2] === type);
    assert.ok(row, `${brand} ${type}`);
    await click(page, 'Edit');
    await page.waitForFunction((s) => !IWCallbackPending() && !document.querySelector(s).disabled, {}, BRAND);
    page.dialogs.length = 0;
    // Another change beside the date, typed as a user types.
    for (const [field, typed] of [[TYPE, 'Refused beside'], [DATE, '31/02/2019']]) {
      await page.click(field);
      await page.keyboard.down('Control');
      await page.keyboard.press('a');
      await page.keyboard.up('Control');
      await page.keyboard.type(typed);
    }
    await page.keyboard.press('Tab');
    await click(page, 'Post');
    await settled(page);
    for (let i = 0; i < 100 && !page.dialogs.some((d) => d.includes('valid date')); i++) await pause(50);
    assert.deepEqual(page.dialogs.filter((d) => !d.startsWith('Are you sure')),
      ["Date: '31/02/2019' is not a valid date"]);
    // Nothing was posted: not the date, not the other change.
    assert.deepEqual(rows(), before);
    // The picker shows its last accepted date; the record is still in edit
    // with the other change.
    assert.ok(sameDay(await value(page, DATE), row[4]), `${await value(page, DATE)} / ${row[4]}`);
    assert.equal(await value(page, TYPE), 'Refused beside');
    assert.equal((await button(page, 'Post')).clickable, true);
    // The next Post saves what the page shows.
    const shown = [await value(page, BRAND), await value(page, TYPE), await value(page, KW), await value(page, DATE)];
    await click(page, 'Post');
    await page.waitForFunction((id) => !IWCallbackPending() && document.getElementById(id).hasAttribute('onclick'),
      {}, NAV + 'Edit');
    const saved = rows().find((r) => r[0] === row[0]);
    assert.deepEqual(saved.slice(1, 4), shown.slice(0, 3));
    assert.ok(sameDay(shown[3], saved[4]));
    assert.deepEqual(page.dialogs.filter((d) => !d.startsWith('Are you sure')),
      ["Date: '31/02/2019' is not a valid date"]);
  });

  await t.test('Insert adds a row to CARS', async () => {
    const before = count();
    await click(page, 'Insert');
    await settled(page);
    await page.waitForFunction((s) => !IWCallbackPending() && document.querySelector(s).value === '', {}, BRAND);
    assert.equal(count(), before + 1);
    assert.equal(sqlite(db, 'SELECT Brand FROM CARS ORDER BY ID DESC LIMIT 1'), '');
    // The grid opened the new row for editing; Cancel ends it and the row stays.
    if ((await button(page, 'Cancel')).clickable) {
      await click(page, 'Cancel');
      await settled(page);
    }
    await page.waitForFunction((id) => document.getElementById(id).hasAttribute('onclick'), {}, NAV + 'Insert');
    assert.equal(count(), before + 1);
  });

  await t.test('the option combos change the navigator', async () => {
    await choose(page, '#CBDISPLAY', 'Selected buttons');
    await page.waitForFunction((id) => !IWCallbackPending() && !document.getElementById(id), {}, NAV + 'Insert');
    for (const action of ['Insert', 'Delete', 'Edit', 'Post', 'Cancel']) assert.equal(await button(page, action), null);
    for (const action of ['First', 'Prior', 'Next', 'Last', 'Refresh']) assert.notEqual(await button(page, action), null);

    // A forged Delete for the hidden button changes nothing.
    const before = count();
    const reply = await page.evaluate(async (n) => {
      // In the page's state: refused for the button alone.
      const state = 'IW_PageState=' + encodeURIComponent(document.getElementById('IW_PageState').value) + '&';
      const r = await fetch(IWSessionURL + 'callback?callback=' + n + '.DoOnAsyncDelete', {
        method: 'POST', body: state + n + '=Delete', headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
      return r.text();
    }, NAV);
    assert.equal(count(), before);
    assert.equal(await page.evaluate((t) => new DOMParser().parseFromString(t, 'text/xml').documentElement.nodeName,
      reply), 'response');

    await choose(page, '#CBDISPLAY', 'All buttons');
    await page.waitForFunction((id) => !IWCallbackPending() && document.getElementById(id), {}, NAV + 'Insert');

    await choose(page, '#CBBUTTONTYPE', 'Button');
    await page.waitForFunction((id) => !IWCallbackPending() && document.getElementById(id)?.tagName === 'BUTTON', {},
      NAV + 'Next');
    assert.equal((await button(page, 'Next')).src, '/files/next.png');

    await choose(page, '#CBHINTS', 'Hidden');
    await page.waitForFunction((id) => !IWCallbackPending() && !document.getElementById(id).hasAttribute('title'), {},
      NAV + 'Next');
    await choose(page, '#CBHINTS', 'Visible');
    await page.waitForFunction((id) => !IWCallbackPending() && document.getElementById(id).title === 'Next', {},
      NAV + 'Next');

    await choose(page, '#CBORIENTATION', 'Vertical');
    await page.waitForFunction((n) => {
      const a = document.getElementById(n + 'First'), b = document.getElementById(n + 'Prior');
      return !IWCallbackPending() && b.getBoundingClientRect().top >= a.getBoundingClientRect().bottom - 1;
    }, {}, NAV);
    // Stacked, every button is where it is drawn: the point at its middle
    // is the button's, in either button type, and a click on Edit edits.
    for (const type of ['Image', 'Button']) {
      await choose(page, '#CBBUTTONTYPE', type);
      await settled(page);
      const covered = await page.evaluate((n) => [...document.getElementById(n + 'NAV').children].filter((b) => {
        if (!b.id) return false;
        b.scrollIntoView({ block: 'center' });
        const r = b.getBoundingClientRect();
        const at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return !(at && (at === b || b.contains(at)));
      }).map((b) => b.id), NAV);
      assert.deepEqual(covered, [], type);
    }
    const typeBefore = await value(page, TYPE);
    await click(page, 'Edit');
    await page.waitForFunction((s) => !IWCallbackPending() && !document.querySelector(s).disabled, {}, BRAND);
    await click(page, 'Cancel');
    await page.waitForFunction((s) => !IWCallbackPending() && document.querySelector(s).disabled, {}, BRAND);
    assert.equal(await value(page, TYPE), typeBefore);
    await choose(page, '#CBORIENTATION', 'Horizontal');
    await page.waitForFunction((n) => {
      const a = document.getElementById(n + 'First'), b = document.getElementById(n + 'Prior');
      return !IWCallbackPending() && b.getBoundingClientRect().top === a.getBoundingClientRect().top;
    }, {}, NAV);

    // The images combo submits the page: the built-in pictures.
    const replies = await parsedReplies(page);
    assert.ok(replies.length >= 10);
    assert.deepEqual(replies.filter((r) => r !== 'response'), []);
    await submitted(page, () => choose(page, '#CBIMAGES', 'Custom'));
    await submitted(page, () => choose(page, '#CBIMAGES', 'Default'));
    await keepReplies(page);
    assert.equal((await button(page, 'Next')).src, '/gfx/DBNAV_Next.gif');
    assert.match((await button(page, 'First')).src, /^\/gfx\/DBNAV_First(Disabled)?\.gif$/);
    assert.equal((await button(page, 'Next')).tag, 'BUTTON');
  });

  await t.test('the custom buttons report their indexes', async () => {
    page.dialogs.length = 0;
    await click(page, 'Custom0');
    await page.waitForFunction(() => !IWCallbackPending());
    await click(page, 'Custom1');
    await page.waitForFunction(() => !IWCallbackPending());
    assert.deepEqual(page.dialogs, ['Custom button clicked: 0', 'Custom button clicked: 1']);
    await move(page, 'Next', rows()[1][1]);
    assert.deepEqual((await parsedReplies(page)).filter((r) => r !== 'response'), []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a post over another session\'s change saves nothing and shows the stored record; a stale post changes nothing', async () => {
    const open = async () => {
      const p = await browser.newPage({ onDialog: (d) => d.accept() });
      await p.goto(server.base + '/');
      await submitted(p, () => p.click(`#${MENU}it24`));
      return p;
    };
    const editing = (p) => p.waitForFunction((s) => !IWCallbackPending() && !document.querySelector(s).disabled, {},
      TYPE);
    const [a, b] = [await open(), await open()];
    const first = rows()[0];
    await b.bringToFront();
    await click(b, 'Edit');
    await editing(b);
    await a.bringToFront();
    await click(a, 'Edit');
    await editing(a);
    await fill(a, TYPE, 'Vento A');
    await click(a, 'Post');
    await a.waitForFunction((id) => !IWCallbackPending() && document.getElementById(id).hasAttribute('onclick'), {},
      NAV + 'Edit');
    assert.equal(rows()[0][2], 'Vento A');
    // b typed over what it was shown: Type, KW and the date.
    await fill(b, TYPE, 'Vento B');
    await fill(b, KW, '77');
    await b.click(DATE);
    await b.keyboard.down('Control');
    await b.keyboard.press('a');
    await b.keyboard.up('Control');
    await b.keyboard.type('01/01/2001');
    await b.keyboard.press('Tab');
    await click(b, 'Post');
    await dialogsShown(b, 2);
    assert.deepEqual(b.dialogs, ['Are you sure you want to update this record?',
      'The record was changed by someone else since it was shown: Type is now Vento A. ' +
      'Nothing was saved; the record shows its current values.']);
    assert.deepEqual(rows()[0], [first[0], first[1], 'Vento A', first[3], first[4]]);
    // The same reply ended b's edit and shows the stored record everywhere.
    await settled(b);
    assert.equal(await value(b, TYPE), 'Vento A');
    assert.equal(await b.evaluate((s) => document.querySelector(s).disabled, TYPE), true);
    assert.equal(await value(b, KW), first[3]);
    assert.equal(await value(b, KW_HIDDEN), first[3]);
    assert.ok(sameDay(await value(b, DATE), first[4]), await value(b, DATE));
    assert.equal(await cellText(b, 0, 2), 'Vento A');
    assert.equal((await button(b, 'Post')).clickable, false);
    assert.equal((await button(b, 'Edit')).clickable, true);
    // A request that still carries b's old values (one raised before the
    // reply came) writes none of them.
    await b.evaluate(async (n, type, kw) => {
      const data = new URLSearchParams(new FormData(getSubmitForm()));
      data.set(document.querySelector(type).name, 'Vento B');
      data.set(document.querySelector(kw).name, '77');
      await fetch(IWSessionURL + 'callback?callback=' + n + '.DoOnAsyncNext', { method: 'POST', body: data.toString(),
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
    }, NAV, TYPE, KW_HIDDEN);
    assert.deepEqual(rows()[0], [first[0], first[1], 'Vento A', first[3], first[4]]);
    // Typed again over what b now sees, it is saved.
    await submitted(b, () => b.reload());
    await move(b, 'First', first[1]);
    await click(b, 'Edit');
    await editing(b);
    assert.equal(await value(b, TYPE), 'Vento A');
    await fill(b, TYPE, 'Vento B');
    await click(b, 'Post');
    await b.waitForFunction((id) => !IWCallbackPending() && document.getElementById(id).hasAttribute('onclick'), {},
      NAV + 'Edit');
    assert.deepEqual(rows()[0], [first[0], first[1], 'Vento B', first[3], first[4]]);
    assert.deepEqual(a.dialogs, ['Are you sure you want to update this record?']);

    // b edits and types while a deletes the record: b's post writes
    // nothing, b leaves edit, and its page shows the nearest record left.
    const total = count();
    const second = rows()[1];
    await click(b, 'Edit');
    await editing(b);
    await fill(b, TYPE, 'Vento C');
    await a.bringToFront();
    await click(a, 'Delete');
    await a.waitForFunction((s, brand) => !IWCallbackPending() && document.querySelector(s).value === brand, {},
      BRAND, second[1]);
    assert.equal(count(), total - 1);
    await b.bringToFront();
    await click(b, 'Post');
    await dialogsShown(b, 5);
    assert.equal(b.dialogs[4],
      'Cannot save the record: the record was deleted by someone else since it was shown.');
    await settled(b);
    assert.equal(await value(b, BRAND), second[1]);
    assert.equal(await value(b, TYPE), second[2]);
    assert.equal(await b.evaluate((s) => document.querySelector(s).disabled, TYPE), true);
    assert.equal(await cellText(b, 0, 1), second[1]);
    assert.equal((await button(b, 'Post')).clickable, false);
    assert.equal((await button(b, 'Edit')).clickable, true);
    assert.equal(count(), total - 1);
    assert.equal(sqlite(db, "SELECT COUNT(*) FROM CARS WHERE Type = 'Vento C'"), '0');
    assert.deepEqual(rows()[0], second);
    assert.deepEqual([...a.qorErrors, ...b.qorErrors], []);
    await a.close();
    await b.close();
  });

  await t.test('a callback reply held back while the user types: every key typed is kept and stored', async () => {
    const p = await browser.newPage({ onDialog: (d) => d.accept() });
    await p.goto(server.base + '/');
    await submitted(p, () => p.click(`#${MENU}it24`));
    const id = rows()[0][0];
    await click(p, 'Edit');
    await p.waitForFunction((e) => !IWCallbackPending() && !document.querySelector(e).disabled, {}, BRAND);
    // Replies of callbacks wait in the page until released.
    await p.evaluate(() => {
      const send = window.fetch;
      window.fetch = function (...args) {
        const sent = send.apply(this, args);
        if (!String(args[0]).includes('callback') || !window.qorHold) return sent;
        return sent.then((r) => new Promise((done) => { window.qorRelease = () => done(r); }));
      };
    });
    await p.click(BRAND);
    await p.keyboard.press('End');
    await p.keyboard.down('Shift');
    await p.keyboard.press('Home');
    await p.keyboard.up('Shift');
    await p.keyboard.type('AB');
    await p.evaluate(() => { window.qorHold = true; });
    // The hints list changed by a key raises a callback.
    await p.focus('#CBHINTS');
    await p.keyboard.press('ArrowDown');
    await p.waitForFunction(() => typeof window.qorRelease === 'function');
    await p.click(BRAND);
    await p.keyboard.press('End');
    await p.keyboard.type('CD');
    await p.keyboard.type('EF');
    await p.evaluate(() => { window.qorHold = false; window.qorRelease(); });
    await settled(p);
    assert.equal(await value(p, BRAND), 'ABCDEF');
    await click(p, 'Post');
    await settled(p);
    await p.waitForFunction((e) => document.getElementById(e).hasAttribute('onclick'), {}, NAV + 'Edit');
    assert.equal(sqlite(db, `SELECT Brand FROM CARS WHERE ID = ${id}`), 'ABCDEF');
    assert.deepEqual(p.qorErrors, []);
    await p.close();
  });

  await t.test('every other page with callbacks and text fields: a reply held back while typing keeps every key',
    async () => {
      assert.deepEqual(pagesWithCallbacks(),
        [...HELD_REPLY_PAGES.map((c) => c.form), ...Object.keys(HELD_REPLY_OTHERS)].sort());
      const p = await browser.newPage({ onDialog: (d) => d.accept() });
      await p.goto(server.base + '/');
      const open = async (label) => {
        const item = await p.evaluateHandle((m, l) => [...document.querySelectorAll(`[id^="${m}it"]`)]
          .find((e) => e.textContent.trim() === l), MENU, label);
        await submitted(p, () => item.click());
      };
      const left = Object.keys(HELD_REPLY_OTHERS).filter((f) => HELD_REPLY_OTHERS[f] === NO_TEXT_FIELD);
      assert.deepEqual(Object.keys(NO_TEXT_FIELD_MENU).sort(), left.sort());
      for (const label of Object.values(NO_TEXT_FIELD_MENU)) {
        await open(label);
        assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('input,textarea')]
          .filter((e) => IWIsField(e) && IWUsable(e) && !e.readOnly).map((e) => e.id)), [], label);
      }
      for (const c of HELD_REPLY_PAGES) {
        await open(c.menu);
        await holdReplies(p);
        if (c.setup) await c.setup(p);
        await p.click(c.field);
        await p.keyboard.press('End');
        await p.keyboard.down('Shift');
        await p.keyboard.press('Home');
        await p.keyboard.up('Shift');
        await p.keyboard.type(c.keys[0]);
        await p.evaluate(() => { window.qorHold = true; });
        await use(p, c.trigger);
        await p.waitForFunction(() => typeof window.qorRelease === 'function');
        await p.click(c.field);
        await p.keyboard.press('End');
        await p.keyboard.type(c.keys[1]);
        await p.keyboard.type(c.keys[2]);
        await p.evaluate(() => { window.qorHold = false; window.qorRelease(); });
        await settled(p);
        const typed = c.keys.join('');
        assert.equal(await value(p, c.field), typed, c.menu);
        if (c.stored) {
          await c.stored(p, typed);
          continue;
        }
        // The next callback carries what was typed, and its reply keeps it.
        const name = await p.$eval(c.field, (e) => e.name);
        const sent = await p.evaluate(() => window.qorBodies.length);
        await use(p, c.trigger);
        await p.waitForFunction((n) => window.qorBodies.length > n, {}, sent);
        await settled(p);
        assert.equal(await p.evaluate((n) => window.qorBodies.at(-1).get(n), name), typed, c.menu);
        assert.equal(await value(p, c.field), typed, c.menu);
      }
      assert.deepEqual(p.qorErrors, []);
      await p.close();
    });

  await t.test('the leave question follows what differs from what was drawn, over every way a request leaves; keys typed while a reply is pending never stay over another record', async () => {
    const p = await browser.newPage({ onDialog: (d) => (/^Leave this page/.test(d.message()) ? d.dismiss() : d.accept()) });
    await p.goto(server.base + '/');
    await submitted(p, () => p.click(`#${MENU}it24`));
    await holdReplies(p);
    const typed = () => p.evaluate(() => IWAnyTyped());
    // The menu with typed values asks and, answered No, stays.
    const menuAsks = async (what) => {
      const asked = p.dialogs.length;
      await p.click(`#${MENU}it28`);
      await pause(100);
      assert.deepEqual(p.dialogs.slice(asked), ['Leave this page? What you typed here has not been saved.'], what);
      assert.ok(await p.$(BRAND), what);
    };
    const edit = async () => {
      await click(p, 'Edit');
      await p.waitForFunction((e) => !IWCallbackPending() && !document.querySelector(e).disabled, {}, BRAND);
    };
    const post = async () => {
      await click(p, 'Post');
      await settled(p);
      await p.waitForFunction((id) => document.getElementById(id).hasAttribute('onclick'), {}, NAV + 'Edit');
    };
    const id = rows()[0][0];
    await edit();
    assert.equal(await typed(), false, 'an edit opened is nothing typed');
    await fill(p, BRAND, 'Leave asks');
    // A callback of an unrelated option carries the typing into the edit,
    // which is not saved: still typed.
    await choose(p, '#CBHINTS', 'Hidden');
    await settled(p);
    await menuAsks('after a callback');
    // A request the page raises by itself (a timer's tick): the same.
    await p.evaluate(() => processAjaxEvent('', null, 'IWTIMERTICK.DoOnAsyncTimer', false));
    await settled(p);
    await menuAsks('after a tick');
    // A refused Post keeps the edit and what was typed.
    await fill(p, DATE, '31/02/2019');
    await click(p, 'Post');
    await settled(p);
    await menuAsks('after a refused Post');
    await post();
    assert.equal(sqlite(db, `SELECT Brand FROM CARS WHERE ID = ${id}`), 'Leave asks');
    assert.equal(await typed(), false, 'saved');
    // A key typed and deleted is nothing typed; a value changed only by the
    // spin arrow is.
    await edit();
    await p.click(TYPE);
    await p.keyboard.press('End');
    await p.keyboard.type('x');
    assert.equal(await typed(), true);
    await p.keyboard.press('Backspace');
    assert.equal(await typed(), false, 'typed and deleted');
    // A box ticked and unticked, an option chosen and chosen back, are
    // nothing typed (a box and a list the page drew, no event of theirs).
    await p.evaluate(() => {
      const f = document.forms[0] || document.body;
      f.insertAdjacentHTML('beforeend', '<input type="checkbox" id="qorTick">'
        + '<select id="qorList"><option>a</option><option>b</option></select>');
    });
    const tick = () => p.$eval('#qorTick', (e) => e.click());
    for (const [sel, there, back] of [['#qorTick', tick, tick],
      ['#qorList', () => p.select('#qorList', 'b'), () => p.select('#qorList', 'a')]]) {
      await there();
      assert.equal(await typed(), true, sel);
      await back();
      assert.equal(await typed(), false, sel);
    }
    await p.evaluate(() => { document.getElementById('qorTick').remove(); document.getElementById('qorList').remove(); });
    await p.focus('#QORDBADVSPINEDIT1upbtnNS');
    await p.keyboard.press('Enter');
    await p.waitForFunction((s, v) => document.querySelector(s).value !== v, {}, KW, rows()[0][3]);
    await menuAsks('after a spin arrow');
    // Keys typed while the reply of Last or Cancel is pending: the field
    // shows what the server holds, and the user is told.
    for (const action of ['Last', 'Cancel']) {
      if (action === 'Cancel') await edit();
      const shownBefore = rows();
      await p.evaluate(() => { window.qorHold = true; });
      const told = p.dialogs.length;
      await click(p, action);
      await p.waitForFunction(() => typeof window.qorRelease === 'function');
      // Into the text box, or only into the spin edit.
      const into = action === 'Last' ? TYPE : KW;
      await p.click(into);
      await p.keyboard.press('End');
      await p.keyboard.type(action === 'Last' ? 'inflight' : '7');
      await p.evaluate(() => { window.qorHold = false; const r = window.qorRelease; window.qorRelease = null; r(); });
      await settled(p);
      const shown = await value(p, TYPE);
      assert.ok(!shown.includes('inflight'), `${action}: ${shown}`);
      assert.ok(shownBefore.some((r) => r[2] === shown), `${action}: ${shown} is a stored Type`);
      const kw = await value(p, KW);
      assert.ok(shownBefore.some((r) => r[2] === shown && r[3] === kw), `${action}: ${kw} is the stored KW`);
      assert.ok(p.dialogs.slice(told).some((d) => d.startsWith('What you typed was not saved')), action);
      assert.equal(await typed(), false, action);
    }
    assert.equal(sqlite(db, "SELECT COUNT(*) FROM CARS WHERE Type LIKE '%inflight%'"), '0');
    // Nothing typed: the menu leaves without a question.
    const asked = p.dialogs.length;
    await submitted(p, () => p.click(`#${MENU}it28`));
    assert.deepEqual(p.dialogs.slice(asked), []);
    assert.deepEqual(p.qorErrors, []);
    await p.close();
  });
}, { stepPages: true });
