// The demonstration's main page and its twelve grid pages look alike in
// Chromium and Firefox: every font the pages use draws text of the same
// width in both (the faces they name resolve to the same installed fonts),
// and the menu and the grids have the same place and size; so do the faces
// that controls are given, and the default font. Screenshots of
// every page in both browsers are kept under e2e-screenshots/pages/ in the
// build folder, to be looked at side by side.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BINARY_DIR, BROWSERS, launchBrowser, startServer, submitted } from './lib/harness.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
const PAGES = { Main: null, DBGrid: 28, Gridevents: 29, DynGrid: 30, Grid: 31, GridRowSelection: 32,
  GridsInGrid: 33, MasterDetail: 34, GridSort: 35, MDGrid: 36, GridDirectEdit: 37, GridAsync: 38, GridExport: 39 };
const SHOTS = path.join(BINARY_DIR, 'e2e-screenshots', 'pages');
const SAMPLE = 'Grid Components : QVO 0123456789 Wg';
// The same font differs by well under 1% between the two renderers; a face
// drawn with another font by 10% or more.
const FONT_TOLERANCE = 0.02;
// Scrollbars (15 and 12 pixels wide) and line heights rounded apart over a
// page of rows stay within this; a lost style or a wrapped line does not.
const BOX_TOLERANCE_PX = 10;

// What a page shows, for comparison across browsers: the width of a sample
// text in every font that draws text, and the place and size of the menu,
// its items, the grids and their cells, titles and footers.
function survey(menu, sample) {
  const fonts = {};
  const canvas = document.createElement('canvas').getContext('2d');
  for (const e of document.querySelectorAll('body *')) {
    const hasText = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    if (!hasText || !e.getClientRects().length) continue;
    const s = getComputedStyle(e);
    const family = s.fontFamily.replace(/["']/g, '');
    const key = `${s.fontStyle} ${s.fontWeight} ${s.fontSize} ${family}`;
    if (key in fonts) continue;
    canvas.font = `${s.fontStyle} ${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
    fonts[key] = canvas.measureText(sample).width;
  }
  const boxes = {};
  const boxed = (id) => id === menu || /^QOR\w*WEBGRID\d+$/.test(id) || id.startsWith(`${menu}it`) ||
    /^G\d+(D\d+C\d+|T\d+|F\d+)$/.test(id);
  for (const e of [...document.querySelectorAll('[id]')].filter((x) => boxed(x.id) && x.getClientRects().length)) {
    const r = e.getBoundingClientRect();
    boxes[e.id] = [r.left, r.top, r.width, r.height].map(Math.round);
  }
  return { fonts, boxes };
}

// Faces that controls name, with the text width of each in every browser.
const FACES = ['Helvetica', 'Arial', 'Verdana', 'Tahoma', 'Trebuchet MS', 'Georgia', 'Times New Roman',
  'Courier New', 'Lucida Console', 'serif', 'monospace', 'NoSuchFace'];

test('named faces draw alike in Chromium and Firefox', { skip: BROWSERS.length < 2 }, async () => {
  const html = FACES.map((f) => `<span style="font: 16px ${/^[a-z]+$/.test(f) ? f : `'${f}'`}">${SAMPLE}</span><br>`)
    .join('');
  const widths = await Promise.all(BROWSERS.map(async (name) => {
    const browser = launchBrowser(name);
    try {
      const page = await browser.newPage();
      await page.setContent(html);
      return await page.evaluate(() => [...document.querySelectorAll('span')].map((e) => e.getBoundingClientRect().width));
    } finally {
      await browser.close();
    }
  }));
  const apart = FACES.filter((f, i) => Math.abs(widths[0][i] - widths[1][i]) > FONT_TOLERANCE * widths[0][i]);
  assert.deepEqual(apart.map((f) => `${f}: ${widths[0][FACES.indexOf(f)]} / ${widths[1][FACES.indexOf(f)]}`), []);
});

test('grid pages look alike in Chromium and Firefox', { skip: BROWSERS.length < 2 }, async (t) => {
  const server = await startServer(DEMO);
  fs.rmSync(SHOTS, { recursive: true, force: true });
  fs.mkdirSync(SHOTS, { recursive: true });
  const browsers = BROWSERS.map(launchBrowser);
  try {
    const seen = {};
    await Promise.all(browsers.map(async (browser) => {
      for (const [name, item] of Object.entries(PAGES)) {
        const page = await browser.newPage();
        await page.setViewport({ width: 1280, height: 900 });
        await page.goto(server.base + '/');
        if (item) await submitted(page, () => page.click(`#${MENU}it${item}`));
        // Out of the way of hover styles.
        await page.mouse.move(1270, 890);
        await page.evaluate(() => document.fonts.ready);
        seen[name] ??= {};
        seen[name][browser.name] = await page.evaluate(survey, MENU, SAMPLE);
        await page.screenshot({ path: path.join(SHOTS, `${name}-${browser.name}.png`), fullPage: true });
        assert.deepEqual(page.qorErrors, [], `${browser.name} ${name}`);
        await page.close();
      }
    }));
    t.diagnostic(`screenshots: ${SHOTS}`);
    for (const name of Object.keys(PAGES)) {
      const { chromium, firefox } = seen[name];
      await t.test(name, () => {
        assert.deepEqual(Object.keys(firefox.fonts).sort(), Object.keys(chromium.fonts).sort());
        const fonts = Object.keys(chromium.fonts).filter((f) =>
          Math.abs(chromium.fonts[f] - firefox.fonts[f]) > FONT_TOLERANCE * chromium.fonts[f]);
        assert.deepEqual(fonts.map((f) => `${f}: ${chromium.fonts[f]} / ${firefox.fonts[f]}`), []);
        assert.deepEqual(Object.keys(firefox.boxes).sort(), Object.keys(chromium.boxes).sort());
        const boxes = Object.keys(chromium.boxes).filter((id) =>
          chromium.boxes[id].some((v, i) => Math.abs(v - firefox.boxes[id][i]) > BOX_TOLERANCE_PX));
        assert.deepEqual(boxes.map((id) => `${id}: ${chromium.boxes[id]} / ${firefox.boxes[id]}`), []);
      });
    }
  } finally {
    await Promise.all(browsers.map((b) => b.close()));
    await server.stop();
  }
});
