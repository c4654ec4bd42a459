// The smooth controls page in both browsers: it opens from the left menu
// with its four server-drawn pictures; "Random Value" and a click on the
// gauge redraw gauge and LED label; the style combo redraws gauge and time
// line but neither label; a click on the "Holiday" section reports it; a
// click on empty bar space inserts an indicator and reports its date, and a
// click on that indicator reports it. Every callback reply is well-formed
// XML. "Apply Style 2" paints the label's text with the other texture
// (Pillow reads both pictures); the chosen style pressed again is sent but
// fetches no new picture. A key that cannot move the gauge past its
// end sends nothing and draws nothing; a click on the time line is always
// sent, and one that changes nothing draws no new picture. A screenshot of the page is kept under
// build/e2e-screenshots/smooth/ for a person to look at.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { BINARY_DIR, browserTest, choose, pause, startServer, text } from './lib/harness.mjs';
import { MENU, openSession, submitted } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const SHOTS = path.join(BINARY_DIR, 'e2e-screenshots', 'smooth');
const TIMELINE = 'QORSMOOTHTIMELINE1_IMG';
const GAUGE = 'QORSMOOTHGAUGE1_IMG';
const LABEL = 'QORSMOOTHLABEL1';
const LED = 'QORSMOOTHLEDLABEL1';
const STATUS = '#IWLABEL3';

// The time line's geometry on this page: a 980 wide picture with a silver
// border, margins of 25 and 120 and a bar 15 high, over 1 May to
// 30 December 2009.
const BAR_X = 28;
const BAR_WIDTH = 923;
const BAR_MIDDLE_Y = 130;
const FROM = Date.UTC(2009, 4, 1);
const SPAN_DAYS = 243;
const xOf = (y, m, d) => Math.round(BAR_X + BAR_WIDTH / SPAN_DAYS * ((Date.UTC(y, m - 1, d) - FROM) / 86400000));

const src = (page, id) => page.evaluate((i) => document.getElementById(i).getAttribute('src'), id);
const loaded = (page, id) => page.waitForFunction((i) => {
  const img = document.getElementById(i);
  return img && img.complete && img.naturalWidth > 0;
}, { timeout: 30000 }, id);
const settled = (page) => page.waitForFunction(() => !IWCallbackPending(), { timeout: 30000 });

async function clickAt(page, id, x, y) {
  const box = await (await page.$('#' + id)).boundingBox();
  await page.mouse.click(box.x + x, box.y + y);
}

// Waits until the picture shows a new file, then until it has loaded.
async function redrawn(page, id, before) {
  await page.waitForFunction((i, b) => document.getElementById(i).getAttribute('src') !== b,
    { timeout: 30000 }, id, before);
  await loaded(page, id);
}

// The mean colour of a picture's opaque pixels (its painted text), and how
// many of its pixels differ from another picture's, as Pillow reads them.
function inkAndDifference(a, b) {
  const code = [
    'import json, sys',
    'from PIL import Image, ImageChops',
    'x, y = (Image.open(p).convert("RGBA") for p in sys.argv[1:3])',
    'def ink(im):',
    '    px = [p for p in im.getdata() if p[3] > 200]',
    '    return [round(sum(p[i] for p in px) / max(len(px), 1)) for i in range(3)] + [len(px)]',
    'diff = sum(1 for p in ImageChops.difference(x, y).getdata() if max(p) > 40)',
    'print(json.dumps({"a": ink(x), "b": ink(y), "differ": diff}))',
  ].join('\n');
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', code, a, b], { encoding: 'utf8' }));
}

async function savePicture(page, id, file) {
  const bytes = await page.evaluate(async (i) => {
    const r = await fetch(document.getElementById(i).getAttribute('src'));
    return [...new Uint8Array(await r.arrayBuffer())];
  }, id);
  fs.writeFileSync(file, Buffer.from(bytes));
}

// Runs the action and waits until its callback's reply has been applied.
async function answered(page, action) {
  const reply = page.waitForResponse((r) => r.url().includes('/callback'), { timeout: 30000 });
  await action();
  await reply;
  await settled(page);
}

async function statusAfter(page, action, pattern) {
  await action();
  await page.waitForFunction((p) => new RegExp(p).test(document.querySelector('#IWLABEL3').textContent),
    { timeout: 30000 }, pattern.source);
  await settled(page);
  return text(page, STATUS);
}

// Waits for callbacks' replies: the driver reports requests and replies.
browserTest('smooth controls page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openSession(browser, server.base);
  await page.setViewport({ width: 1280, height: 800 });
  const replies = [];
  page.on('response', (r) => {
    if (r.url().includes('/callback')) replies.push(r.text().catch(() => ''));
  });
  let callbacks = 0, downloads = 0;
  page.on('request', (r) => {
    if (r.url().includes('/callback')) callbacks++;
    if (r.url().includes('/cache/')) downloads++;
  });
  // The drawing libraries are opened by the first drawing, not at start:
  // the main page needs none of them.
  const mapped = (lib) => fs.readFileSync(`/proc/${server.child.pid}/maps`, 'utf8').includes(lib);
  assert.ok(!mapped('libcairo') && !mapped('libpango'), 'drawing libraries loaded before the first drawing');
  await submitted(page, () => page.click(`#${MENU}it21`));

  await t.test('the page shows the four controls as pictures of their sizes', async () => {
    for (const [id, w, h] of [[LABEL, 420, 50], [LED, 200, 50], [GAUGE, 200, 200], [TIMELINE, 980, 230]]) {
      await loaded(page, id);
      assert.deepEqual(await page.evaluate((i) => {
        const img = document.getElementById(i);
        return [img.naturalWidth, img.naturalHeight];
      }, id), [w, h], id);
    }
    assert.ok(mapped('libcairo') && mapped('libpango'));
    // All four fit a 1280x800 window beside the frames, with no scrolling.
    for (const id of [LABEL, LED, GAUGE, TIMELINE]) {
      const box = await page.evaluate((i) => {
        const r = document.getElementById(i).getBoundingClientRect();
        return { right: r.right, bottom: r.bottom };
      }, id);
      assert.ok(box.right <= 1280 && box.bottom <= 800, `${id} ends at ${box.right}, ${box.bottom}`);
    }
    assert.equal(await text(page, '#IWLABEL7'), 'QVO Smooth Controls');
    assert.equal(await page.evaluate(() => document.getElementById('IWCOMBOBOX1').selectedOptions[0].text),
      'Windows 7');
    fs.mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: path.join(SHOTS, `page-${browser.name}.png`), fullPage: true });
    t.diagnostic(`screenshot: ${SHOTS}`);
  });

  await t.test('Random Value and a gauge click redraw gauge and LED label', async () => {
    let gauge = await src(page, GAUGE), led = await src(page, LED);
    await page.click('#IWBUTTON2');
    await settled(page);
    // The random value may repeat the shown one, which draws nothing new.
    for (let i = 0; i < 5 && await src(page, LED) === led; i++) {
      await page.click('#IWBUTTON2');
      await settled(page);
    }
    await redrawn(page, LED, led);
    await settled(page);
    await loaded(page, GAUGE);
    // Left of the centre first: the random value may be the middle one, and
    // the LED label shows whole numbers, so a press there might draw nothing new.
    await clickAt(page, GAUGE, 40, 100);
    await settled(page);
    await loaded(page, GAUGE);
    await loaded(page, LED);
    gauge = await src(page, GAUGE);
    led = await src(page, LED);
    // Straight above the centre of the dial: the middle of the scale.
    await clickAt(page, GAUGE, 100, 40);
    await redrawn(page, GAUGE, gauge);
    await redrawn(page, LED, led);
    await settled(page);
    assert.equal(await page.evaluate(() => document.getElementById('QORSMOOTHGAUGE1_INPUT').value), '');
  });

  await t.test('the style combo redraws gauge and time line, not the labels', async () => {
    const before = Object.fromEntries(await Promise.all(
      [GAUGE, TIMELINE, LABEL, LED].map(async (id) => [id, await src(page, id)])));
    await choose(page, '#IWCOMBOBOX1', 'Terminal');
    await redrawn(page, GAUGE, before[GAUGE]);
    await redrawn(page, TIMELINE, before[TIMELINE]);
    await settled(page);
    assert.equal(await src(page, LABEL), before[LABEL]);
    assert.equal(await src(page, LED), before[LED]);
    // The picture shown before the choice: read after it, the reply may
    // already have replaced it.
    const terminal = await src(page, TIMELINE);
    await choose(page, '#IWCOMBOBOX1', 'Windows 7');
    await redrawn(page, TIMELINE, terminal);
    await settled(page);
  });

  await t.test('a click on the Holiday section reports it', async () => {
    const label = await src(page, LABEL);
    const said = await statusAfter(page, () => clickAt(page, TIMELINE, xOf(2009, 8, 1), BAR_MIDDLE_Y),
      /^Section clicked/);
    assert.equal(said, 'Section clicked: Holiday');
    // The smooth label shows the same text in a new picture.
    await redrawn(page, LABEL, label);
  });

  await t.test('a second click on the chosen section is sent and draws nothing; one on its edge is a bar click',
    async () => {
      const pictures = async () => Promise.all([TIMELINE, LABEL].map((id) => src(page, id)));
      const before = await pictures(), sent = callbacks, fetched = downloads;
      await answered(page, () => clickAt(page, TIMELINE, xOf(2009, 8, 10), BAR_MIDDLE_Y));
      assert.equal(callbacks, sent + 1);
      assert.equal(await text(page, STATUS), 'Section clicked: Holiday');
      // Enter on it from the keyboard is the same click.
      await page.focus('#' + TIMELINE);
      // From the bar's start, the first item is the section's middle.
      await page.keyboard.press('ArrowDown');
      await answered(page, () => page.keyboard.press('Enter'));
      assert.equal(callbacks, sent + 2);
      assert.deepEqual(await pictures(), before);
      assert.equal(downloads, fetched);
      // 2 px inside the section's start: its size handle, a click on the bar.
      const said = await statusAfter(page, () => clickAt(page, TIMELINE, xOf(2009, 7, 1) + 2, BAR_MIDDLE_Y),
        /^Indicator Inserted at /);
      assert.equal(said, 'Indicator Inserted at 01/07/2009');
      await redrawn(page, TIMELINE, before[0]);
    });

  await t.test('a click on empty bar space inserts an indicator, a click on it reports it', async () => {
    const x = xOf(2009, 5, 25);
    const before = await src(page, TIMELINE);
    const said = await statusAfter(page, () => clickAt(page, TIMELINE, x, BAR_MIDDLE_Y), /^Indicator Inserted at /);
    const date = said.replace('Indicator Inserted at ', '');
    assert.match(date, /^2[45]\/05\/2009$/);
    await redrawn(page, TIMELINE, before);
    assert.equal(await page.evaluate(() => document.getElementById('QORSMOOTHTIMELINE1_INPUT').value), '');
    const again = await statusAfter(page, () => clickAt(page, TIMELINE, x, BAR_MIDDLE_Y), /^Indicator clicked/);
    assert.equal(again, `Indicator clicked: ${date}`);
    // Once more: reported again, with no picture to fetch.
    const shown = await src(page, TIMELINE), fetched = downloads;
    await answered(page, () => clickAt(page, TIMELINE, x, BAR_MIDDLE_Y));
    assert.equal(await text(page, STATUS), `Indicator clicked: ${date}`);
    assert.equal(await src(page, TIMELINE), shown);
    assert.equal(downloads, fetched);
    // The birthday indicator the page starts with.
    const birthday = await statusAfter(page, () => clickAt(page, TIMELINE, xOf(2009, 12, 10), BAR_MIDDLE_Y),
      /^Indicator clicked: Birthday/);
    assert.equal(birthday, 'Indicator clicked: Birthday party!');
    fs.mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: path.join(SHOTS, `clicked-${browser.name}.png`), fullPage: true });
  });

  await t.test('Home at the start of the scale and End at its end send nothing and draw nothing', async () => {
    const gaugeValue = () => page.evaluate((i) => document.getElementById(i).getAttribute('aria-valuenow'), GAUGE);
    await page.focus('#' + GAUGE);
    for (const [key, end] of [['Home', '0'], ['End', '100']]) {
      if (await gaugeValue() !== end) {
        const drawn = await src(page, GAUGE);
        await page.keyboard.press(key);
        await redrawn(page, GAUGE, drawn);
        await settled(page);
      }
      assert.equal(await gaugeValue(), end);
      const picture = await src(page, GAUGE), led = await src(page, LED), sent = callbacks;
      // The same key again, and every other key towards that end.
      const towards = key === 'Home' ? ['Home', 'PageDown', 'ArrowLeft', 'ArrowDown']
        : ['End', 'PageUp', 'ArrowRight', 'ArrowUp'];
      for (const k of towards) await page.keyboard.press(k);
      await pause(500);
      assert.equal(callbacks, sent, key);
      assert.equal(await src(page, GAUGE), picture);
      assert.equal(await src(page, LED), led);
    }
    // Away from the end the keys work.
    const drawn = await src(page, GAUGE);
    await page.keyboard.press('ArrowLeft');
    await redrawn(page, GAUGE, drawn);
    await settled(page);
    assert.equal(await gaugeValue(), '99');
  });

  await t.test('Apply Style 2 paints the label with its own texture', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qor-style-'));
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
    const one = path.join(dir, 'style1.png'), two = path.join(dir, 'style2.png');
    await loaded(page, LABEL);
    await savePicture(page, LABEL, one);
    const before = await src(page, LABEL);
    await page.click('#IWRADIOBUTTON2');
    await redrawn(page, LABEL, before);
    await settled(page);
    await savePicture(page, LABEL, two);
    const seen = inkAndDifference(one, two);
    // Texture 1 is blue bands, texture 2 a warm checker.
    assert.ok(seen.differ > 200, JSON.stringify(seen));
    assert.ok(seen.a[3] > 200 && seen.b[3] > 200, JSON.stringify(seen));
    assert.ok(seen.a[2] > seen.a[0] + 40, `style 1 is not blue: ${JSON.stringify(seen)}`);
    assert.ok(seen.b[0] > seen.b[2] + 40, `style 2 is not warm: ${JSON.stringify(seen)}`);
    fs.mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: path.join(SHOTS, `style2-${browser.name}.png`), fullPage: true });
    // And back.
    const second = await src(page, LABEL);
    await page.click('#IWRADIOBUTTON1');
    await redrawn(page, LABEL, second);
    await settled(page);
    // The chosen style pressed again is sent, and draws the picture shown:
    // the label keeps its file and nothing is fetched.
    const shown = await src(page, LABEL), sent = callbacks, fetched = downloads;
    await answered(page, () => page.click('#IWRADIOBUTTON1'));
    assert.equal(callbacks, sent + 1);
    await loaded(page, LABEL);
    assert.equal(await src(page, LABEL), shown);
    assert.equal(downloads, fetched);
  });

  await t.test('no console errors; every callback reply is well-formed XML', async () => {
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    const bodies = await Promise.all(replies);
    assert.ok(bodies.length >= 6, `${bodies.length} callbacks`);
    const bad = await page.evaluate((list) => list.filter((b) =>
      new DOMParser().parseFromString(b, 'text/xml').getElementsByTagName('parsererror').length > 0), bodies);
    assert.deepEqual(bad, []);
  });
  await page.close();
}, { network: true });
