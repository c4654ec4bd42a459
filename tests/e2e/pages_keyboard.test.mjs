// The demonstration pages outside the grid, navigation and panels families
// used without a mouse, in both browsers: the main page, the input pages
// (edits, credit cards, calendars, HTML controls), the images page's map,
// the automatic form fill, the smooth controls and the navigator page. A
// Tab walk of each page from its top reaches the left menu first, then every
// clickable element of the page in reading order, each with a focus mark; a
// screenshot of each walk is kept under build/e2e-screenshots/pages_keyboard/.
// Then the keys themselves: a calendar's arrows and days, the date picker's
// drop-down (opened from the keyboard, closed by Escape, a press outside or
// the focus leaving, the focus back on its button), the spin buttons, the
// gauge, the map's spots and the form fill's list. (The editor and the
// calculating label pages are walked by panels_keyboard.)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BINARY_DIR, browserTest, startServer, submitted, text } from './lib/harness.mjs';
import { MENU, leftMenuItems, openSession } from './lib/gridpages.mjs';
import { tabWalk } from './lib/navkeys.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const settled = (page) => page.waitForFunction(() => !IWCallbackPending(), { timeout: 10000 });

const calendar = (n) => [`QORCALENDAR${n}`].flatMap((c) => ['Previous Year', 'Previous Month', 'Next Month',
  'Next Year', `${c}sel`]);
const spin = (n, fields) => [...fields.map((f) => `${n}${f}`), `${n}upbtnNS`, `${n}dnbtnNS`];

// Each page: its left menu item, the stops its content makes in order (an
// element's id, else its label or title, else its type for a check box or
// radio button, else its text), and what the check of clickable elements
// left unvisited leaves out.
const PAGES = [
  { name: 'Main', item: 0, stops: [] },
  { name: 'Calendars', item: 2,
    stops: [...calendar(1), ...calendar(2), ...calendar(3), 'QORDATEPICKER1calvalue', 'QORDATEPICKER1button',
      'QORDATESELECTOR1DAY', 'QORDATESELECTOR1MONTH', 'QORDATESELECTOR1YEAR', 'QORDATESELECTOR2MONTH',
      'QORDATESELECTOR2DAY', 'QORDATESELECTOR2YEAR'] },
  { name: 'Creditcards', item: 3, stops: ['QORCCNUMEDIT1', 'QORCCEXPEDIT1MONTH', 'QORCCEXPEDIT1YEAR'] },
  { name: 'Edits', item: 4,
    stops: ['QORADVEDIT1', 'QORADVEDIT2', 'QORADVLUEDIT1', 'QOREMAILEDIT1', 'file', 'BUTTONUPLOAD',
      ...spin('QORADVSPINEDIT1', ['ED']), ...spin('QORADVTIMEEDIT1', ['ED', 'EDMIN']),
      ...spin('QORADVDATEEDIT1', ['ED', 'EDMIN', 'EDSEC']), 'QORTEXTAREALIMITER1id', 'send e-mail'] },
  { name: 'HTMLControls', item: 5,
    stops: ['hyperlinks', 'QORHTMLCHECKBOX1_CHECK', 'hyperlinks', 'QORHTMLRADIOGROUP1_0'] },
  { name: 'Images', item: 6,
    stops: ['QORADVIMAGEBUTTON1', 'Oregon', 'New York', 'California: the most people of any state',
      'Nevada: the silver state', 'Ohio: the buckeye state', 'Texas: the largest of the lower states', 'North Carolina',
      'Georgia: the peach state', 'Florida: the sunshine state'] },
  { name: 'AFF', item: 20, stops: ['IWEDIT1', 'IWEDIT2', 'IWEDIT3'] },
  { name: 'AdvSmooth', item: 21,
    stops: ['IWRADIOBUTTON1_CHECK', 'IWBUTTON2', 'QORSMOOTHGAUGE1_IMG', 'IWCOMBOBOX1', 'QORSMOOTHTIMELINE1_IMG'] },
  // The grid's cells are the grid family's, but for a row's stop, which
  // moves to the row as a click on it does; the navigator's enabled picture
  // buttons are stops, the disabled ones not. The navigator's toolbar above
  // the grid comes before it, then the grid's pager links and rows.
  { name: 'AsyncNav', item: 24, others: '#QORDBADVWEBGRID1 *',
    stops: [...['Next', 'Last', 'Edit', 'Insert', 'Delete', 'Refresh', 'Custom0', 'Custom1']
      .map((b) => `QORDBASYNCNAVIGATOR1${b}`), 'Next', 'Last', ...[...Array(10).keys()].map((r) => `G0c1r${r + 1}`),
    'CBIMAGES', 'CBDISPLAY', 'CBBUTTONTYPE', 'CBHINTS', 'CBORIENTATION'] },
];

// The focused element as a walk stop, with its box on the page (an image
// map's spot: the box of its outline on the picture) and whether it shows a
// focus mark (an outline or a ring). Marks it as walked.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  if (!e || e === document.body || e === document.documentElement) return null;
  e.setAttribute('data-walked', '1');
  const cs = getComputedStyle(e);
  let r = e.getBoundingClientRect();
  if (e.tagName === 'AREA') {
    const img = document.querySelector(`img[usemap="#${e.parentElement.name}"]`).getBoundingClientRect();
    const c = e.coords.split(',').map(Number);
    const xs = c.filter((_, i) => i % 2 === 0), ys = c.filter((_, i) => i % 2 === 1);
    r = { left: img.left + Math.min(...xs), right: img.left + Math.max(...xs), top: img.top + Math.min(...ys),
      bottom: img.top + Math.max(...ys) };
  }
  const kind = e.type === 'checkbox' || e.type === 'radio' || e.type === 'file' ? e.type : '';
  const name = e.id || e.getAttribute('aria-label') || e.getAttribute('title') || kind || e.textContent.trim();
  const mark = (cs.outlineStyle !== 'none' && parseFloat(cs.outlineWidth) >= 1) || cs.boxShadow !== 'none';
  const box = { left: r.left + scrollX, right: r.right + scrollX, top: r.top + scrollY, bottom: r.bottom + scrollY };
  return { name, id: e.id, tag: e.tagName, mark, box, style: `${cs.outlineStyle} ${cs.outlineWidth} ${cs.boxShadow}` };
});

// Tab from the page's top (a press on the banner's blank right side) until
// the focus leaves the page or comes round to the left menu again.
async function walk(page) {
  await page.mouse.click(1050, 40);
  return tabWalk(page, { look: focused });
}

// Stops out of reading order: one that stands wholly above the one before
// it in the same column, or on its left in the same row without starting
// lower (a tall one that starts lower begins a later line).
function outOfOrder(stops) {
  const bad = [];
  for (let i = 1; i < stops.length; i++) {
    const a = stops[i - 1].box, b = stops[i].box;
    const above = b.bottom <= a.top + 1 && b.left < a.right - 1;
    const sameRow = b.top < a.bottom - 1 && b.bottom > a.top + 1;
    const leftOf = sameRow && b.right <= a.left + 1 && b.top <= a.top + 1;
    if (above || leftOf) bad.push(`${stops[i - 1].name} -> ${stops[i].name}`);
  }
  return bad;
}

// Clickable elements of the page's content that no Tab reached: whatever
// takes the focus or has a click handler, but not what lies inside a stop,
// a radio button of a group walked, a day of a calendar (the arrow keys go
// there, from the one day in the tab order), or what is hidden or disabled.
const unvisited = (page, others) => page.evaluate((skip) => {
  const q = 'a[href], area, button, input:not([type=hidden]), select, textarea, iframe, [tabindex], [role=button], ' +
    '[onclick], [onmousedown], [onmouseup]';
  const walkedGroups = new Set([...document.querySelectorAll('input[type=radio][data-walked]')].map((e) => e.name));
  return [...document.querySelectorAll(q)].filter((e) => {
    if (e.closest('[data-walked]') || e.disabled || e.getAttribute('tabindex') === '-1') return false;
    if (e.tagName !== 'AREA' && e.getClientRects().length === 0) return false;
    if (getComputedStyle(e).visibility === 'hidden' || e.getBoundingClientRect().left < 255) return false;
    if (e.type === 'radio' && walkedGroups.has(e.name)) return false;
    return !(skip && e.matches(skip));
  }).map((e) => `${e.tagName}#${e.id}${e.getAttribute('onclick') ? ' ' + e.getAttribute('onclick').slice(0, 40) : ''}`);
}, others ?? '');

async function shot(browser, page, name) {
  fs.mkdirSync(browser.screenshotDir, { recursive: true });
  // The viewport holds the whole page (a whole-page picture leaves Firefox's
  // window without focus).
  await page.screenshot({ path: path.join(browser.screenshotDir, `${browser.name}-${name}.png`) });
}

const active = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.title ||
  document.activeElement.textContent.trim());
// Waits for the callbacks and for the picture of sel to be loaded: the next
// picture replaces its file on the server.
async function drawn(page, sel) {
  await settled(page);
  await page.waitForFunction((s) => {
    const i = document.querySelector(s);
    return i.complete && i.naturalWidth > 0;
  }, {}, sel);
}
const activeDay = (page) => page.evaluate(() => document.activeElement.getAttribute('data-qvoday'));

browserTest('demo pages by keyboard', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  let page = null;
  // A session of its own in a new window in front, on the main page or on
  // the page of a left menu item.
  const fresh = async (item) => {
    const errors = page ? page.qorErrors : [];
    if (page) await page.close();
    page = await openSession(browser, server.base, { onDialog: (d) => d.accept() });
    page.qorErrors.push(...errors);
    await page.setViewport({ width: 1100, height: 960 });
    if (item) await submitted(page, () => page.click(`#${MENU}it${item}`));
  };

  await t.test('a Tab walk of each page reaches every clickable element in reading order, each marked', async () => {
    for (const spec of PAGES) {
      await fresh(spec.item);
      const stops = await walk(page);
      const names = stops.map((s) => s.name);
      const left = await leftMenuItems(page);
      assert.deepEqual(names.slice(0, left.length), left, spec.name);
      const own = stops.slice(left.length);
      if (process.env.DUMP) console.log(spec.name, JSON.stringify(own.map((s) => s.name)));
      assert.deepEqual(own.map((s) => s.name), spec.stops, spec.name);
      assert.deepEqual(outOfOrder(own), [], spec.name);
      for (const s of stops) assert.ok(s.mark, `${spec.name}: ${s.name} shows no focus mark (${s.style})`);
      assert.deepEqual(await unvisited(page, spec.others), [], spec.name);
      // Passing through the fields warns of nothing.
      assert.deepEqual(page.dialogs, [], spec.name);
      await shot(browser, page, spec.name);
    }
  });

  await t.test('a calendar: Enter on its arrows changes the month, the arrow keys go through the days', async () => {
    await fresh(2);
    const month = () => page.$eval('#QORCALENDAR1mycal', (c) => c.querySelector('div[style*="nowrap"]').textContent);
    assert.match(await month(), /February\s+2008/);
    await page.focus('#QORCALENDAR1mycal [data-qvocalnav="nm"]');
    await page.keyboard.press('Enter');
    assert.match(await month(), /March\s+2008/);
    assert.equal(await active(page), 'Next Month');
    await page.keyboard.press(' ');
    assert.match(await month(), /April\s+2008/);
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await active(page), 'Previous Month');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    assert.match(await month(), /February\s+2008/);
    // The chosen day is the calendar's one stop; the arrows move, past the
    // month's end into the next one, and back.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await activeDay(page), '6');
    await shot(browser, page, 'Calendars-day');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    assert.equal(await activeDay(page), '14');
    await page.keyboard.press('End');
    assert.equal(await activeDay(page), '29');
    await page.keyboard.press('ArrowRight');
    assert.match(await month(), /March\s+2008/);
    assert.equal(await activeDay(page), '1');
    await page.keyboard.press('ArrowLeft');
    assert.match(await month(), /February\s+2008/);
    assert.equal(await activeDay(page), '29');
    assert.ok((await focused(page)).mark);
    // Enter picks the day: the page reports it.
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await text(page, '#IWLABEL8'), '29/02/2008');
  });

  await t.test('the date picker: the keyboard opens its month and picks a day; Escape, a press outside and ' +
    'Tab close it', async () => {
    await fresh(2);
    const P = 'QORDATEPICKER1';
    const open = () => page.$eval(`#${P}myCal`, (c) => c.style.display !== 'none');
    await page.focus(`#${P}calvalue`);
    await page.keyboard.press('Tab');
    assert.equal(await active(page), `${P}button`);
    await page.keyboard.press('Enter');
    assert.equal(await open(), true);
    assert.equal(await activeDay(page), '6');
    await page.keyboard.press('ArrowRight');
    assert.equal(await activeDay(page), '7');
    assert.ok((await focused(page)).mark);
    await shot(browser, page, 'Calendars-picker');
    await page.keyboard.press('Enter');
    assert.equal(await open(), false);
    assert.equal(await page.$eval(`#${P}calvalue`, (e) => e.value), '7/2/2008');
    assert.equal(await active(page), `${P}button`);
    // Space opens it too; its arrows are buttons; Escape closes it, the
    // focus back on the button.
    await page.keyboard.press(' ');
    assert.equal(await open(), true);
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await active(page), 'Next Year');
    await page.keyboard.press('Enter');
    assert.match(await page.$eval(`#${P}myCal`, (c) => c.textContent), /February\s+2009/);
    assert.equal(await active(page), 'Next Year');
    await page.keyboard.press('Escape');
    assert.equal(await open(), false);
    assert.equal(await active(page), `${P}button`);
    // Tab from its days to the next control closes it.
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    assert.equal(await active(page), 'QORDATESELECTOR1DAY');
    assert.equal(await open(), false);
    // By mouse: the button opens it, a press outside closes it.
    await page.click(`#${P}button`);
    assert.equal(await open(), true);
    await page.mouse.click(900, 800);
    assert.equal(await open(), false);
    assert.equal(await page.$eval(`#${P}calvalue`, (e) => e.value), '7/2/2008');
    // A picker with a picture for its button (shown instead of the button):
    // the picture is the button to the keyboard.
    await page.evaluate((p) => {
      document.getElementById(`${p}button`).style.display = 'none';
      document.getElementById(`${p}image`).style.display = '';
    }, P);
    await page.focus(`#${P}calvalue`);
    await page.keyboard.press('Tab');
    assert.equal(await active(page), `${P}image`);
    assert.ok((await focused(page)).mark);
    await page.keyboard.press('Enter');
    assert.equal(await open(), true);
    assert.equal(await activeDay(page), '7');
    await page.keyboard.press('Escape');
    assert.equal(await open(), false);
    assert.equal(await active(page), `${P}image`);
  });

  await t.test('the spin buttons step with Enter and Space', async () => {
    await fresh(4);
    const value = () => page.$eval('#QORADVSPINEDIT1ED', (e) => e.value);
    await page.focus('#QORADVSPINEDIT1upbtnNS');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('QORADVSPINEDIT1ED').value === '1');
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.getElementById('QORADVSPINEDIT1ED').value === '2');
    await page.focus('#QORADVSPINEDIT1dnbtnNS');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('QORADVSPINEDIT1ED').value === '1');
    await settled(page);
    assert.equal(await value(), '1');
  });

  await t.test('the gauge takes the arrow keys, Home and End', async () => {
    await fresh(21);
    const G = '#QORSMOOTHGAUGE1_IMG';
    const now = () => page.$eval(G, (g) => g.getAttribute('aria-valuenow'));
    await page.focus(G);
    assert.ok((await focused(page)).mark);
    for (const [key, want] of [['End', '100'], ['ArrowDown', '99'], ['PageDown', '89'], ['Home', '0']]) {
      await page.keyboard.press(key);
      await page.waitForFunction((g, w) => document.querySelector(g).getAttribute('aria-valuenow') === w, {}, G, want);
      await drawn(page, G);
    }
    assert.equal(await now(), '0');
    assert.equal(await active(page), 'QORSMOOTHGAUGE1_IMG');
  });

  await t.test('the time line: the keys move its pointer to the items and along the bar; Enter clicks', async () => {
    await fresh(21);
    const T = '#QORSMOOTHTIMELINE1_IMG';
    const report = (want) => page.waitForFunction((w) => document.getElementById('IWLABEL3').textContent.startsWith(w),
      {}, want);
    await page.focus(T);
    assert.ok((await focused(page)).mark);
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.$eval('#QORSMOOTHTIMELINE1_MARK', (m) => m.style.display), 'block');
    await shot(browser, page, 'AdvSmooth-timeline');
    await page.keyboard.press('Enter');
    await report('Section clicked: Holiday');
    await drawn(page, T);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await report('Indicator clicked: Birthday party!');
    await drawn(page, T);
    // From the bar's start a month on: a new indicator there, which Down
    // then passes on its way to the section.
    await page.keyboard.press('Home');
    await page.keyboard.press('PageDown');
    await page.keyboard.press(' ');
    await report('Indicator Inserted at ');
    await drawn(page, T);
    assert.match(await text(page, '#IWLABEL3'), /^Indicator Inserted at \d\d\/0[56]\/2009$/);
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await report('Indicator clicked: ');
    await drawn(page, T);
    assert.equal(await active(page), 'QORSMOOTHTIMELINE1_IMG');
  });

  await t.test('the picture buttons of the data navigator work with Enter and Space', async () => {
    await fresh(24);
    const type = () => page.$eval('#QORDBADVEDIT2', (e) => e.value);
    const first = await type();
    await page.focus('#QORDBASYNCNAVIGATOR1Next');
    await page.keyboard.press('Enter');
    await page.waitForFunction((b) => !IWCallbackPending() && document.getElementById('QORDBADVEDIT2').value !== b,
      {}, first);
    // The buttons are drawn anew: Prior is enabled now and takes Space.
    await page.focus('#QORDBASYNCNAVIGATOR1Prior');
    await page.keyboard.press(' ');
    await page.waitForFunction((b) => !IWCallbackPending() && document.getElementById('QORDBADVEDIT2').value === b,
      {}, first);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  });

  await t.test('a spot of the map works with Enter', async () => {
    await fresh(6);
    await page.focus('area[name="TEXAS"]');
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await text(page, '#IWLABEL4'), 'Texas: the largest of the lower states');
  });

  await t.test('the form fill list: the arrows and Enter pick a preset, Escape and leaving close it', async () => {
    await fresh(20);
    const list = () => page.$eval('#AFF1dd', (d) => d.style.display === 'block');
    const value = (id) => page.$eval(id, (e) => e.value);
    await page.focus('#IWEDIT1');
    await page.keyboard.type('O');
    await page.waitForFunction(() => document.getElementById('AFF1dd').style.display === 'block');
    await page.keyboard.press('Escape');
    assert.equal(await list(), false);
    assert.equal(await value('#IWEDIT1'), 'O');
    await page.keyboard.type('r');
    assert.equal(await list(), true);
    await shot(browser, page, 'AFF-list');
    await page.keyboard.press('Tab');
    assert.equal(await list(), false);
    assert.equal(await active(page), 'IWEDIT2');
    await page.focus('#IWEDIT1');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('r');
    assert.equal(await list(), true);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await list(), false);
    assert.equal(await value('#IWEDIT1'), 'Orchard');
    assert.match(await value('#IWEDIT2'), /^Meadow OS /);
    assert.match(await value('#IWEDIT3'), /^\d{4}$/);
  });

  await t.test('no console errors', () => {
    assert.deepEqual(page.qorErrors, []);
  });
});
