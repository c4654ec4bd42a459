// The outlook bar page in both browsers: it opens from the left menu; its
// item pictures are served from the session cache and the browser decodes
// each at the image list's size; panel buttons switch panels in the page;
// an item click reports its panel and item; the items of "Panel 2"
// recolour the bar and the pictures' background; the bar keeps its scrolled
// place across an item's submit, and the focus stays on the item clicked;
// a later visit by the left menu opens the bar at its top.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, startServer, text } from './lib/harness.mjs';
import { MENU, openSession, submitted } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const BAR = 'IWOUTLOOKBAR1';

// Every item picture of the bar: its address and decoded size.
const pictures = (page) => page.evaluate((b) => Promise.all(
  [...document.querySelectorAll(`#${b}_outbar img`)].map((img) => img.decode().then(
    () => ({ src: img.getAttribute('src'), w: img.naturalWidth, h: img.naturalHeight }),
    () => ({ src: img.getAttribute('src'), w: 0, h: 0 })))), BAR);
const background = (page) => page.evaluate((b) => getComputedStyle(document.getElementById(`${b}_outbar`)).backgroundColor, BAR);
const shownPanel = (page) => page.evaluate((b) =>
  [0, 1, 2, 3].find((k) => document.getElementById(`${b}_cont${k}`).style.display === 'block'), BAR);

// Opens panel k and waits until its buttons have slid into place: the
// buttons below it move down over its items until then, and a click there
// would land on one of them.
async function openPanel(page, k) {
  await page.click(`#${BAR}_tab${k} a`);
  await page.waitForFunction((b, n) => {
    const cont = document.getElementById(`${b}_cont${n}`);
    const below = parseInt(cont.style.height, 10);
    return cont.style.display === 'block' && [0, 1, 2, 3].every((j) =>
      parseInt(document.getElementById(`${b}_tab${j}`).style.top, 10) === j * 20 + (j > n ? below : 0));
  }, { timeout: 5000 }, BAR, k);
}

browserTest('outlook bar page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openSession(browser, server.base);
  await page.setViewport({ width: 1100, height: 900 });
  await submitted(page, () => page.click(`#${MENU}it11`));

  assert.equal(await shownPanel(page), 0);
  const first = await pictures(page);
  assert.equal(first.length, 8 + 1 + 3);
  for (const p of first) {
    assert.match(p.src, /\/cache\/[^/]+\.bmp$/i);
    assert.deepEqual([p.w, p.h], [24, 24], p.src);
  }
  // Served as bitmaps to this session.
  const served = await page.evaluate((src) => fetch(src).then((r) => [r.status, r.headers.get('content-type')]), first[0].src);
  assert.deepEqual(served, [200, 'image/bmp']);

  // Panel buttons switch panels in the page.
  await openPanel(page, 1);
  assert.equal(await shownPanel(page), 1);
  await openPanel(page, 3);
  assert.equal(await shownPanel(page), 3);

  // An item click reports its panel and item.
  await openPanel(page, 0);
  await submitted(page, () => page.click(`#${BAR}_cont0 td[onclick*="itemclick_${BAR}_0_3"]`));
  assert.equal(await text(page, '#IWLABEL4'), '0');
  assert.equal(await text(page, '#IWLABEL5'), '3');

  // "Panel 2" recolours the bar; its pictures follow.
  const before = await background(page);
  await openPanel(page, 2);
  await submitted(page, () => page.click(`#${BAR}_cont2 td[onclick*="itemclick_${BAR}_2_0"]`));
  assert.equal(await text(page, '#IWLABEL4'), '2');
  assert.equal(await text(page, '#IWLABEL5'), '0');
  assert.equal(await shownPanel(page), 2);
  const yellow = await background(page);
  assert.notEqual(yellow, before);
  assert.match(yellow, /rgb\(255, 255, 0\)/);
  await openPanel(page, 2).catch(() => {});
  await submitted(page, () => page.click(`#${BAR}_cont2 td[onclick*="itemclick_${BAR}_2_2"]`));
  assert.match(await background(page), /rgb\(0, 255, 0\)/);
  for (const p of await pictures(page)) assert.deepEqual([p.w, p.h], [24, 24], p.src);

  // Scrolled down three items, item 5 is clicked: it is reported, and the
  // new page shows the bar as it was, item 5 in view.
  await openPanel(page, 0);
  const still = () => page.waitForFunction((b) => window[`${b}_scrollTimer`] === null, {}, BAR);
  for (let i = 0; i < 3; i++) {
    await page.click(`#${BAR}_ScrollDown`);
    await still();
  }
  const scrolled = await page.evaluate((b) => window[`${b}_scrollTop`], BAR);
  assert.ok(scrolled < 0, String(scrolled));
  const item5 = `#${BAR}_cont0 td[onclick*="itemclick_${BAR}_0_4"]`;
  const inView = () => page.evaluate((b, sel) => {
    const cell = document.querySelector(sel).getBoundingClientRect();
    const box = document.getElementById(`${b}_cont0`).getBoundingClientRect();
    return cell.top >= box.top && cell.bottom <= box.bottom;
  }, BAR, item5);
  assert.equal(await inView(), true);
  await submitted(page, () => page.click(item5));
  assert.equal(await text(page, '#IWLABEL4'), '0');
  assert.equal(await text(page, '#IWLABEL5'), '4');
  assert.equal(await shownPanel(page), 0);
  assert.equal(await page.evaluate((b) => window[`${b}_scrollTop`], BAR), scrolled);
  assert.equal(await inView(), true);
  // The focus is back on the item clicked, not on the arrow pressed before
  // it, as after Enter on the item; Tab goes on to the next item.
  const focusedText = () => page.evaluate(() => document.activeElement.textContent.trim());
  assert.equal(await focusedText(), 'Item 4');
  await page.keyboard.press('Tab');
  assert.equal(await focusedText(), 'item 5');

  // The place is kept for the page that the item's submit brings, and only
  // for it: the bar scrolled and left by the left menu (to another page, or
  // to this one again) opens at its top when the menu brings it back.
  for (const away of [2, 11]) {
    await openPanel(page, 0).catch(() => {});
    for (let i = 0; i < 2; i++) {
      await page.click(`#${BAR}_ScrollDown`);
      await still();
    }
    assert.ok(await page.evaluate((b) => window[`${b}_scrollTop`], BAR) < 0);
    await submitted(page, () => page.click(`#${MENU}it${away}`));
    if (away !== 11) await submitted(page, () => page.click(`#${MENU}it11`));
    assert.equal(await shownPanel(page), 0, `by item ${away}`);
    assert.equal(await page.evaluate((b) => window[`${b}_scrollTop`], BAR), 0, `by item ${away}`);
  }
  assert.deepEqual(page.qorErrors, []);
});
