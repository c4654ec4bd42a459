// The images page and the HTML editor page of the demonstration in every
// browser: the map picture is a real picture; a click inside a state's
// polygon submits and shows the state's hint, a click beside every polygon
// does nothing; a state's hover and click pictures show under the pointer and
// while pressed; the hover picture swaps; the fading picture fades up and
// back; the image button shows its normal, hot, down and hot-again states.
// The editor shows its toolbar and lists; bold, italic and a typed line
// reach the memo through the button, escaped there; what the editor shows
// comes back unchanged however often it is submitted; text that would close
// the editor's text area or run script stays text. No page logs an error.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, pause, startServer, value } from './lib/harness.mjs';
import { MENU, openSession, submitted } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const MAP = 'QORHOTSPOTIMAGE1';
const ED = 'QORHTMLEDIT1';

// The map's projection (demo/ImagesMap.h): degrees to picture pixels.
const project = (lon, lat) => ({ x: Math.round(56 + (lon + 124.5) * 8), y: Math.round(127 + (46.2 - lat) * 10) });

async function openImages(browser, base) {
  const page = await openSession(browser, base);
  await page.setViewport({ width: 1100, height: 950 });
  await submitted(page, () => page.click(`#${MENU}it6`));
  return page;
}

async function mapPoint(page, lon, lat) {
  const box = await page.evaluate((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { left: r.left, top: r.top };
  }, `${MAP}_IMG`);
  const p = project(lon, lat);
  return { x: box.left + p.x + 0.5, y: box.top + p.y + 0.5 };
}

async function clickMap(page, lon, lat) {
  const p = await mapPoint(page, lon, lat);
  await page.mouse.click(p.x, p.y);
}

// Texas is the map's sixth spot (in reading order); which of its hover and
// click pictures show.
const TEXAS = 6;
const texasPictures = (page) => page.evaluate((m, n) => [`HOVER${n}`, `CLICK${n}`].map((k) => {
  const e = document.getElementById(`${m}_${k}`);
  return Boolean(e) && getComputedStyle(e).display !== 'none';
}), MAP, TEXAS);

const src = (page, id) => page.evaluate((i) => document.getElementById(i).getAttribute('src'), id);

browserTest('images page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());

  await t.test('the map is a picture and its states are hot spots', async () => {
    const page = await openImages(browser, server.base);
    await page.waitForFunction((id) => {
      const img = document.getElementById(id);
      return img && img.complete && img.naturalWidth > 0;
    }, { timeout: 10000 }, `${MAP}_IMG`);
    const info = await page.evaluate(async (id) => {
      const img = document.getElementById(id);
      const bytes = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
      return {
        w: img.naturalWidth, h: img.naturalHeight, magic: String.fromCharCode(...bytes.slice(0, 4)),
        usemap: img.useMap, mapName: document.querySelector('map').name,
        areas: [...document.querySelectorAll('map area')].map((a) => a.getAttribute('name')),
      };
    }, `${MAP}_IMG`);
    assert.deepEqual([info.w, info.h, info.magic], [540, 360, 'GIF8']);
    assert.equal(info.usemap, `#${info.mapName}`);
    // In reading order: by the top of each outline, then by its left.
    assert.deepEqual(info.areas,
      ['Oregon', 'NY', 'California', 'NEVADA', 'OHIO', 'TEXAS', 'NC', 'Georgia', 'FLORIDA']);

    await submitted(page, () => clickMap(page, -120.5, 44.0));
    assert.equal(await page.$eval('#IWLABEL4', (e) => e.textContent), 'Oregon');
    await submitted(page, () => clickMap(page, -99, 31.5));
    assert.equal(await page.$eval('#IWLABEL4', (e) => e.textContent), 'Texas: the largest of the lower states');
    await submitted(page, () => clickMap(page, -78.5, 35.6));
    assert.equal(await page.$eval('#IWLABEL4', (e) => e.textContent), 'North Carolina');

    // Beside every polygon: the sea, and land of a state without a spot.
    await page.evaluate(() => { window.qorSamePage = true; });
    await clickMap(page, -122, 30);
    await clickMap(page, -90, 40);
    await pause(700);
    assert.equal(await page.evaluate(() => window.qorSamePage), true, 'no submit');
    assert.equal(await page.$eval('#IWLABEL4', (e) => e.textContent), 'North Carolina');

    // A state under the pointer shows its hover picture, cut to its outline;
    // a press swaps in the click picture until the release submits; leaving
    // the state hides both.
    assert.deepEqual(await texasPictures(page), [false, false]);
    const texas = await mapPoint(page, -99, 31.5);
    await page.mouse.move(texas.x, texas.y);
    assert.deepEqual(await texasPictures(page), [true, false]);
    const cut = await page.evaluate((id, at) => {
      const img = document.getElementById(id);
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const a = g.getImageData(0, 0, c.width, c.height).data;
      let clear = 0;
      for (let i = 3; i < a.length; i += 4) clear += a[i] === 0;
      // The pointer's pixel, inside the state, within the picture.
      const x = at.x - img.offsetLeft, y = at.y - img.offsetTop;
      return { complete: img.complete, clear, under: a[(y * c.width + x) * 4 + 3] };
    }, `${MAP}_HOVER${TEXAS}`, project(-99, 31.5));
    // Transparent beside the outline (the box's corners), the wash within.
    assert.ok(cut.complete && cut.clear > 0 && cut.under > 0, JSON.stringify(cut));
    await page.screenshot({ path: path.join(BINARY_DIR, `images-map-hover-${browser.name}.png`),
      clip: { x: texas.x - 150, y: texas.y - 140, width: 300, height: 220 } });
    await page.mouse.down();
    assert.deepEqual(await texasPictures(page), [false, true]);
    await submitted(page, () => page.mouse.up());
    assert.equal(await page.$eval('#IWLABEL4', (e) => e.textContent), 'Texas: the largest of the lower states');
    const sea = await mapPoint(page, -122, 30);
    await page.mouse.move(sea.x, sea.y);
    await page.mouse.move(texas.x, texas.y);
    assert.deepEqual(await texasPictures(page), [true, false]);
    await page.mouse.move(sea.x, sea.y);
    assert.deepEqual(await texasPictures(page), [false, false]);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('pictures, frames and picture-only buttons are named from their pages', async () => {
    // The name assistive technology gives an element, as far as these
    // controls use the naming rules: aria-label, a link's picture's alt
    // text, alt, title.
    const nameOf = (page, selector) => page.$eval(selector, (e) => {
      const img = e.tagName === 'A' ? e.querySelector('img') : null;
      return (e.getAttribute('aria-label') || (img && img.getAttribute('alt')) || e.getAttribute('alt') ||
        e.getAttribute('title') || '').trim();
    });
    // Every picture, frame, slider and button of the page with no name.
    // (A picture inside a named button or link is part of it.)
    const unnamed = (page) => page.$$eval('img, iframe, [role=slider], [role=button], a[href]', (list) => {
      const named = (e) => {
        const img = e.tagName === 'A' ? e.querySelector('img') : null;
        const text = e.tagName === 'IMG' || e.tagName === 'IFRAME' ? '' : e.textContent.trim();
        return !!(e.getAttribute('aria-label') || e.getAttribute('alt') || e.getAttribute('title') || text ||
          (img && img.getAttribute('alt')));
      };
      return list.filter((e) => (e.getClientRects().length > 0 || e.tagName === 'A') && !e.closest('[aria-hidden=true]'))
        .filter((e) => {
          const owner = e.parentElement && e.parentElement.closest('[role=button], a[href], button');
          return !named(e) && !(owner && named(owner));
        }).map((e) => e.id || e.getAttribute('name') || e.outerHTML.slice(0, 80));
    });
    const pages = [
      [6, [['a[name="QORADVIMAGEBUTTON1"]', 'Three state image button'], ['#QORFADEIMAGE1_IMG', 'Fading picture'],
           ['#QORADVIMAGE1_IMG', 'Hovering picture']]],
      [1, [[`#${ED}editorDiv`, 'QVO HTML editor']]],
      [19, [['#QORADVSELECTOR3cell', 'Text Alignment'], ['#QORADVSELECTOR4cell', 'Font color'],
            ['#QORADVSELECTOR5cell', 'Background color']]],
      [21, [['#QORSMOOTHGAUGE1_IMG', 'Gauge value']]],
      // The grid's row-selection boxes and its way into editing.
      [31, [['span[onclick^="CToggle(QORADVWEBGRID1Obj,0,"]', 'Select row 1'],
            ['span[onclick^="CToggle(QORADVWEBGRID1Obj,4,"]', 'Select row 5']]],
      [37, [['#G0hl', 'Edit the grid']]],
    ];
    const page = await openSession(browser, server.base);
    await page.setViewport({ width: 1100, height: 950 });
    for (const [item, named] of pages) {
      await submitted(page, () => page.click(`#${MENU}it${item}`));
      for (const [selector, name] of named) assert.equal(await nameOf(page, selector), name, selector);
      assert.deepEqual(await unnamed(page), [], `page of item ${item}`);
      // Where the browser gives its accessibility tree, it agrees.
      const tree = await page.accessibility.snapshot({ interestingOnly: true }).catch(() => null);
      if (tree) {
        const names = [];
        const walk = (n) => { names.push(n.name); (n.children || []).forEach(walk); };
        walk(tree);
        for (const [, name] of named) assert.ok(names.includes(name), name);
      }
    }
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('hover picture, fading picture and the image button', async () => {
    const page = await openImages(browser, server.base);
    const plain = await src(page, 'QORADVIMAGE1_IMG');
    await page.hover('#QORADVIMAGE1_IMG');
    await page.waitForFunction((s) => document.getElementById('QORADVIMAGE1_IMG').getAttribute('src') !== s,
      {}, plain);
    await page.mouse.move(5, 5);
    await page.waitForFunction((s) => document.getElementById('QORADVIMAGE1_IMG').getAttribute('src') === s,
      {}, plain);

    const opacity = () => page.evaluate(() =>
      Number(getComputedStyle(document.getElementById('QORFADEIMAGE1_IMG')).opacity));
    assert.equal(await opacity(), 0.4);
    await page.hover('#QORFADEIMAGE1_IMG');
    await page.waitForFunction(() =>
      Number(getComputedStyle(document.getElementById('QORFADEIMAGE1_IMG')).opacity) === 1);
    // Every step is recorded in the page: on a loaded machine the whole fade
    // can be over before a wait from here would start looking.
    await page.evaluate(() => {
      const img = document.getElementById('QORFADEIMAGE1_IMG');
      window.qorOpacities = [];
      new MutationObserver(() => window.qorOpacities.push(Number(getComputedStyle(img).opacity)))
        .observe(img, { attributes: true, attributeFilter: ['style'] });
    });
    await page.mouse.move(5, 5);
    await page.waitForFunction(() =>
      Number(getComputedStyle(document.getElementById('QORFADEIMAGE1_IMG')).opacity) === 0.4);
    // It fades by steps, not at once.
    const steps = await page.evaluate(() => window.qorOpacities);
    assert.ok(steps.some((v) => v < 1 && v > 0.4), `opacities on the way: ${steps}`);

    const B = '#QORADVIMAGEBUTTON1_IMG';
    const states = [await src(page, 'QORADVIMAGEBUTTON1_IMG')];
    await page.hover(B);
    states.push(await src(page, 'QORADVIMAGEBUTTON1_IMG'));
    await page.evaluate(() => { window.qorSamePage = true; });
    await page.mouse.down();
    states.push(await src(page, 'QORADVIMAGEBUTTON1_IMG'));
    await page.mouse.up();
    states.push(await src(page, 'QORADVIMAGEBUTTON1_IMG'));
    await page.mouse.move(5, 5);
    states.push(await src(page, 'QORADVIMAGEBUTTON1_IMG'));
    assert.equal(new Set(states.slice(0, 3)).size, 3, `normal, hot and down differ: ${states}`);
    assert.equal(states[3], states[1], 'hot again on release');
    assert.equal(states[4], states[0], 'normal when the pointer leaves');
    await pause(300);
    assert.equal(await page.evaluate(() => window.qorSamePage), true, 'a click without handlers stays');
    for (const id of ['QORADVIMAGE1_IMG', 'QORADVIMAGEBUTTON1_IMG', 'QORFADEIMAGE1_IMG']) {
      assert.ok(await page.evaluate((i) => document.getElementById(i).naturalWidth > 0, id), id);
    }
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});

async function openEditor(browser, base) {
  const page = await openSession(browser, base);
  await page.setViewport({ width: 1100, height: 950 });
  await submitted(page, () => page.click(`#${MENU}it1`));
  await waitEditor(page);
  return page;
}

async function waitEditor(page) {
  await page.waitForFunction((id) => {
    const f = document.getElementById(id + 'editorDiv');
    return f && f.contentDocument && f.contentDocument.body && f.contentDocument.body.innerHTML.length > 0 &&
      f.contentDocument.designMode === 'on';
  }, { timeout: 10000 }, ED);
}

const editorHTML = (page) => page.evaluate((id) =>
  document.getElementById(id + 'editorDiv').contentDocument.body.innerHTML, ED);

browserTest('HTML editor page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());

  await t.test('bold, italic and a typed line reach the memo, escaped', async () => {
    const page = await openEditor(browser, server.base);
    assert.equal((await editorHTML(page)).trim(), 'This is an example of a HTML editor.');
    const toolbar = await page.evaluate((id) => [...document.querySelectorAll(`img.${id}ToolBarButton`)]
      .map((i) => ({ ok: i.complete && i.naturalWidth === 20, title: i.title })), ED);
    assert.equal(toolbar.length, 19);
    assert.ok(toolbar.every((b) => b.ok), JSON.stringify(toolbar));
    assert.equal(await page.$$eval('select', (s) => s.length), 5);

    // Select the whole text, make it bold and italic.
    await page.click(`#${ED}editorDiv`);
    await page.evaluate((id) => {
      const d = document.getElementById(id + 'editorDiv').contentDocument;
      const r = d.createRange();
      r.selectNodeContents(d.body);
      d.getSelection().removeAllRanges();
      d.getSelection().addRange(r);
    }, ED);
    await page.click(`#${ED}i1`);
    await page.click(`#${ED}i2`);
    await page.waitForFunction((id) => {
      const b = document.getElementById(id + 'editorDiv').contentDocument.body;
      return b.querySelector('b i, i b, b em, strong i, strong em') !== null;
    }, {}, ED);

    // A new line typed at the end, with text that would close a text area.
    await page.click(`#${ED}editorDiv`);
    await page.evaluate((id) => {
      const d = document.getElementById(id + 'editorDiv').contentDocument;
      const r = d.createRange();
      r.selectNodeContents(d.body);
      r.collapse(false);
      d.getSelection().removeAllRanges();
      d.getSelection().addRange(r);
    }, ED);
    await page.keyboard.press('Enter');
    await page.keyboard.type('A typed line </textarea><b>');
    await page.waitForFunction((id) =>
      document.getElementById(id + 'editorDiv').contentDocument.body.textContent.includes('A typed line'), {}, ED);

    await submitted(page, () => page.click('input[value="Get text from html editor"]'));
    const memo = await value(page, '#IWMEMO1');
    assert.match(memo, /<(b|strong)>/i, memo);
    assert.match(memo, /<(i|em)>/i, memo);
    assert.ok(memo.includes('This is an example of a HTML editor.'), memo);
    assert.ok(memo.includes('A typed line &lt;/textarea&gt;&lt;b&gt;'), memo);
    // The editor keeps what it was given, and the memo holds it as text.
    await waitEditor(page);
    assert.ok((await editorHTML(page)).includes('A typed line &lt;/textarea&gt;&lt;b&gt;'));
    assert.equal(await page.$$eval('#IWMEMO1 *', (e) => e.length), 0);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('a tool or list used from the keyboard keeps the focus, so Enter after it keeps the text', async () => {
    const page = await openEditor(browser, server.base);
    const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
    const textNow = () => page.evaluate((id) =>
      document.getElementById(id + 'editorDiv').contentDocument.body.textContent, ED);
    const original = await textNow();
    // Everything selected in the editor, then back to Underline by Shift+Tab.
    await page.click(`#${ED}editorDiv`);
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    for (let i = 0; i < 30 && await focused() !== `${ED}i3`; i++) {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
    }
    assert.equal(await focused(), `${ED}i3`);
    await page.keyboard.press(' ');
    await page.waitForFunction((id) =>
      document.getElementById(id + 'editorDiv').contentDocument.body.querySelector('u') !== null, {}, ED);
    assert.equal(await focused(), `${ED}i3`);
    // Enter presses Underline again, and replaces nothing.
    await page.keyboard.press('Enter');
    await page.waitForFunction((id) =>
      document.getElementById(id + 'editorDiv').contentDocument.body.querySelector('u') === null, {}, ED);
    await page.keyboard.press(' ');
    assert.equal(await textNow(), original);
    assert.equal(await focused(), `${ED}i3`);

    // The size list: the arrows step through it without applying; Enter
    // applies the entry and keeps the focus on the list.
    const sized = () => page.evaluate((id) =>
      document.getElementById(id + 'editorDiv').contentDocument.body.querySelector('font[size], span[style*="font-size"]')
        ?.outerHTML ?? '', ED);
    await page.focus(`#${ED}fontSizeList`);
    await page.keyboard.press('ArrowDown');
    await pause(300);
    assert.equal(await value(page, `#${ED}fontSizeList`), '4');
    assert.equal(await sized(), '');
    assert.equal(await focused(), `${ED}fontSizeList`);
    await page.keyboard.press('Enter');
    await page.waitForFunction((id) => document.getElementById(id + 'editorDiv').contentDocument.body
      .querySelector('font[size="4"], span[style*="font-size"]') !== null, {}, ED);
    assert.equal(await focused(), `${ED}fontSizeList`);
    await page.keyboard.press('Enter');
    assert.equal(await textNow(), original);
    // Stepping on and leaving without Enter shows the applied entry again.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, `#${ED}fontSizeList`), '4');

    // What is saved is the text the editor shows.
    await submitted(page, () => page.click('input[value="Get text from html editor"]'));
    const memo = await value(page, '#IWMEMO1');
    assert.ok(memo.includes(original), memo);
    assert.match(memo, /size="4"|font-size/, memo);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the text comes back unchanged through five submits', async () => {
    const page = await openEditor(browser, server.base);
    await page.click(`#${ED}editorDiv`);
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type('  two blanks first & <three> after');
    await page.waitForFunction((id) =>
      document.getElementById(id + 'editorDiv').contentDocument.body.textContent.includes('after'), {}, ED);
    const shown = [];
    for (let i = 0; i < 5; i++) {
      await submitted(page, () => page.click('input[value="Get text from html editor"]'));
      await waitEditor(page);
      shown.push([await editorHTML(page), await value(page, '#IWMEMO1')]);
    }
    assert.match(shown[0][0], /two blanks first &amp; &lt;three&gt; after/);
    assert.ok(!/^\s/.test(shown[0][0]), JSON.stringify(shown[0][0]));
    for (const s of shown) assert.deepEqual(s, shown[0]);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('posted markup never becomes live in the page', async () => {
    const page = await openEditor(browser, server.base);
    const hostile = 'x</textarea><script>window.qorPwned=1</script><img src="/nothing" onerror="parent.qorPwned=2">';
    await page.evaluate((id, h) => { document.getElementsByName(id)[0].value = h; }, ED, hostile);
    await submitted(page, () => page.click('input[value="Get text from html editor"]'));
    await waitEditor(page);
    await pause(500);
    assert.equal(await page.evaluate(() => window.qorPwned), undefined);
    assert.equal(await value(page, '#IWMEMO1'), hostile);
    // The markup is in the editor, inert.
    assert.equal(await page.evaluate((id) =>
      document.getElementById(id + 'editorDiv').contentDocument.querySelectorAll('img[onerror]').length, ED), 1);
    assert.equal(await page.$$eval('script', (s) => s.filter((e) => e.textContent === 'window.qorPwned=1').length), 0);
    await page.close();
  });
});
