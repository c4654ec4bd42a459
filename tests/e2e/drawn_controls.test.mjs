// The server-drawn controls on their test page, in every browser: each
// picture loads at its size; a click on the asynchronous gauge straight
// above its centre sets 50 by callback and reloads its picture from a new
// file; a click on the other gauge does the same by full submit.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, attribute, browserTest, startServer, submitted, text } from './lib/harness.mjs';

const APP = path.join(BINARY_DIR, 'controls', 'drawn', 'qor_drawn_testapp');

const loaded = (page, id) => page.waitForFunction((i) => {
  const img = document.getElementById(i);
  return img && img.complete && img.naturalWidth > 0;
}, { timeout: 10000 }, id);

const naturalSize = (page, id) => page.evaluate((i) => {
  const img = document.getElementById(i);
  return [img.naturalWidth, img.naturalHeight];
}, id);

// Clicks the picture at (x, y) of its own top-left corner.
async function clickAt(page, id, x, y) {
  const box = await (await page.$('#' + id)).boundingBox();
  await page.mouse.click(box.x + x, box.y + y);
}

browserTest('server-drawn controls', async (t, browser) => {
  const server = await startServer(APP);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(server.base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');

  await t.test('every picture loads at the size of its control', async () => {
    for (const [id, size] of [['SMOOTHLABEL', [280, 50]], ['LEDLABEL', [200, 50]],
      ['ASYNCGAUGE_IMG', [200, 200]], ['SUBMITGAUGE_IMG', [200, 200]]]) {
      await loaded(page, id);
      assert.deepEqual(await naturalSize(page, id), size, id);
    }
  });

  await t.test('a click above the centre sets 50 by callback and reloads the picture', async () => {
    const before = await attribute(page, '#ASYNCGAUGE_IMG', 'src');
    await clickAt(page, 'ASYNCGAUGE_IMG', 100, 40);
    await page.waitForFunction(() => document.getElementById('ASYNCVALUE').textContent.trim() === '50'
      && !IWCallbackPending(), { timeout: 10000 });
    await page.waitForFunction((b) => document.getElementById('ASYNCGAUGE_IMG').getAttribute('src') !== b,
      { timeout: 10000 }, before);
    await loaded(page, 'ASYNCGAUGE_IMG');
    assert.deepEqual(await naturalSize(page, 'ASYNCGAUGE_IMG'), [200, 200]);
    // The click is one-shot: the hidden input is empty again.
    assert.equal(await page.evaluate(() => document.getElementById('ASYNCGAUGE_INPUT').value), '');
    // A click on the gap below the dial changes nothing.
    await clickAt(page, 'ASYNCGAUGE_IMG', 100, 160);
    await page.waitForFunction(() => !IWCallbackPending(), { timeout: 10000 });
    assert.equal(await text(page, '#ASYNCVALUE'), '50');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the other gauge reports its click by full submit', async () => {
    await submitted(page, () => clickAt(page, 'SUBMITGAUGE_IMG', 100, 40));
    await loaded(page, 'SUBMITGAUGE_IMG');
    assert.equal(await text(page, '#SUBMITVALUE'), '50');
    assert.equal(await text(page, '#ASYNCVALUE'), '50');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });
  await page.close();
});
