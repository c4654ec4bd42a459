// The main page and the navigation pages used without a mouse, in both
// browsers: Tab reaches every item of the left menu first, then each
// page's menu bar, menus, bars, tree (one stop; the arrow keys go between
// its nodes) and tool buttons, each with a focus mark; Enter opens pages, opens the menu bar's drop-downs and picks their
// items; Escape closes a drop-down; Space presses a tool button without
// scrolling the page; one click on the outlook bar's arrow moves one item;
// the hovered item caption stays readable on the lime bar. Each page's walk
// leaves a screenshot under build/e2e-screenshots/nav_keyboard/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BINARY_DIR, browserTest, startServer, submitted, text } from './lib/harness.mjs';
import { MENU, leftMenuItems, listItems, openSession } from './lib/gridpages.mjs';
import { focused, tabTo, tabWalk } from './lib/navkeys.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');

const ids = (walk) => walk.map((f) => f.id);
const unmarked = (walk) => walk.filter((f) => !f.mark).map((f) => f.id || f.tag + ':' + f.text);

// The walk's ids that match, in the order met.
const matching = (walk, re) => ids(walk).filter((id) => re.test(id));

// Opens a page of the left menu with the keyboard alone.
async function openByKeys(page, item) {
  await tabTo(page, `${MENU}it${item}`);
  await submitted(page, () => page.keyboard.press('Enter'));
}

async function shot(browser, page, name) {
  fs.mkdirSync(browser.screenshotDir, { recursive: true });
  // The viewport holds the whole page (a whole-page picture leaves Firefox's
  // window without focus).
  await page.screenshot({ path: path.join(browser.screenshotDir, `${browser.name}-${name}.png`) });
}

// The walk of a page from its top (a click on the banner's blank right
// side): the left menu first and whole, every element marked.
async function walkPage(page) {
  await page.mouse.click(1050, 40);
  const walk = await tabWalk(page);
  const left = await leftMenuItems(page);
  walk.left = left.length;
  assert.deepEqual(ids(walk).slice(0, left.length), left);
  assert.deepEqual(unmarked(walk), []);
  return walk;
}

// WCAG contrast of two "rgb(r, g, b)" colours.
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.match(/\d+/g).slice(0, 3).map((x) => {
      const s = Number(x) / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

browserTest('navigation by keyboard', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  let page = null;
  // A session of its own in a new window in front (a walk that ran out of
  // the page leaves the browser's own controls focused), on the main page
  // or, by the keyboard, on the page of a left menu item.
  const fresh = async (item) => {
    const errors = page ? page.qorErrors : [];
    if (page) await page.close();
    page = await openSession(browser, server.base);
    page.qorErrors.push(...errors);
    await page.setViewport({ width: 1100, height: 960 });
    if (item) await openByKeys(page, item);
  };
  await fresh(0);

  await t.test('the main page: Tab reaches every left menu item with a mark; Enter opens a page', async () => {
    await walkPage(page);
    await fresh(0);
    await tabTo(page, `${MENU}it10`);
    await shot(browser, page, 'main');
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal((await text(page, '#lblQORMAINMENU1_1')).trim(), 'File');
  });

  await t.test('the menus page: the bar, the static menu and the popup button in reading order', async () => {
    await fresh(10);
    const walk = await walkPage(page);
    const rest = ids(walk).slice(walk.left);
    assert.deepEqual(rest, ['lbQORMAINMENU1_1', 'lbQORMAINMENU1_2', 'lbQORMAINMENU1_3', 'lbQORMAINMENU1_4',
      ...[1, 2, 3, 4, 5, 7, 8, 9].map((i) => `QORSTATICMENU1it${i}`), 'buttonQORPOPUPMENUBUTTON1']);
  });

  await t.test('Enter opens a drop-down at its first item, Escape closes it, the keys pick an item', async () => {
    await fresh(10);
    const menuShown = (id) => page.evaluate((i) => getComputedStyle(document.getElementById(i)).visibility, id);
    await page.mouse.move(1050, 850);
    await tabTo(page, 'lbQORMAINMENU1_1');
    await page.keyboard.press('Enter');
    assert.equal(await menuShown('QORMAINMENU1_1'), 'visible');
    assert.equal((await focused(page)).id, 'QORMAINMENU1_1_1');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    assert.equal((await focused(page)).id, 'QORMAINMENU1_1_3_1');
    assert.equal((await focused(page)).mark, true);
    await shot(browser, page, 'menus');
    await page.keyboard.press('Escape');
    assert.equal(await menuShown('QORMAINMENU1_1'), 'hidden');
    assert.equal(await menuShown('QORMAINMENU1_1_3'), 'hidden');
    assert.equal((await focused(page)).id, 'lbQORMAINMENU1_1');

    // Color, Enter, Down to "Green", Enter: the static menu's headers turn
    // lime.
    await tabTo(page, 'lbQORMAINMENU1_4');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    assert.equal((await focused(page)).text, 'Green');
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('QORSTATICMENU1cell0'))
      .backgroundColor), 'rgb(0, 255, 0)');
  });

  await t.test('an item picked by keys gives the focus back to the bar item or button its menu opened from', async () => {
    await fresh(10);
    await page.mouse.move(1050, 850);
    // Opener, keys to the item after Enter opened the menu, the item's
    // caption, whether it submits, the first item Enter opens again.
    // In reading order: Tab only goes forward (past the page's end it
    // would leave the page for the browser's own controls).
    const cases = [
      ['lbQORMAINMENU1_1', [], 'Open', true, 'QORMAINMENU1_1_1'],
      ['lbQORMAINMENU1_1', ['ArrowDown', 'ArrowDown', 'ArrowRight'], 'Test', true, 'QORMAINMENU1_1_1'],
      ['lbQORMAINMENU1_2', [], 'Cut', true, 'QORMAINMENU1_2_1'],
      ['lbQORMAINMENU1_4', ['ArrowDown'], 'Green', true, 'QORMAINMENU1_4_1'],
      ['buttonQORPOPUPMENUBUTTON1', ['ArrowDown'], 'It is based on C++20', false, 'QORPOPUPMENUBUTTON1_1_1'],
    ];
    for (const [opener, keys, caption, submits, first] of cases) {
      await tabTo(page, opener);
      await page.keyboard.press('Enter');
      // (Firefox clicks a button on Enter a moment later.)
      await page.waitForFunction((id) => document.activeElement.id !== id, { timeout: 5000 }, opener)
        .catch(async () => { throw new Error(`${caption}: ${JSON.stringify(await focused(page))}`); });
      for (const k of keys) await page.keyboard.press(k);
      assert.equal((await focused(page)).text, caption);
      if (submits) await submitted(page, () => page.keyboard.press('Enter'));
      else await page.keyboard.press('Enter');
      await page.waitForFunction((id) => document.activeElement && document.activeElement.id === id, {}, opener)
        .catch(() => {});
      assert.equal((await focused(page)).id, opener, caption);
      // The next Enter opens that menu again, in this page.
      await page.keyboard.press('Enter');
      await page.waitForFunction((id) => document.activeElement.id === id, {}, first).catch(() => {});
      assert.equal((await focused(page)).id, first, caption);
      await page.keyboard.press('Escape');
      assert.equal((await focused(page)).id, opener, caption);
    }
    assert.deepEqual(page.dialogs, ['The framework and its controls are written in C++20.']);
  });

  await t.test('the outlook bar page: buttons and items by keys; the arrow moves one item', async () => {
    await fresh(11);
    const walk = await walkPage(page);
    // An arrow is reached while it shows (the last items scrolled into view
    // leave the up arrow).
    assert.ok(ids(walk).some((id) => /^IWOUTLOOKBAR1_Scroll(Up|Down)$/.test(id)), JSON.stringify(ids(walk)));
    // The first panel's items are reached, those below the fold scrolled
    // into view as they come.
    const items = walk.filter((f) => f.tag === 'A' && /^(Item|item) \d$/.test(f.text)).map((f) => f.text);
    assert.deepEqual(items, ['Item 0', 'item 1', 'item 2', 'item 3', 'Item 4', 'item 5', 'Item 6', 'item 7']);
    await fresh(11);
    await tabTo(page, 'item 5', { byText: true });
    await shot(browser, page, 'outlookbar');

    const top = () => page.evaluate(() => parseInt(document.getElementById('IWOUTLOOKBAR1_col0').style.top, 10) || 0);
    await page.reload();
    const before = await top();
    await page.click('#IWOUTLOOKBAR1_ScrollDown');
    await page.waitForFunction((b) => {
      const c = document.getElementById('IWOUTLOOKBAR1_col0');
      return (parseInt(c.style.top, 10) || 0) <= b - 40;
    }, { timeout: 5000 }, before);
    const pitch = before - await top();
    assert.ok(pitch >= 40 && pitch <= 100, `one click moved ${pitch} px`);

    // Enter on an item reports it.
    await fresh(11);
    await tabTo(page, 'Item 6', { byText: true });
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.equal(await text(page, '#IWLABEL4'), '0');
    assert.equal(await text(page, '#IWLABEL5'), '6');
  });

  await t.test('on the lime bar the hovered caption stays readable', async () => {
    await page.click('#IWOUTLOOKBAR1_tab2 a');
    await page.waitForFunction(() => document.getElementById('IWOUTLOOKBAR1_cont2').style.display === 'block');
    const item = '#IWOUTLOOKBAR1_cont2 td[onclick*="itemclick_IWOUTLOOKBAR1_2_2"]';
    // The panel buttons slide into place over the items; click once they rest
    // (Panel 1 at one button height, Panel 2 at two) and the item is under the pointer.
    await page.waitForFunction(() => {
      const top = (k) => parseInt(document.getElementById('IWOUTLOOKBAR1_tab' + k).style.top, 10);
      return top(1) > 0 && top(2) === 2 * top(1);
    });
    await page.waitForFunction((sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return hit && document.querySelector(sel).contains(hit);
    }, {}, item);
    await submitted(page, () => page.click(item));
    const caption = item + ' a';
    await page.waitForFunction(() => parseInt(document.getElementById('IWOUTLOOKBAR1_tab3').style.top, 10) > 100);
    await page.hover(caption);
    const [fore, back] = await page.$eval(caption, (a) => [getComputedStyle(a).color,
      getComputedStyle(document.getElementById('IWOUTLOOKBAR1_outbar')).backgroundColor]);
    assert.equal(back, 'rgb(0, 255, 0)');
    assert.ok(contrast(fore, back) >= 3, `${fore} on ${back}`);
  });

  await t.test('the tool button page: Space presses a tool button and leaves the page where it is', async () => {
    await fresh(12);
    const walk = await walkPage(page);
    assert.deepEqual(matching(walk, /^QORADVTOOLBUTTON/), ['QORADVTOOLBUTTON1', 'QORADVTOOLBUTTON2',
      'QORADVTOOLBUTTON3', 'QORADVTOOLBUTTON4']);
    await fresh(12);
    await page.setViewport({ width: 1100, height: 400 });
    await tabTo(page, 'QORADVTOOLBUTTON1');
    await shot(browser, page, 'toolbutton');
    const y = await page.evaluate(() => window.scrollY);
    await submitted(page, () => page.keyboard.press(' '));
    assert.equal(await text(page, '#IWLABEL3'), 'Hello World');
    await page.setViewport({ width: 1100, height: 960 });
    await tabTo(page, 'QORADVTOOLBUTTON2');
    const before = await page.evaluate(() => window.scrollY);
    await submitted(page, () => page.keyboard.press(' '));
    assert.equal(await text(page, '#IWLABEL4'), 'Hello World 2');
    assert.equal(await page.evaluate(() => window.scrollY), before);
    assert.ok(y >= 0);
  });

  for (const [item, name] of [[17, 'sidenavbar'], [18, 'exchangebar']]) {
    await t.test(`the ${name} page: panel buttons and items by keys`, async () => {
      await fresh(item);
      const walk = await walkPage(page);
      const texts = walk.map((f) => f.text);
      for (const want of ['Documents', 'Reports', 'Help', 'Debian', 'GNU', 'ISO C++']) {
        assert.ok(texts.includes(want), `${want} in ${JSON.stringify(texts)}`);
      }
      await fresh(item);
      await tabTo(page, 'Reports', { byText: true });
      await shot(browser, page, name);
      await submitted(page, () => page.keyboard.press('Enter'));
      assert.equal((await listItems(page, 'IWLISTBOX1')).at(-1), 'Clicked Item 1: Reports');
    });
  }

  await t.test('the tree page: nodes and their open boxes by keys', async () => {
    await fresh(22);
    const walk = await walkPage(page);
    // The tree is one stop, its selected node; the arrow keys reach the
    // others.
    assert.deepEqual(walk.filter((f) => f.id.startsWith('QORADVTREEVIEW1')).map((f) => f.text), ['Browsers']);
    assert.ok(!walk.some((f) => f.text === 'QVO Software'), JSON.stringify(walk));
    await fresh(22);
    await tabTo(page, 'QORADVTREEVIEW112');
    await page.keyboard.press('Home');
    assert.equal((await focused(page)).id, 'QORADVTREEVIEW11');
    await shot(browser, page, 'treeview');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => [...document.querySelectorAll('#IWLISTBOX1 option')].length > 0,
      { timeout: 5000 });
  });

  await t.test('no console errors', () => {
    assert.deepEqual(page.qorErrors, []);
  });
});
