// The menu client script in both browsers, on a test page whose main menu
// opens on click and reports clicks by callback: raising and pressing root
// labels, moving along the bar while a menu is open, a root item without
// sub-items, client events, disabled items, list boxes hidden under open
// menus, fading, and the popup menu's submenus and callbacks.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, pause, startServer, text } from './lib/harness.mjs';
import { leaveMenus as leave, mark, marked, style, visible, waitVisible } from './lib/menus.mjs';

const APP = path.join(BINARY_DIR, 'controls', 'navigation', 'qor_menu_testapp');

const clicked = (page, caption) =>
  page.waitForFunction((c) => document.getElementById('CLICKED').textContent === c, {}, caption);
const leaveMenus = (page) => leave(page, 780, 480);

browserTest('menu client script', async (t, browser) => {
  const server = await startServer(APP);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 500 });
  await page.goto(server.base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  await mark(page);

  await t.test('with open on click, hovering raises a root label and a click opens its menu', async () => {
    await page.hover('#lblBAR_1');
    await pause(200);
    assert.equal(await visible(page, 'BAR_1'), false);
    assert.equal(await style(page, 'lbBAR_1', 'borderTopColor'), 'rgb(255, 255, 255)', 'raised');
    await page.click('#lblBAR_1');
    await waitVisible(page, 'BAR_1');
    assert.equal(await style(page, 'lbBAR_1', 'borderTopColor'), 'rgb(160, 160, 160)', 'pressed');
    // Along the bar the next menu opens without a click.
    await page.hover('#lblBAR_3');
    await waitVisible(page, 'BAR_3');
    assert.equal(await visible(page, 'BAR_1'), false);
    assert.equal(await style(page, 'lbBAR_1', 'borderTopColor'), 'rgb(240, 240, 240)', 'back to normal');
  });

  await t.test('a disabled item neither lights up nor reports; an enabled one reports by callback', async () => {
    const before = await style(page, 'BAR_3_2t', 'backgroundColor');
    await page.hover('#BAR_3_2t');
    await page.click('#BAR_3_2t');
    await pause(300);
    assert.equal(await style(page, 'BAR_3_2t', 'backgroundColor'), before);
    assert.equal(await text(page, '#CLICKED'), 'none');
    // The client event runs its script, then reports.
    await page.hover('#BAR_3_1t');
    assert.equal(await style(page, 'BAR_3_1t', 'backgroundColor'), 'rgb(166, 202, 240)');
    await page.click('#BAR_3_1t');
    await clicked(page, 'Cut');
    assert.equal(await page.evaluate(() => window.qorCut), 1);
    assert.equal(await marked(page), true, 'no submit');
    await leaveMenus(page);
  });

  await t.test('a list box under an open menu hides until the menu closes', async () => {
    assert.equal(await visible(page, 'LIST'), true);
    await page.click('#lblBAR_1');
    await waitVisible(page, 'BAR_1');
    assert.equal(await visible(page, 'LIST'), false);
    await page.hover('#BAR_1_3l');
    await waitVisible(page, 'BAR_1_3');
    await page.click('#BAR_1_3_2t');
    await clicked(page, 'b.txt');
    await leaveMenus(page);
    assert.equal(await visible(page, 'LIST'), true);
  });

  await t.test('a root item without sub-items shows pressed and reports', async () => {
    await page.hover('#lblBAR_2');
    await page.click('#lblBAR_2');
    assert.equal(await style(page, 'lbBAR_2', 'borderTopColor'), 'rgb(160, 160, 160)');
    await clicked(page, 'Go');
    assert.equal(await marked(page), true);
    await leaveMenus(page);
  });

  await t.test('with fade steps a menu fades in and out', async () => {
    // Every opacity the menu takes is recorded, however fast the fade runs
    // (the last step out and the hiding land in one record).
    await page.evaluate(() => {
      BARarray[20] = '10';
      window.qorOpacities = [];
      const menu = document.getElementById('BAR_1');
      new MutationObserver(() => window.qorOpacities.push(menu.style.opacity))
        .observe(menu, { attributes: true, attributeFilter: ['style'] });
    });
    const steps = () => page.evaluate(() => window.qorOpacities.filter((o, i, all) => o !== '' && o !== all[i - 1])
      .map(Number));
    await page.hover('#lblBAR_1');
    await page.click('#lblBAR_1');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('BAR_1')).opacity === '1' &&
                                     window.qorOpacities.length > 0 && window.qorOpacities.at(-1) === '');
    assert.deepEqual(await steps(), [0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9], 'in');
    await page.evaluate(() => { window.qorOpacities = []; });
    await page.mouse.move(780, 480);
    await waitVisible(page, 'BAR_1', false);
    assert.deepEqual(await steps(), [0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1], 'out');
    assert.equal(await style(page, 'BAR_1', 'opacity'), '1', 'restored once hidden');
    await page.evaluate(() => { BARarray[20] = '0'; });
  });

  await t.test('the popup menu opens beside its button, its submenu beside its row', async () => {
    // A window with room for both on the right.
    await page.setViewport({ width: 1280, height: 500 });
    await page.click('#buttonPOP');
    await waitVisible(page, 'POP_1');
    const button = await page.$eval('#buttonPOP', (b) => b.getBoundingClientRect().toJSON());
    const menu = await page.$eval('#POP_1', (m) => m.getBoundingClientRect().toJSON());
    assert.ok(Math.abs(menu.left - button.right) <= 2 && Math.abs(menu.top - button.top - 1) <= 2,
              JSON.stringify([button, menu]));
    await page.hover('#POP_1_1l');
    await waitVisible(page, 'POP_1_1');
    const sub = await page.$eval('#POP_1_1', (m) => m.getBoundingClientRect().toJSON());
    assert.ok(sub.left >= menu.right - 4, JSON.stringify([menu, sub]));
    await page.click('#POP_1_1_1t');
    await clicked(page, 'popup Deep');
    await page.click('#buttonPOP');
    await waitVisible(page, 'POP_1');
    await page.click('#POP_1_2t');
    await clicked(page, 'popup Plain');
    assert.equal(await marked(page), true);
  });

  await t.test('in a narrow or low window the popup and its submenu open where they fit', async () => {
    const boxOf = (id) => page.$eval(`#${id}`, (e) => e.getBoundingClientRect().toJSON());
    const inWindow = (r) => page.evaluate((b) => {
      const root = document.documentElement;
      return b.left >= 0 && b.top >= 0 && b.right <= root.clientWidth && b.bottom <= root.clientHeight;
    }, r);
    const open = async () => {
      await page.mouse.click(5, 5);
      await waitVisible(page, 'POP_1', false);
      await page.click('#buttonPOP');
      await waitVisible(page, 'POP_1');
      return { button: await boxOf('buttonPOP'), menu: await boxOf('POP_1') };
    };
    // 800 px: the menu fits on the right; its submenu would not, and opens
    // on the left of the menu.
    await page.setViewport({ width: 800, height: 500 });
    let { button, menu } = await open();
    assert.ok(Math.abs(menu.left - button.right) <= 2, JSON.stringify([button, menu]));
    await page.hover('#POP_1_1l');
    await waitVisible(page, 'POP_1_1');
    const sub = await boxOf('POP_1_1');
    assert.ok(sub.right <= menu.left + 4 && sub.right >= menu.left - 4, JSON.stringify([menu, sub]));
    assert.ok(await inWindow(sub), JSON.stringify(sub));
    await page.click('#POP_1_1_1t');
    await clicked(page, 'popup Deep');
    // 560 px: the menu opens on the left of its button.
    await page.setViewport({ width: 560, height: 500 });
    ({ button, menu } = await open());
    assert.ok(Math.abs(menu.right - button.left) <= 2, JSON.stringify([button, menu]));
    assert.ok(await inWindow(menu), JSON.stringify(menu));
    // 230 px high: the menu moves up until its last item shows, and works.
    await page.setViewport({ width: 1280, height: 230 });
    ({ button, menu } = await open());
    assert.ok(menu.top < button.top && await inWindow(menu), JSON.stringify([button, menu]));
    await page.click('#POP_1_2t');
    await clicked(page, 'popup Plain');
    await page.setViewport({ width: 800, height: 500 });
  });

  await t.test('no console errors', () => {
    assert.deepEqual(page.qorErrors, []);
  });
});
