// The "Grid Export" page in every browser: from page 2 of the grid the "Export"
// button brings a workbook that xlrd and LibreOffice read with every row of
// the grid, and the page stays usable after the download.
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { BINARY_DIR, SOURCE_DIR, browserTest, downloaded, startServer } from './lib/harness.mjs';
import { GRID, MENU, cellText, markupFaults, openSession, submitted } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const GRID_EXPORT_ITEM = 39;

// Cells of the first sheet as tests/grid/tools/xls_dump.py prints them.
function dumpXls(file) {
  const out = execFileSync('/usr/bin/python3', [path.join(SOURCE_DIR, 'tests/grid/tools/xls_dump.py'), file],
    { encoding: 'utf8' });
  const sheets = [];
  const cells = new Map();
  for (const line of out.split('\n')) {
    const f = line.split('\t');
    if (f[0] === 'SHEET') sheets.push(f.slice(1).join(' '));
    if (f[0] === 'CELL' && sheets.length === 1) {
      const c = Object.fromEntries(f.slice(1).map((kv) => [kv.slice(0, kv.indexOf('=')), kv.slice(kv.indexOf('=') + 1)]));
      cells.set(`${c.row},${c.col}`, c);
    }
  }
  return { sheets, cell: (r, c) => cells.get(`${r},${c}`) };
}

// One LibreOffice at a time, without holding up the other browser's run.
let officeQueue = Promise.resolve();
function libreOfficeToCsv(dir, file) {
  const run = () => promisify(execFile)(path.join(SOURCE_DIR, 'tests/tools/soffice'), [`-env:UserInstallation=file://${dir}/profile`, '--headless',
    '--convert-to', 'csv', '--outdir', dir, file], { cwd: dir, env: { ...process.env, HOME: dir }, timeout: 300000 });
  const done = officeQueue.then(run);
  officeQueue = done.catch(() => {});
  return done;
}

async function exportFrom(page, dir, name) {
  const file = path.join(dir, name);
  fs.renameSync(await downloaded(page, () => page.click('input[value="Export"]')), file);
  return file;
}

browserTest('grid export page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qor-gridexport-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const page = await openSession(browser, server.base);
  await submitted(page, () => page.click(`#${MENU}it${GRID_EXPORT_ITEM}`));
  assert.match(await page.content(), /QVO Grid Export/);
  assert.equal(await cellText(page, 0, 1), 'Peugeot');
  assert.deepEqual(await markupFaults(page), []);

  await t.test('export from page 2 holds every row of the grid', async () => {
    await submitted(page, () => page.click(`#${GRID} input[value="2"]`));
    assert.equal(await cellText(page, 0, 1), '');
    const file = await exportFrom(page, dir, 'first.xls');
    const d = dumpXls(file);
    assert.deepEqual(d.sheets, ['Sheet1 21 6']);
    assert.deepEqual([2, 3, 4, 5, 6].map((c) => d.cell(1, c).value), ['Car', 'Type', 'Pk', 'Date', 'Price']);
    assert.equal(d.cell(2, 2).value, 'Peugeot');
    assert.equal(d.cell(2, 3).value, '406 Break');
    assert.equal(d.cell(2, 4).type, 'number');
    assert.equal(d.cell(2, 4).value, '110.0');
    assert.equal(d.cell(2, 5).type, 'date');
    assert.equal(d.cell(2, 5).value, '2000-08-01 00:00:00');
    assert.equal(d.cell(8, 5).value, '2000-12-25 00:00:00');
    assert.equal(d.cell(2, 6).type, 'number');
    assert.equal(d.cell(2, 6).format, '$ #,##0');
    assert.equal(d.cell(11, 6).value, '45000.0');
    // A model that reads as a number is still text, as its column is.
    assert.deepEqual([d.cell(11, 3).type, d.cell(11, 3).value], ['text', '206']);
    assert.equal(d.cell(2, 2).type, 'text');
    // Rows 10 to 19 have only their picture.
    for (let r = 12; r <= 21; r++) {
      for (let c = 2; c <= 6; c++) {
        const cell = d.cell(r, c);
        assert.ok(!cell || cell.value === '', `row ${r} col ${c}`);
      }
    }

    // LibreOffice reads the same rows.
    await libreOfficeToCsv(dir, file);
    const csv = fs.readFileSync(path.join(dir, 'first.csv'), 'utf8').trim().split(/\r?\n/);
    // Rows that hold nothing but a picture may end the text early.
    assert.ok(csv.length >= 11 && csv.length <= 21, String(csv.length));
    assert.equal(csv[0], ',Car,Type,Pk,Date,Price');
    assert.match(csv[1], /^,Peugeot,406 Break,110,(01\/08\/2000|08\/01\/2000),(21500|"?\$ ?21,500"?)$/);
    assert.match(csv[10], /^,Peugeot,206,75,/);
    for (const line of csv.slice(11)) assert.equal(line, ',,,,,');
  });

  await t.test('the page stays usable and a second export gives the same file', async () => {
    assert.deepEqual(page.qorErrors, []);
    assert.deepEqual(page.dialogs, []);
    await submitted(page, () => page.click(`#${GRID} input[value="1"]`));
    assert.equal(await cellText(page, 0, 1), 'Peugeot');
    const file = await exportFrom(page, dir, 'second.xls');
    assert.equal(dumpXls(file).cell(2, 2).value, 'Peugeot');
  });
});
