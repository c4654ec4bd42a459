// The menus page in both browsers: it opens from the left menu; the main
// menu bar shows its items and icons; hovering opens submenus, a second
// level beside its row, and closes them again; a colour item submits and
// colours the static menu's headers; the AutoCheck item keeps its check
// mark across submits and tells its state to assistive technology; the disabled item neither lights up nor clicks; the
// popup button opens its menu beside itself (also on hover), on its left
// where the window has no room on its right, and its items run their
// scripts from any of their cells; in a low window a drop-down of the bar
// opens above the bar or hangs below it, never over it; Escape and a press elsewhere close the menus; forged posts change nothing and the session goes on.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, pause, startServer, submitted, text } from './lib/harness.mjs';
import { leaveMenus as leave, mark, marked, style, visible, waitVisible } from './lib/menus.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const LEFT = 'QORSTATICMENU1FRAMELEFTFRAME1';
const MAIN = 'QORMAINMENU1';
const POPUP = 'QORPOPUPMENUBUTTON1';
const STATIC = 'QORSTATICMENU1';

const box = (page, id) => page.evaluate((i) => {
  const r = document.getElementById(i).getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
}, id);
const background = (page, id) => style(page, id, 'backgroundColor');

// Posts the page's form as a full submit would, from outside the browser
// (so that a redirect elsewhere is never followed); answers 'page' for the
// redirect back to the session's page, the address of a redirect elsewhere,
// or the status of any other answer.
async function forge(page, action, param, fields = {}) {
  const form = await page.evaluate(() => {
    const f = document.getElementById('SubmitForm');
    return { url: f.action, fields: [...new FormData(f)] };
  });
  const body = new URLSearchParams(form.fields);
  body.set('IW_Action', action);
  body.set('IW_ActionParam', param);
  for (const [k, v] of Object.entries(fields)) body.set(k, v);
  const r = await fetch(form.url, { method: 'POST', body, redirect: 'manual' });
  await r.arrayBuffer();
  if (r.status !== 303) return r.status;
  const to = new URL(r.headers.get('location'), form.url);
  return to.href === new URL(form.url).href ? 'page' : to.href;
}

// Waits for something on this side, such as a dialog being recorded.
async function waitFor(condition) {
  for (let i = 0; i < 200 && !condition(); i++) await pause(25);
  assert.ok(condition(), 'timed out');
}

async function openRoot(page, q) {
  await page.hover(`#lbl${MAIN}_${q}`);
  await waitVisible(page, `${MAIN}_${q}`);
}

const leaveMenus = (page) => leave(page, 950, 650);

// Shows the session's page again by a plain request: a reload would post
// the last submit once more.
async function revisit(page) {
  const url = await page.evaluate(() => document.getElementById('SubmitForm').action);
  await page.goto(url, { waitUntil: 'load' });
}

browserTest('menus page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(server.base + '/');
  await submitted(page, () => page.click(`#${LEFT}it10`));

  await t.test('opens from the left menu with its three menus', async () => {
    const roots = [];
    for (let q = 1; q <= 4; q++) roots.push((await text(page, `#lbl${MAIN}_${q}`)).trim());
    assert.deepEqual(roots, ['File', 'Edit', 'View', 'Color']);
    assert.equal(await page.$eval(`#button${POPUP}`, (b) => b.value), 'Popup menu');
    assert.equal((await text(page, `#${STATIC}it0`)).trim(), 'Software companies');
    for (const id of [`${MAIN}_1`, `${MAIN}_1_3`, `${POPUP}_1`]) assert.equal(await visible(page, id), false, id);
  });

  await t.test('the icons are pictures the browser decodes', async () => {
    await openRoot(page, 1);
    const icons = await page.evaluate((m) => [`${m}_1_1img`, `${m}_1_2img`].map((id) => {
      const img = document.getElementById(id);
      return { ok: img.complete, w: img.naturalWidth, h: img.naturalHeight, src: img.getAttribute('src') };
    }), MAIN);
    for (const icon of icons) {
      assert.deepEqual([icon.ok, icon.w, icon.h], [true, 16, 16], icon.src);
      const reply = await page.evaluate(async (u) => {
        const r = await fetch(u);
        return { status: r.status, type: r.headers.get('content-type') };
      }, icon.src);
      assert.deepEqual(reply, { status: 200, type: 'image/bmp' });
    }
  });

  await t.test('hovering opens submenus where they belong and closes them again', async () => {
    await openRoot(page, 1);
    const label = await box(page, `lb${MAIN}_1`);
    const file = await box(page, `${MAIN}_1`);
    assert.ok(file.top >= label.bottom - 1 && file.top <= label.bottom + 8, JSON.stringify([label, file]));
    assert.ok(Math.abs(file.left - label.left) <= 12, JSON.stringify([label, file]));

    await page.hover(`#${MAIN}_1_3l`);
    await waitVisible(page, `${MAIN}_1_3`);
    const row = await box(page, `lb${MAIN}_1_3`);
    const saveAs = await box(page, `${MAIN}_1_3`);
    assert.ok(saveAs.left >= file.right - 4 && saveAs.left <= file.right + 8, JSON.stringify([file, saveAs]));
    assert.ok(Math.abs(saveAs.top - row.top) <= 4, JSON.stringify([row, saveAs]));
    // The row that opened it keeps the hover colour.
    assert.equal(await background(page, `${MAIN}_1_3t`), 'rgb(166, 202, 240)');

    // An item of the first level closes the second level.
    await page.hover(`#${MAIN}_1_1t`);
    await waitVisible(page, `${MAIN}_1_3`, false);
    assert.equal(await background(page, `${MAIN}_1_1t`), 'rgb(166, 202, 240)');

    // Another root label of the bar takes over.
    await page.hover(`#lbl${MAIN}_2`);
    await waitVisible(page, `${MAIN}_2`);
    assert.equal(await visible(page, `${MAIN}_1`), false);
    await leaveMenus(page);
    assert.equal(await visible(page, `${MAIN}_2`), false);
  });

  await t.test('the disabled item neither lights up nor clicks', async () => {
    await mark(page);
    await openRoot(page, 2);
    const before = await background(page, `${MAIN}_2_3t`);
    await page.hover(`#${MAIN}_2_3t`);
    await page.click(`#${MAIN}_2_3t`);
    await pause(400);
    assert.equal(await background(page, `${MAIN}_2_3t`), before);
    assert.equal(await marked(page), true, 'no submit');
    await leaveMenus(page);
  });

  const headers = () => Promise.all([0, 6].map((i) => background(page, `${STATIC}cell${i}`)));

  await t.test('a colour item submits and the static menu headers take the colour', async () => {
    assert.deepEqual(await headers(), ['rgb(255, 255, 224)', 'rgb(255, 255, 224)']);
    for (const [i, colour] of [[1, 'rgb(255, 255, 0)'], [2, 'rgb(0, 255, 0)'], [3, 'rgb(0, 255, 255)'],
                               [1, 'rgb(255, 255, 0)']]) {
      await openRoot(page, 4);
      await page.hover(`#${MAIN}_4_${i}t`);
      await submitted(page, () => page.click(`#${MAIN}_4_${i}t`));
      assert.deepEqual(await headers(), [colour, colour], `item ${i}`);
    }
  });

  await t.test('the AutoCheck item keeps its check mark across submits', async () => {
    const checkCell = async () => {
      await openRoot(page, 1);
      await page.hover(`#${MAIN}_1_3l`);
      await waitVisible(page, `${MAIN}_1_3`);
      return (await text(page, `#${MAIN}_1_3_1i`)).trim();
    };
    assert.equal(await checkCell(), '');
    await page.hover(`#${MAIN}_1_3_1t`);
    await submitted(page, () => page.click(`#${MAIN}_1_3_1t`));
    assert.equal(await checkCell(), 'v');
    await revisit(page);
    assert.equal(await checkCell(), 'v');
    await page.hover(`#${MAIN}_1_3_1t`);
    await submitted(page, () => page.click(`#${MAIN}_1_3_1t`));
    assert.equal(await checkCell(), '');
    await leaveMenus(page);
  });

  await t.test('the AutoCheck item is a checkbox item to assistive technology, its mark no letter', async () => {
    const ID = `${MAIN}_1_3_1`;
    // The row's role and state, and the text a reader takes from it (what
    // aria-hidden leaves, and pictures' alt).
    const read = () => page.evaluate((id) => {
      const row = document.getElementById(id);
      const walk = (n) => {
        if (n.nodeType === Node.TEXT_NODE) return n.textContent;
        if (n.nodeType !== Node.ELEMENT_NODE || n.getAttribute('aria-hidden') === 'true') return '';
        if (n.tagName === 'IMG') return n.getAttribute('alt') ?? n.getAttribute('src');
        return [...n.childNodes].map(walk).join('');
      };
      return { role: row.getAttribute('role'), checked: row.getAttribute('aria-checked'),
               name: walk(row).replace(/\s+/g, ' ').trim(), mark: row.querySelector('[id$="i"]').textContent.trim() };
    }, ID);
    const openSaveAs = async () => {
      await openRoot(page, 1);
      await page.hover(`#${MAIN}_1_3l`);
      await waitVisible(page, `${MAIN}_1_3`);
    };
    await openSaveAs();
    assert.deepEqual(await read(), { role: 'menuitemcheckbox', checked: 'false', name: 'Test', mark: '' });
    // Other items are plain menu items.
    assert.equal(await page.$eval(`#${MAIN}_1_3_2`, (e) => e.getAttribute('role')), 'menuitem');
    // From the keyboard: Enter on the focused item checks it.
    await page.focus(`#${ID}`);
    await submitted(page, () => page.keyboard.press('Enter'));
    await openSaveAs();
    assert.deepEqual(await read(), { role: 'menuitemcheckbox', checked: 'true', name: 'Test', mark: 'v' });
    await page.hover(`#${ID}t`);
    await submitted(page, () => page.click(`#${ID}t`));
    await openSaveAs();
    assert.equal((await read()).checked, 'false');
    await leaveMenus(page);
  });

  await t.test('the popup button opens its menu beside itself; its items run their scripts', async () => {
    await mark(page);
    await page.click(`#button${POPUP}`);
    await waitVisible(page, `${POPUP}_1`);
    const button = await box(page, `button${POPUP}`);
    const menu = await box(page, `${POPUP}_1`);
    assert.ok(Math.abs(menu.left - button.right) <= 2, JSON.stringify([button, menu]));
    assert.ok(Math.abs(menu.top - (button.top + 1)) <= 2, JSON.stringify([button, menu]));
    const captions = [];
    for (let i = 1; i <= 5; i++) captions.push((await text(page, `#${POPUP}_1_${i}t`)).trim());
    assert.deepEqual(captions, ['It is RAD', 'It is based on C++20', 'It is flexible', 'Deployment is easy',
                                'It has lots of components']);
    await page.hover(`#${POPUP}_1_2t`);
    assert.equal(await background(page, `${POPUP}_1_2t`), 'rgb(51, 153, 255)');
    await page.click(`#${POPUP}_1_2t`);
    await waitFor(() => page.dialogs.length > 0);
    assert.deepEqual(page.dialogs, ['The framework and its controls are written in C++20.']);
    assert.equal(await visible(page, `${POPUP}_1`), false, 'the item closes the menu');
    assert.equal(await marked(page), true, 'a client item posts nothing');
  });

  await t.test('a click on an item\'s picture or right cell runs its script as one on its caption', async () => {
    for (const cell of ['i', 'o']) {
      page.dialogs.length = 0;
      await page.click(`#button${POPUP}`);
      await waitVisible(page, `${POPUP}_1`);
      await page.click(`#${POPUP}_1_3${cell}`);
      await waitFor(() => page.dialogs.length > 0);
      await pause(200);
      assert.equal(page.dialogs.length, 1, cell);
      assert.equal(await visible(page, `${POPUP}_1`), false, cell);
    }
    assert.equal(await marked(page), true, 'a client item posts nothing');
  });

  await t.test('one kind of menu is open at a time', async () => {
    await page.click(`#button${POPUP}`);
    await waitVisible(page, `${POPUP}_1`);
    await openRoot(page, 3);
    await waitVisible(page, `${POPUP}_1`, false);
    await leaveMenus(page);
  });

  await t.test('the popup opens on hover; Escape and a press elsewhere close it and the drop-downs', async () => {
    await page.hover(`#button${POPUP}`);
    await waitVisible(page, `${POPUP}_1`);
    await page.keyboard.press('Escape');
    await waitVisible(page, `${POPUP}_1`, false);
    // Back over the button and on into the menu it stays; a press
    // elsewhere closes it.
    await page.mouse.move(950, 650);
    await page.hover(`#button${POPUP}`);
    await waitVisible(page, `${POPUP}_1`);
    await page.hover(`#${POPUP}_1_3t`);
    await pause(700);
    assert.equal(await visible(page, `${POPUP}_1`), true);
    await page.mouse.click(950, 650);
    await waitVisible(page, `${POPUP}_1`, false);
    // A drop-down of the bar and its submenu close on Escape.
    await openRoot(page, 1);
    await page.hover(`#${MAIN}_1_3l`);
    await waitVisible(page, `${MAIN}_1_3`);
    await page.keyboard.press('Escape');
    await waitVisible(page, `${MAIN}_1`, false);
    assert.equal(await visible(page, `${MAIN}_1_3`), false);
    await leaveMenus(page);
  });

  await t.test('in an 800 px window the popup opens on the left of its button, whole', async () => {
    await page.setViewport({ width: 800, height: 600 });
    page.dialogs.length = 0;
    await page.click(`#button${POPUP}`);
    await waitVisible(page, `${POPUP}_1`);
    const button = await box(page, `button${POPUP}`);
    const menu = await box(page, `${POPUP}_1`);
    const width = await page.evaluate(() => document.documentElement.clientWidth);
    assert.ok(Math.abs(menu.right - button.left) <= 2 && menu.left >= 0 && menu.right <= width,
              JSON.stringify([button, menu, width]));
    await page.click(`#${POPUP}_1_5t`);
    await waitFor(() => page.dialogs.length > 0);
    assert.equal(page.dialogs.length, 1);
    assert.equal(await visible(page, `${POPUP}_1`), false);
    await page.setViewport({ width: 1000, height: 700 });
  });

  await t.test('in a 230 px high window a drop-down opens above its bar, or hangs below it, never over it', async () => {
    await page.setViewport({ width: 1000, height: 230 });
    const bar = () => box(page, MAIN);
    const clear = (menu, b) => menu.bottom <= b.top + 1 || menu.top >= b.bottom - 1;
    // By the pointer: no room below, room above. The pointer stays on the
    // root, not on an item.
    await openRoot(page, 1);
    let b = await bar();
    const file = await box(page, `${MAIN}_1`);
    assert.ok(file.bottom <= b.top + 1 && file.top >= 0, JSON.stringify([b, file]));
    const root = await box(page, `lbl${MAIN}_1`);
    assert.equal(await page.evaluate((x, y) => document.elementFromPoint(x, y).closest('td').id,
      (root.left + root.right) / 2, (root.top + root.bottom) / 2), `lb${MAIN}_1`);
    await page.hover(`#${MAIN}_1_3l`);
    await waitVisible(page, `${MAIN}_1_3`);
    const saveAs = await box(page, `${MAIN}_1_3`);
    assert.ok(clear(saveAs, b) && saveAs.top >= 0, JSON.stringify([b, saveAs]));
    await leave(page, 950, 200);
    // By the keys, with the bar near the window's top: no room above
    // either, so the drop-down hangs below the bar and the page scrolls to
    // the rest.
    await page.evaluate((m) => window.scrollBy(0, document.getElementById(m).getBoundingClientRect().top - 30), MAIN);
    b = await bar();
    await page.focus(`#lb${MAIN}_2`);
    await page.keyboard.press('Enter');
    await waitVisible(page, `${MAIN}_2`);
    const edit = await box(page, `${MAIN}_2`);
    assert.ok(edit.top >= b.bottom - 1 && edit.top <= b.bottom + 8, JSON.stringify([b, edit]));
    assert.equal(await page.evaluate(() => document.activeElement.id), `${MAIN}_2_1`);
    await page.keyboard.press('Escape');
    await waitVisible(page, `${MAIN}_2`, false);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.setViewport({ width: 1000, height: 700 });
  });

  await t.test('a product item alerts; a company item sends the browser away', async () => {
    page.dialogs.length = 0;
    await submitted(page, () => page.click(`#${STATIC}it8`));
    assert.deepEqual(page.dialogs, ['Static, main and popup menus, navigation bars and a tree view.']);
    assert.equal(await forge(page, STATIC, '2', { [STATIC]: '2' }), 'https://www.redhat.com/');
  });

  await t.test('forged posts change nothing and the session goes on', async () => {
    const colour = await headers();
    for (const param of [`${MAIN}_2_3`, `${MAIN}_4_9`, `${MAIN}_9`, `${MAIN}_4`, `${MAIN}_4_0`, `${MAIN}_4_1x`,
                         `${POPUP}_1`, '']) {
      assert.equal(await forge(page, MAIN, param, { [MAIN]: param }), 'page', param);
    }
    assert.equal(await forge(page, POPUP, `${POPUP}_9`, { [POPUP]: `${POPUP}_9` }), 'page');
    await revisit(page);
    assert.deepEqual(await headers(), colour);
    assert.equal(await visible(page, `${MAIN}_1`), false);
    // The next real click works.
    await openRoot(page, 4);
    await page.hover(`#${MAIN}_4_2t`);
    await submitted(page, () => page.click(`#${MAIN}_4_2t`));
    assert.deepEqual(await headers(), ['rgb(0, 255, 0)', 'rgb(0, 255, 0)']);
  });

  await t.test('no console errors', () => {
    assert.deepEqual(page.qorErrors, []);
  });
});
