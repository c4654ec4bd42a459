// What the server's bounds and redirects mean in a browser: a stored
// "<!--<script>" leaves the page scripts parsing, a page whose start-up
// script fails is not left locked, and Back and reload after a submit never
// send it again.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, goneBack, startServer, submitted } from './lib/harness.mjs';

const EXE = path.join(BINARY_DIR, 'platform', 'web', 'qor_web_testapp');

function submitValue(page, value) {
  return submitted(page, () => page.evaluate((v) => {
    FindElem('VALUE1').value = v;
    SubmitClick('VALUE1', 'go', false);
  }, value));
}

browserTest('server bounds in the browser', async (t, browser) => {
  const server = await startServer(EXE, ['--quiet']);
  t.after(async () => assert.equal(await server.stop(), 0));

  await t.test('a stored "<!--<script>" leaves every page script parsing', async () => {
    const page = await browser.newPage();
    await page.goto(server.base + '/');
    const stored = '<!--<script>alert(1)</script>';
    await submitValue(page, stored);
    assert.equal(await page.evaluate(() => window.VALUE1Value), stored);
    assert.equal(await page.evaluate(() => window.VALUE1Loaded), true);
    assert.equal(await page.evaluate(() => typeof IW_Validate), 'function');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('IW_PAGELOCK')).display), 'none');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('a page whose start-up script fails is not left locked', async () => {
    const page = await browser.newPage();
    await page.goto(server.base + '/');
    await submitValue(page, 'break-init');
    await page.waitForFunction(() => document.readyState === 'complete');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('IW_PAGELOCK')).display === 'none');
    assert.match(page.qorErrors.join(' '), /SyntaxError|Unexpected|expected/i);
    await page.close();
  });

  await t.test('reload and Back after a submit never send it again', async () => {
    const page = await browser.newPage();
    await page.goto(server.base + '/');
    const start = page.url();
    await submitValue(page, 'once');
    assert.equal(page.url(), start);
    assert.equal(await page.evaluate(() => window.VALUE1Submits), 1);
    await page.reload();
    assert.equal(await page.evaluate(() => window.VALUE1Submits), 1);
    await submitValue(page, 'twice');
    // Submits add no history entries: Back leaves the page, or has nowhere
    // to go.
    await goneBack(page);
    // Whatever the browser shows for Back, the server saw no third submit.
    await page.goto(start);
    assert.equal(await page.evaluate(() => window.VALUE1Submits), 2);
    assert.equal(await page.evaluate(() => window.VALUE1Value), 'twice');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});
