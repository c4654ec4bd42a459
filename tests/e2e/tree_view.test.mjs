// The tree page in both browsers: it opens from the left menu with its
// nodes, "Browsers" expanded and "Folder 1" collapsed; the tree is one Tab
// stop that the arrow keys move, Space ticks a node's box; the plug-in's hit
// areas collapse and expand nodes; a node click is posted and logged in the
// list box; check boxes and radio buttons post their state with the next
// request; Add, Rename and Delete change the tree in place by callback, and
// a node text full of markup and script shows literally.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, fill, startServer, submitted } from './lib/harness.mjs';
import { lastLeftMenuItem } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const LEFT = 'QORSTATICMENU1FRAMELEFTFRAME1';
const TREE = 'QORADVTREEVIEW1';
const HOSTILE = 'a"b\\c]]></script><b>d';

// The id of the node span whose own text is `label` (null when none).
const spanId = (page, label) => page.evaluate((tree, l) => {
  for (const s of document.querySelectorAll(`#${tree}tv span`)) if (s.textContent === l) return s.id;
  return null;
}, TREE, label);

// Whether the node's span is shown (its list and every list above it open).
const shown = (page, label) => page.evaluate((tree, l) => {
  for (const s of document.querySelectorAll(`#${tree}tv span`))
    if (s.textContent === l) return s.offsetParent !== null && s.getClientRects().length > 0;
  return false;
}, TREE, label);

const waitShown = (page, label, want = true) => page.waitForFunction((tree, l, w) => {
  for (const s of document.querySelectorAll(`#${tree}tv span`))
    if (s.textContent === l) return (s.getClientRects().length > 0) === w;
  return !w;
}, {}, TREE, label, want);

const logLines = (page) => page.$$eval('#IWLISTBOX1 option', (os) => os.map((o) => o.textContent));

const settled = (page) => page.waitForFunction(() => !IWCallbackPending());

async function clickNode(page, label) {
  const id = await spanId(page, label);
  assert.ok(id, label);
  await page.waitForSelector(`#${id}`, { visible: true });
  await page.click(`#${id}`);
}

// Waits for the log's last line, then for the callback queue to empty.
async function logged(page, line) {
  await page.waitForFunction((l) => {
    const os = document.querySelectorAll('#IWLISTBOX1 option');
    return os.length > 0 && os[os.length - 1].textContent === l;
  }, {}, line);
  await settled(page);
}

browserTest('tree view page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(server.base + '/');
  await submitted(page, () => page.click(`#${LEFT}it22`));
  await page.waitForFunction((tree) => document.querySelectorAll(`#${tree}tv div.hitarea`).length > 0, {}, TREE);

  await t.test('opens from the left menu with its nodes', async () => {
    for (const label of ['Folder 1', 'Folder 2', 'Subfolder 1', 'Options', 'Browsers', 'Chrome', 'Safari',
      'Windows 7', 'QVO Software']) assert.equal(await shown(page, label), true, label);
    // Folder 1 starts collapsed.
    assert.equal(await shown(page, 'File A'), false);
    // Browsers is the selected node; its check boxes show their state.
    const browsers = await spanId(page, 'Browsers');
    assert.equal(await page.$eval(`#${browsers}`, (s) => getComputedStyle(s).color), 'rgb(0, 0, 128)');
    assert.equal(await page.$eval(`#${await spanId(page, 'Chrome')} input`, (i) => i.checked), true);
    assert.equal(await page.$eval(`#${await spanId(page, 'FireFox')} input`, (i) => i.checked), false);
    assert.equal(await page.$eval(`#${await spanId(page, 'Windows 7')} input`, (i) => i.checked && i.type), 'radio');
    // The plug-in's sprites and the node pictures come from the files folder.
    const pictures = await page.evaluate(async (tree) => {
      const urls = new Set();
      for (const e of document.querySelectorAll(`#${tree}tv li, #${tree}tv div.hitarea, #${tree}tv span`)) {
        const m = /url\("?([^")]+)"?\)/.exec(getComputedStyle(e).backgroundImage);
        if (m) urls.add(m[1]);
      }
      const out = {};
      for (const u of urls) out[u.replace(/^.*\/files\//, '')] = (await fetch(u)).status;
      return out;
    }, TREE);
    for (const f of ['treeview-default.gif', 'treeview-default-line.gif', 'folder.gif', 'chrome.png'])
      assert.equal(pictures[f], 200, `${f}: ${JSON.stringify(pictures)}`);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the tree is one Tab stop the arrow keys move; Space ticks a box; a callback keeps the stop', async () => {
    // The Tab stops in the tree: the names holding tabindex 0, and any
    // box or link left in the Tab order.
    const stops = () => page.evaluate((tree) => [...document.querySelectorAll(`#${tree}tv *`)]
      .filter((e) => e.tabIndex >= 0).map((e) => e.textContent.trim() || e.tagName), TREE);
    const at = () => page.evaluate(() => document.activeElement.textContent.trim() || document.activeElement.id);
    const checked = (label) => page.$eval(`#${label} input`, (i) => i.checked);
    // One Tab leaves the tree for the list beside it; Shift+Tab comes back
    // to the tree's stop.
    const outAndBack = async () => {
      await page.keyboard.press('Tab');
      assert.equal(await at(), 'IWLISTBOX1');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      return at();
    };
    assert.deepEqual(await stops(), ['Browsers']);
    await page.focus(`#${await lastLeftMenuItem(page)}`);
    await page.keyboard.press('Tab');
    assert.equal(await at(), 'Browsers');
    assert.equal(await outAndBack(), 'Browsers');
    await page.keyboard.press('ArrowDown');
    assert.equal(await at(), 'Chrome');
    assert.deepEqual(await stops(), ['Chrome']);
    const chrome = await spanId(page, 'Chrome');
    await page.keyboard.press(' ');
    assert.equal(await checked(chrome), false);
    await page.keyboard.press(' ');
    assert.equal(await checked(chrome), true);
    assert.deepEqual(await logLines(page), [], 'a box ticks without a click of its node');
    // Left and back in: the current node keeps the stop.
    await page.keyboard.press('ArrowDown');
    assert.equal(await outAndBack(), 'FireFox');
    // Enter reports the node; the tree the reply rebuilt keeps it current.
    await page.keyboard.press('Enter');
    await logged(page, 'FireFox (Unchecked)');
    assert.deepEqual(await stops(), ['FireFox']);
    assert.equal(await at(), 'FireFox');
  });

  await t.test('hit areas expand and collapse, and a click is logged', async () => {
    const hit = `#${TREE}tv > li:first-child > div.hitarea`;
    await page.click(hit);
    await waitShown(page, 'File A');
    await logged(page, 'Folder 1 (Expanded)');
    await page.click(hit);
    await waitShown(page, 'File A', false);
    await logged(page, 'Folder 1 (Collapsed)');
    await clickNode(page, 'Chrome');
    await logged(page, 'Chrome (Checked)');
    assert.equal(await page.$eval(`#${await spanId(page, 'Chrome')}`, (s) => getComputedStyle(s).color),
      'rgb(0, 0, 128)');
  });

  await t.test('check boxes and radio buttons post their state', async () => {
    await page.click(`#${await spanId(page, 'FireFox')} input`);
    await page.click(`#${await spanId(page, 'Chrome')} input`);
    await page.click(`#${await spanId(page, 'Windows XP')} input`);
    await clickNode(page, 'FireFox');
    await logged(page, 'FireFox (Checked)');
    await clickNode(page, 'Chrome');
    await logged(page, 'Chrome (Unchecked)');
    await clickNode(page, 'Windows XP');
    await logged(page, 'Windows XP (Checked)');
    await clickNode(page, 'Windows 7');
    await logged(page, 'Windows 7 (Unchecked)');
  });

  await t.test('add, rename and delete change the tree in place', async () => {
    await page.evaluate(() => { window.qorMark = 1; });
    await fill(page, '#IWEDIT1', HOSTILE);
    await page.click('#IWBUTTON1');
    await page.waitForFunction((tree, l) =>
      [...document.querySelectorAll(`#${tree}tv span`)].some((s) => s.textContent === l), {}, TREE, HOSTILE);
    await settled(page);
    // Shown literally: no element came out of the text.
    const added = await spanId(page, HOSTILE);
    assert.equal(await page.$eval(`#${added}`, (s) => s.children.length), 0);
    assert.equal(await page.evaluate((tree) => document.querySelectorAll(`#${tree}tv b`).length, TREE), 0);

    // Select the new node and rename it.
    await clickNode(page, HOSTILE);
    await logged(page, HOSTILE);
    await fill(page, '#IWEDIT2', 'Renamed <i>node</i>');
    await page.click('#IWBUTTON2');
    await waitShown(page, 'Renamed <i>node</i>');
    await settled(page);
    assert.equal(await spanId(page, HOSTILE), null);

    // Delete a folder with its subtree.
    await clickNode(page, 'Folder 2');
    await logged(page, 'Folder 2 (Collapsed)');
    await page.click('#IWBUTTON3');
    await page.waitForFunction((tree) =>
      ![...document.querySelectorAll(`#${tree}tv span`)].some((s) => s.textContent === 'Subfolder 1'), {}, TREE);
    await settled(page);
    assert.equal(await spanId(page, 'Folder 2'), null);
    assert.equal(await spanId(page, 'File C'), null);
    // Nothing is selected now: delete does nothing.
    await page.click('#IWBUTTON3');
    await settled(page);
    assert.ok(await spanId(page, 'Options'));
    // The tree still works after the replies: a hit area and a click.
    await page.click(`#${TREE}tv > li:first-child > div.hitarea`);
    await waitShown(page, 'File A');
    await logged(page, 'Folder 1 (Expanded)');
    assert.equal(await page.evaluate(() => window.qorMark), 1, 'no full reload');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a full reload keeps the tree as the server has it', async () => {
    await page.goto(await page.evaluate(() => document.getElementById('SubmitForm').action), { waitUntil: 'load' });
    await page.waitForFunction((tree) => document.querySelectorAll(`#${tree}tv div.hitarea`).length > 0, {}, TREE);
    assert.ok(await spanId(page, 'Renamed <i>node</i>'));
    assert.equal(await spanId(page, 'Folder 2'), null);
    assert.equal(await shown(page, 'File A'), true);
    assert.equal(await page.$eval(`#${await spanId(page, 'FireFox')} input`, (i) => i.checked), true);
    assert.deepEqual(page.qorErrors, []);
  });
});
