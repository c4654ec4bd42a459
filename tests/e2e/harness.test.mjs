// Proves the browser harness itself: a page runs its script in every
// browser, tells its open fetches and its leaving, console errors,
// uncaught exceptions and dialogs are collected,
// and a failing step names its browser and keeps a screenshot.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { SOURCE_DIR, browserTest, fill, text, value } from './lib/harness.mjs';

// Serves html; a request for /held waits for server.release() (which
// first waits, up to ten seconds, for one to come: the page counts its
// fetch before the request is on its way), one for /empty gets 204 No
// Content (a navigation there leaves the page as it is).
function serve(html) {
  const held = [];
  const server = http.createServer((req, res) => {
    const reply = () => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(html);
    };
    if (req.url === '/held') held.push(reply);
    else if (req.url === '/empty') res.writeHead(204).end();
    else reply();
  });
  server.release = async () => {
    for (let i = 0; i < 500 && !held.length; i++) await new Promise((r) => setTimeout(r, 20));
    for (const reply of held.splice(0)) reply();
  };
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

browserTest('the harness', async (t, browser) => {
  const server = await serve('<!DOCTYPE html><html><body><p id="p">waiting</p><input id="i" value="old">' +
    '<script>document.getElementById("p").textContent = "ran " + (6 * 7);' +
    'document.getElementById("i").addEventListener("keydown", () => { window.keys = (window.keys || 0) + 1; });' +
    'document.getElementById("i").addEventListener("input", () => { window.inputs = (window.inputs || 0) + 1; });' +
    'document.getElementById("i").addEventListener("change", () => { window.changes = (window.changes || 0) + 1; });' +
    '</script></body></html>');
  t.after(() => server.close());
  const url = `http://127.0.0.1:${server.address().port}/`;

  await t.test('a static page runs its script without console errors', async () => {
    const page = await browser.newPage();
    await page.goto(url);
    assert.equal(await text(page, '#p'), 'ran 42');
    assert.equal(await text(page, '#nothing'), null);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('fill replaces the text as one input, with no key events; change comes on blur', async () => {
    const page = await browser.newPage();
    await page.goto(url);
    await fill(page, '#i', 'new <text>');
    assert.equal(await value(page, '#i'), 'new <text>');
    assert.deepEqual(await page.evaluate(() => [window.keys ?? 0, window.inputs, window.changes ?? 0,
                                                document.activeElement.id]), [0, 1, 0, 'i']);
    await page.$eval('#i', (e) => e.blur());
    assert.equal(await page.evaluate(() => window.changes), 1);
    await fill(page, '#i', '');
    assert.equal(await value(page, '#i'), '');
    // A page that another has come in front of is brought back to the
    // front to be typed into.
    const front = await browser.newPage();
    await fill(page, '#i', 'x');
    assert.deepEqual(await page.evaluate(() => [document.hasFocus(), document.activeElement.id]), [true, 'i']);
    assert.equal(await value(page, '#i'), 'x');
    await front.close();
    await page.close();
  });

  await t.test('the page tells its open fetches and that it has begun to leave', async () => {
    const page = await browser.newPage();
    await page.goto(url);
    assert.deepEqual(await page.evaluate(() => [window.qorFetches, window.qorUnloading]), [0, false]);
    await page.evaluate(() => { window.done = fetch('/held').then((r) => r.text()); });
    await page.waitForFunction(() => window.qorFetches === 1);
    await server.release();
    assert.match(await page.evaluate(() => window.done), /ran/);
    assert.equal(await page.evaluate(() => window.qorFetches), 0);
    // A fetch refused before it goes counts down too.
    await page.evaluate(() => fetch('http://[bad').catch(() => {}));
    assert.equal(await page.evaluate(() => window.qorFetches), 0);
    // A navigation begun says so, also where it ends without a new page;
    // the next document starts afresh.
    await page.evaluate(() => { window.old = true; window.location.href = '/empty'; });
    await page.waitForFunction(() => window.qorUnloading === true);
    assert.equal(await page.evaluate(() => window.old), true);
    await Promise.all([page.waitForNavigation(), page.evaluate(() => { window.location.href = '/'; })]);
    assert.deepEqual(await page.evaluate(() => [window.old ?? false, window.qorUnloading, window.qorFetches]),
                     [false, false, 0]);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('console errors, uncaught exceptions and dialogs are collected', async () => {
    const page = await browser.newPage();
    await page.goto(url);
    await page.evaluate(() => {
      console.error('logged');
      setTimeout(() => { throw new Error('thrown'); });
      alert('hello');
    });
    await page.waitForFunction(() => true);
    for (let i = 0; i < 100 && page.qorErrors.length < 2; i++) await new Promise((r) => setTimeout(r, 20));
    assert.equal(page.qorErrors.length, 2, page.qorErrors.join('\n'));
    assert.match(page.qorErrors[0], /logged/);
    assert.match(page.qorErrors[1], /thrown/);
    assert.deepEqual(page.dialogs, ['hello']);
    await page.close();
  });
});

// Alone, and in a group after which another file still runs: in a group
// the titles name their files, and screenshots still go under the file's
// own folder.
browserTest('a failing step names its browser and keeps a screenshot', async (t, browser) => {
  const e2e = path.join(SOURCE_DIR, 'tests', 'e2e');
  const failing = path.join(e2e, 'fixtures', 'failing_step.mjs');
  const passing = path.join(e2e, 'fixtures', 'passing_step.mjs');
  const runs = [
    { name: 'alone', args: [failing], title: 'a failing step' },
    { name: 'in a group', args: [path.join(e2e, 'lib', 'run-files.mjs'), failing, passing],
      title: 'failing_step: a failing step', after: /^ok \d+ - passing_step: a passing step$/m },
  ];
  for (const run of runs) {
    await t.test(run.name, async () => {
      const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'qor-harness-'));
      try {
        const env = { ...process.env, QOR_BROWSERS: browser.name, QOR_BINARY_DIR: outDir };
        const { code, out } = await new Promise((resolve) => {
          execFile(process.execPath, run.args, { env },
            (err, stdout, stderr) => resolve({ code: err ? err.code : 0, out: stdout + stderr }));
        });
        assert.equal(code, 1, out);
        assert.ok(out.includes(`not ok 1 - ${run.title}`), out);
        assert.match(out, new RegExp(`\\[${browser.name}\\] Expected values to be strictly equal`), out);
        const shot = path.join(outDir, 'e2e-screenshots', 'failing_step', `${browser.name}-fails-1.png`);
        assert.ok(out.includes(shot), out);
        assert.deepEqual([...fs.readFileSync(shot).subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
        if (run.after) assert.match(out, run.after, out);
      } finally {
        fs.rmSync(outDir, { recursive: true, force: true });
      }
    });
  }
});
