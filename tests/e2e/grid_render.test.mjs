// The grid test page in every browser: it loads without script errors, the
// HTML5 parser keeps every body cell inside its grid's table, the pager
// shows the first of six pages and its buttons page, typed markup stays
// text, and the dynamic columns, date picker and spin editor work.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  BINARY_DIR, browserTest, clickText, fill, startServer, submitted, tap, text, value,
} from './lib/harness.mjs';

const EXE = path.join(BINARY_DIR, 'grid', 'qor_grid_renderapp');

async function open(browser, base) {
  const page = await browser.newPage();
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

browserTest('grid rendering', async (t, browser) => {
  const server = await startServer(EXE);
  t.after(() => server.stop());
  await t.test('the page loads without errors and tables hold their cells', async () => {
    const page = await open(browser, server.base);
    assert.equal(await page.title(), 'Grid rendering');
    const shape = await page.evaluate(() => {
      const rows = [...document.querySelectorAll('tr[id^="G1row"]')];
      return {
        rows: rows.map((r) => r.id),
        cellsInTable: rows.every((r) => [...r.children].every((td) => td.tagName === 'TD' &&
                                        td.closest('table').id === 'PAGED_')),
        kindsCells: [...document.querySelectorAll('tr[id^="G2row"] > td')].length,
        strays: [...document.querySelectorAll('#PAGED td, #KINDS td')].filter((td) => !td.closest('tr')).length,
        indicator: document.getElementById('PAGEDCTRLB').textContent.replace(/\s+/g, ' ').trim(),
        buttons: [...document.querySelectorAll('#PAGEDCTRLB input[type=button]')].map((b) => [b.value, b.disabled]),
        typed: window.typed,
        state: document.getElementById('PAGED_INPUT').value,
      };
    });
    assert.deepEqual(shape.rows, ['G1row1', 'G1row2', 'G1row3', 'G1row4', 'G1row5']);
    assert.equal(shape.cellsInTable, true);
    assert.equal(shape.kindsCells, 8 * 12);
    assert.equal(shape.strays, 0);
    assert.match(shape.indicator, /1 of 6/);
    assert.deepEqual(shape.buttons, [['1', true], ['2', false], ['3', false], ['4', false], ['5', false], ['6', false]]);
    assert.equal(shape.typed, undefined);
    assert.equal(shape.state, '00000|R0|0^0|x|||');
    assert.equal(await value(page, '#G2D0C1'), '<img src=x onerror=window.typed=1>');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('a cell comment shows its text in a tooltip', async () => {
    const page = await open(browser, server.base);
    await page.hover('div.PAGEDmytip');
    await page.waitForSelector('.qtip', { visible: true });
    assert.equal(await text(page, '.qtip-content'), 'A note with "quotes" & <b>tags</b>');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('a page button pages the grid', async () => {
    const page = await open(browser, server.base);
    await submitted(page, () => page.click('#PAGEDCTRLB input[value="3"]'));
    assert.match(await text(page, '#PAGEDCTRLB'), /3 of 6/);
    assert.equal(await text(page, '#G1D0C0'), 'r10c0');
    assert.equal(await page.evaluate(() => document.querySelector('#PAGEDCTRLB input[value="3"]').disabled), true);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('dynamic columns compute their formula and footer', async () => {
    const page = await open(browser, server.base);
    assert.equal((await text(page, '#G2D3C6')).trim(), '6');
    assert.equal((await text(page, '#G2F5')).trim(), '28');
    await fill(page, '#G2D3C5', '10');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.getElementById('G2D3C6').textContent.trim() === '20');
    assert.equal((await text(page, '#G2F5')).trim(), '35');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the date picker opens its month and takes a day', async () => {
    const page = await open(browser, server.base);
    const id = 'G2101';  // prefix, column 10, row 1
    assert.equal(await value(page, '#' + id), '1/4/2012');
    await page.click(`#KINDSdatepicker button`);
    await page.waitForFunction((n) => document.getElementById(n + 'NmyCal').style.visibility === 'visible', {}, id);
    const caption = await page.evaluate((n) => document.getElementById(n + 'NCalendarDP').textContent, id);
    assert.match(caption, /April\s+2012/);
    await clickText(page, `#${id}NCalendarDP td[id="${id}Ncal"]`, '15');
    assert.equal(await value(page, '#' + id), '15/4/2012');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the spin editor steps its value', async () => {
    const page = await open(browser, server.base);
    const id = 'G211R1';
    assert.equal(await value(page, '#' + id), '0');
    await tap(page, `${id}upbtnNS`);
    assert.equal(await value(page, '#' + id), '1');
    await tap(page, `${id}dnbtnNS`);
    assert.equal(await value(page, '#' + id), '0');
    // A real click steps too; on a loaded machine its button may stay down
    // past the 200 ms auto-repeat and step once more.
    await page.click(`#${id}upbtnNS`);
    assert.ok(Number(await value(page, '#' + id)) >= 1);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});
