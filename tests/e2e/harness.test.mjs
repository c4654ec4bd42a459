// Proves the browser harness itself: a static page served by a tiny local
// server runs its script in headless Chromium without console errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { launchBrowser, newCheckedPage } from './lib/harness.mjs';

test('static page runs its script in headless Chromium', async () => {
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end('<!DOCTYPE html><html><body><p id="p">waiting</p>' +
            '<script>document.getElementById("p").textContent = "ran " + (6 * 7);</script></body></html>');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const browser = await launchBrowser();
  try {
    const page = await newCheckedPage(browser);
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    assert.equal(await page.textContent('#p'), 'ran 42');
    assert.deepEqual(page.qorErrors, []);
  } finally {
    await browser.close();
    server.close();
  }
});
