// The grids-in-grid page over a hostile "cars.csv" beside the program
// (first lines holding more hyphens than commas, quotes, markup and script
// end tags, a lone CR line end, 10,000 rows): its
// scripts still parse, its cells show the file's text as it stands, and a
// missing file is reported without leaving the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';
import { BINARY_DIR, browserTest, clickText, dialogsShown, pause, startServer } from './lib/harness.mjs';
import { GRID, cellText, openPage, openSession, submitted } from './lib/gridpages.mjs';

// A copy of the program's folder, so that the file beside it is ours.
function programCopy(carsCsv) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qor-gridpages-'));
  fs.copyFileSync(path.join(BINARY_DIR, 'demo', 'qordemo'), path.join(dir, 'qordemo'));
  fs.chmodSync(path.join(dir, 'qordemo'), 0o755);
  fs.cpSync(path.join(BINARY_DIR, 'demo', 'Files'), path.join(dir, 'Files'), { recursive: true });
  if (carsCsv !== null) fs.writeFileSync(path.join(dir, 'cars.csv'), carsCsv);
  return dir;
}

const HOSTILE_ROWS = [
  // [fields as written, cells as they must show]
  // Six hyphens and four commas on each of the first two lines: the comma
  // still splits them.
  ['Mercedes-Benz,C-200-T-Modell,1796,1-a-b,4', ['Mercedes-Benz', 'C-200-T-Modell', '1796']],
  ['Rolls-Royce,Silver-Shadow-II,6750,2-b-c-d,4', ['Rolls-Royce', 'Silver-Shadow-II', '6750']],
  ['"Quote ""Make""",Model "X",1984,3,4', ['Quote "Make"', 'Model "X"', '1984']],
  ['"</script><script>alert(1)</script>","<b>bold</b> &amp;",\'single\',2,6',
   ['</script><script>alert(1)</script>', '<b>bold</b> &amp;', '\'single\'']],
  ['<img src=x onerror=alert(2)>,"a,b",\\\'\\",1,8', ['<img src=x onerror=alert(2)>', 'a,b', '\\\'\\"']],
];

function hostileCsv() {
  let text = HOSTILE_ROWS.map(([line]) => line).join('\r\n');
  text += '\r';  // a lone CR ends this line
  text += 'After CR,Lone,1,1,1\r\n';
  for (let i = HOSTILE_ROWS.length + 1; i < 10000; i++) text += `Make ${i},Model ${i},${1000 + i},${i % 10},4\n`;
  return text;
}

// Every inline script of a served page must parse as the browser cuts it.
function assertScriptsParse(html) {
  const scripts = [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi)]
    .filter((m) => !/\bsrc\s*=/i.test(m[1]));
  assert.ok(scripts.length > 0);
  for (const [, , body] of scripts) {
    assert.doesNotThrow(() => new vm.Script(body), `script does not parse:\n${body.slice(0, 400)}`);
  }
}

// Parses the served pages' scripts: the driver reports replies.
browserTest('grids-in-grid page over a hostile cars.csv', async (t, browser) => {
  const dir = programCopy(hostileCsv());
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const server = await startServer(path.join(dir, 'qordemo'));
  t.after(() => server.stop());
  const page = await openSession(browser, server.base);
  await openPage(page, 'GridsInGrid');

  await t.test('the page scripts parse and nothing of the file runs', async () => {
    assertScriptsParse(await page.served.at(-1));
    await pause(300);
    assert.deepEqual(page.qorErrors, []);
    assert.deepEqual(page.dialogs, []);
    assert.equal(await page.evaluate(() => document.querySelectorAll('img[src="x"]').length), 0);
    // The cells of the file's markup hold text only.
    for (const id of ['G0D3C1', 'G0D3C2', 'G0D4C1']) {
      assert.equal(await page.evaluate((i) => document.getElementById(i).children.length, id), 0, id);
    }
  });

  await t.test('cells show the text as it stands', async () => {
    for (let r = 0; r < HOSTILE_ROWS.length; r++) {
      const [, cells] = HOSTILE_ROWS[r];
      for (let c = 0; c < cells.length; c++) assert.equal(await cellText(page, r, c + 1), cells[c], `row ${r} col ${c}`);
    }
    // The file's five columns behind the node column, no more.
    assert.notEqual(await cellText(page, 0, 5), null);
    assert.equal(await cellText(page, 0, 6), null);
    // The lone CR ended its line without eating the next one.
    assert.equal(await cellText(page, HOSTILE_ROWS.length, 1), 'After CR');
    assert.equal(await cellText(page, HOSTILE_ROWS.length, 2), 'Lone');
  });

  await t.test('all 10,000 rows are there: the last page holds the last one', async () => {
    await submitted(page, () => clickText(page, `#${GRID} a`, 'Last'));
    // 10,000 rows of 9 per page: the last page starts at row 9,999.
    assert.equal(await cellText(page, 0, 1), 'Make 9999');
    assertScriptsParse(await page.served.at(-1));
    assert.deepEqual(page.qorErrors, []);
    assert.deepEqual(page.dialogs, []);
  });
}, { network: true });

browserTest('a missing cars.csv is reported and the page stays', async (t, browser) => {
  const dir = programCopy(null);
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const server = await startServer(path.join(dir, 'qordemo'));
  t.after(() => server.stop());
  const page = await openSession(browser, server.base);
  await openPage(page, 'GridsInGrid');
  assert.equal((await dialogsShown(page, 1)).length, 1);
  assert.match(page.dialogs[0], /Cannot open file "cars\.csv"/);
  // The alert names the file, not the server's folder.
  assert.ok(!page.dialogs[0].includes(dir), page.dialogs[0]);
  assert.ok(!page.dialogs[0].includes('/'), page.dialogs[0]);
  // Still the main page: no grid, the menu works on.
  assert.equal(await page.$(`#${GRID}`), null);
  await openPage(page, 'Grid');
  assert.notEqual(await page.$(`#${GRID}`), null);
  assert.deepEqual(page.qorErrors, []);
});
