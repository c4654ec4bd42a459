// The grid pages stay usable as they are used: MD Grid's navigator takes its
// clicks, Master Detail marks one row and its orders follow the master's
// current customer on every move, long values keep their grid's and
// column's size, an open detail row leaves the buttons below the grid
// clear, and headers and footers line up with the columns of the body.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { browserTest, clickText, fill, pause, startServer, submitted } from './lib/harness.mjs';
import {
  cellText, scratchDemoFolder, sessionOpener, until,
} from './lib/gridpages.mjs';

const sqlite = (file, sql) =>
  execFileSync('sqlite3', ['-batch', '-readonly', file, sql], { encoding: 'utf8' }).trimEnd().split('\n');
const num = (text) => String(Number(text));

// The element a click at the middle of the selector's element lands on is
// that element (or inside it).
function takesClicks(page, selector) {
  return page.evaluate((s) => {
    const el = document.querySelector(s);
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return el === hit || el.contains(hit);
  }, selector);
}

// Left edge and width of each header and footer cell of grid fids against
// the body cell of the same column; the columns that are out of line.
function misaligned(page, fids) {
  return page.evaluate((f) => {
    const box = (el) => el && el.offsetParent && el.getBoundingClientRect();
    const foot = document.getElementById(`${f}FT`);
    const out = [];
    for (let c = 1; c < 64; c++) {
      const body = box(document.getElementById(`${f}c${c}r1`));
      if (!body) break;
      const inFoot = document.getElementById(`${f}F${c - 1}`);
      const edges = [['header', document.getElementById(`${f}CH${c}`)],
        ['footer', foot ? foot.cells[c - 1] : inFoot && inFoot.closest('td')]];
      for (const [kind, el] of edges) {
        const edge = box(el);
        if (!edge || (el.colSpan ?? 1) > 1) continue;
        if (Math.abs(edge.left - body.left) > 0.75 || Math.abs(edge.right - body.right) > 0.75)
          out.push(`${kind} ${c}: ${Math.round(edge.left)}..${Math.round(edge.right)} over ` +
                   `${Math.round(body.left)}..${Math.round(body.right)}`);
      }
    }
    return out;
  }, fids);
}

// At least some header cells were compared.
const headerCells = (page, fids) =>
  page.evaluate((f) => document.querySelectorAll(`[id^="${f}CH"]`).length, fids);

browserTest('grid page layout', async (t, browser) => {
  const folder = scratchDemoFolder('qor-layout-');
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const server = await startServer(path.join(folder, 'qordemo'));
  t.after(() => server.stop());
  const db = path.join(folder, 'demos.db');
  const customers = sqlite(db, 'select CustNo, Company from customer order by rowid').map((l) => l.split('|'));
  const ordersOf = (custNo) => sqlite(db, `select OrderNo from orders where CustNo = ${custNo} order by rowid`).map(num);
  const pages = [];
  const session = sessionOpener(browser, server.base, pages);

  await t.test('MD Grid: every navigator button takes its click', async () => {
    const page = await session('MDGrid');
    for (const b of ['First', 'Prior', 'Next', 'Last', 'Insert', 'Delete', 'Edit', 'Post', 'Cancel', 'Refresh'])
      assert.ok(await takesClicks(page, `#IWDBNAVIGATOR1_${b}`), b);
    // Last brings the last customer's page.
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Last'));
    const shown = [];
    for (let r = 0; r < 10; r++) shown.push(await cellText(page, r, 1));
    assert.ok(shown.includes(customers.at(-1)[1]), shown.join(', '));
  });

  await t.test('Master Detail: one row marked; the orders follow the master on every move', async () => {
    const page = await session('MasterDetail');
    const detailOrders = async () => {
      const out = [];
      for (let r = 0; r < 20; r++) {
        const order = await cellText(page, r, 2, 'G1');
        if (!order) break;
        out.push(order);
      }
      return out;
    };
    const follows = async (k, how) =>
      assert.deepEqual(await detailOrders(), ordersOf(customers[k][0]), `${how}: orders of ${customers[k][1]}`);

    // A row clicked: its orders by callback, and it alone marked.
    const first = await cellText(page, 0, 2, 'G1');
    await page.click('#G0D2C1');
    await until(page, (o) => document.getElementById('G1D0C2')?.innerText.trim() !== o && !IWCallbackPending(), first);
    await follows(2, 'row click');
    const colours = await page.evaluate(() => {
      const out = [];
      for (let r = 1; document.getElementById(`G0c1r${r}`); r++)
        out.push(getComputedStyle(document.getElementById(`G0c1r${r}`)).backgroundColor);
      return out;
    });
    assert.equal(colours.filter((c) => c === colours[2]).length, 1, colours.join(' / '));

    await submitted(page, () => page.click('#IWDBNAVIGATOR1_Last'));
    await follows(customers.length - 1, 'Last');
    await submitted(page, () => page.click('#IWDBNAVIGATOR1_First'));
    await follows(0, 'First');
    // The master pages by callback; its first customer of page 2 is current.
    await clickText(page, '#QORDBADVWEBGRID1 a', 'Next');
    await until(page, (c) => document.getElementById('G0D0C0')?.innerText.trim() === c && !IWCallbackPending(),
      customers[10][1]);
    await until(page, (o) => document.getElementById('G1D0C2')?.innerText.trim() === o, ordersOf(customers[10][0])[0]);
    await follows(10, 'master paging');
  });

  await t.test('headers and footers line up with the body', async () => {
    for (const name of ['Grid', 'GridsInGrid', 'MasterDetail']) {
      const page = await session(name);
      assert.ok((await headerCells(page, 'G0')) > 2, name);
      assert.deepEqual(await misaligned(page, 'G0'), [], name);
      if (name === 'MasterDetail') assert.deepEqual(await misaligned(page, 'G1'), [], `${name} details`);
    }
  });

  await t.test('Grid Async: a 5,000-character value keeps the grid\'s width', async () => {
    const page = await session('GridAsync');
    const width = () => page.evaluate(() => document.getElementById('QORADVWEBGRID1').getBoundingClientRect().width);
    const before = await width();
    await page.click('#G0DBE1');
    await until(page, () => document.getElementById('G0AER1C5')?.offsetParent);
    await fill(page, '#G0AER1C5', 'long'.repeat(1250));
    await page.click('#G0DBP1');
    await until(page, () => !document.getElementById('G0AER1C5')?.offsetParent && !IWCallbackPending());
    assert.ok((await cellText(page, 1, 5)).startsWith('longlong'));
    assert.ok(Math.abs((await width()) - before) < 2, `${before} -> ${await width()}`);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth < 2000));
  });

  await t.test('Grid: an open detail row pushes the button bar down instead of lying under it', async () => {
    const page = await session('Grid');
    await page.click('#G0NOE1');
    await until(page, () => document.getElementById('G0NOC1')?.offsetParent);
    const overlaps = await page.evaluate(() => {
      const grid = [...document.querySelectorAll('#QORADVWEBGRID1 table')]
        .reduce((b, t) => Math.max(b, t.getBoundingClientRect().bottom), 0);
      return [...document.querySelectorAll('input[type="submit"], input[type="button"]')]
        .filter((b) => !b.closest('#QORADVWEBGRID1') && b.getBoundingClientRect().top < grid)
        .map((b) => b.value);
    });
    assert.deepEqual(overlaps, []);
  });

  await t.test('Grid Direct Edit: a long value in the Scroll column keeps the column\'s size', async () => {
    const page = await session('GridDirectEdit');
    const size = () => page.evaluate(() => {
      const r = document.getElementById('G0c6r1').getBoundingClientRect();
      return [Math.round(r.width), Math.round(r.height)];
    });
    const before = await size();
    await page.click('#G0c6r1');
    await page.keyboard.type('word '.repeat(60));
    // (Enter is a new line in this editor.) Tab commits and opens the next
    // cell's editor, which Escape closes again.
    await page.keyboard.press('Tab');
    await until(page, () => document.getElementById('G0D0C5')?.innerText.includes('word word'));
    await page.keyboard.press('Escape');
    await until(page, () => !document.querySelector('#G0D0C6 textarea'));
    assert.deepEqual(await size(), before);
  });

  await t.test('no console errors', async () => {
    await pause(100);
    for (const p of pages) assert.deepEqual(p.qorErrors, []);
  });
}, { stepPages: true });
