// The panels pages from the keyboard in every browser. A Tab walk of each
// page, from its title on, stops at every clickable element of the page's
// own content, in reading order, each showing a focus mark; a screenshot of
// every page walked is kept under build/e2e-screenshots/panels_keyboard/.
// The pop-ups (the multi-column combo's list, the check list's drop-down,
// the selectors' drop-downs) open from the keyboard, close on Escape and on
// a press outside; the load label of the news list and the editor's toolbar
// work with Enter.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BINARY_DIR, browserTest, clickText, fill, startServer } from './lib/harness.mjs';
import { MENU, openSession, submitted } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const settled = (page) => page.waitForFunction(() => !IWCallbackPending(), { timeout: 10000 });

const range = (n, f) => Array.from({ length: n }, (_, i) => f(i));
const TOOLBAR = [1, 2, 3, 4, 18, 19, ...range(13, (i) => i + 5)].map((i) => `QORHTMLEDIT1i${i}`);
const SELECTORS = range(8, (i) => [`QORADVSELECTOR${i + 1}cell`, `QORADVSELECTOR${i + 1}ddb`]).flat();

// Each page: its menu item, the title the walk starts from, the stops the
// walk makes in order (an element's id, else its title, else its text),
// whether those are all its stops (else they come in this order among
// others of the page that belong to other controls), and what the check of
// unvisited clickable elements leaves out.
const PAGES = [
  { name: 'HTMLEdit', item: 1, title: 'QVO HTML editor', exact: true,
    stops: [...TOOLBAR, 'QORHTMLEDIT1formattingList', 'QORHTMLEDIT1fontFaceList', 'QORHTMLEDIT1fontSizeList',
      'QORHTMLEDIT1fontColorList', 'QORHTMLEDIT1backColorList', 'QORHTMLEDIT1editorDiv', 'IWBUTTON1', 'IWMEMO1'] },
  { name: 'Images', item: 6, title: 'Image based QVO Web components', exact: false,
    stops: ['QORADVIMAGEBUTTON1'], others: '#QORHOTSPOTIMAGE1 *, #QORHOTSPOTIMAGE1' },
  { name: 'ListLinks', item: 7, title: 'TQorListLink', exact: true,
    stops: ['IWLISTBOX1_SELECT', ...range(6, (i) => `IWBUTTON${i + 3}`), 'IWLISTBOX2_SELECT', 'IWLISTBOX3', 'IWLISTBOX4',
      'IWBUTTON9', 'IWCOMBOBOX1', ...range(6, (i) => `IWBUTTON${i + 13}`), 'IWLISTBOX7_SELECT', 'IWCOMBOBOX2',
      'IWLISTBOX9', 'IWBUTTON19'] },
  { name: 'ListLinks2', item: 8, title: 'TQorListOrganizer', exact: true,
    stops: ['IWLISTBOX10', 'IWBUTTON4', 'IWBUTTON5', 'IWLISTBOX11', 'IWBUTTON27', 'IWEDIT2', 'IWBUTTON1', 'IWBUTTON2',
      'IWLISTBOX1', 'IWLISTBOX2', 'IWBUTTON3'] },
  { name: 'HelpTip', item: 9, title: 'QVO HelpTip', exact: true, stops: ['HELPTIP1', 'QORHELPTIP1', 'QORHELPTIP2'] },
  { name: 'Panels', item: 13, title: 'QVO Web dynamic panel components', exact: true,
    stops: ['Up', 'Down', 'QORHTMLCHECKBOX1_CHECK', 'lstbtnQORSMARTPANEL1'] },
  { name: 'CalculatingLabel', item: 14, title: 'QVO Web Calculating Label', exact: true,
    stops: ['QORADVEDIT1', 'IWLISTBOX1', 'IWCOMBOBOX1'] },
  { name: 'MultiColumnCombo', item: 15, title: 'QVO MultiColumnComboBox', exact: false,
    stops: ['QORMULTICOLUMNCOMBOBOX1', 'Open the list'], others: '[id^="QORADVTOOLBUTTON"], [id^="QORADVTOOLBUTTON"] *' },
  { name: 'CheckLists', item: 16, title: 'QVO CheckListBox', exact: true,
    stops: ['QORCHECKLISTBOX1boxCA', ...range(5, (i) => `QORCHECKLISTBOX1box${i}`), 'IWCHECKBOX1_CHECK',
      'IWRADIOGROUP1_0', 'IWBUTTON1', 'IWLISTBOX1', 'QORCHECKLIST2ED', 'QORCHECKLIST2btn', 'IWCHECKBOX2_CHECK',
      'IWRADIOGROUP2_0', 'IWBUTTON2', 'IWLISTBOX2'] },
  { name: 'AdvSelector', item: 19, title: 'QVO AdvSelector', exact: true,
    stops: [...SELECTORS, 'QORADVTOOLBUTTON1', 'QORADVTOOLBUTTON2',
      'QORADVTOOLBUTTON3'] },
  // The validated edit holds five characters, so leaving it opens nothing.
  { name: 'AdvMessageDialog', item: 23, title: 'QVO AdvMessageDialog', exact: true, prepare: (page) => fill(page, '#IWEDIT3', '12345'),
    after: dialogByKeyboard,
    stops: ['CBOVERLAY_CHECK', 'CBCUSTOMCOLORS_CHECK', 'CBDETAILTEXT_CHECK', 'CBVERIFICATION_CHECK',
      'CBINCLUDEREGION_CHECK', 'CBYESNO_CHECK', 'CBCUSTOMBUTTON_CHECK', 'IWEDIT1', 'RGINPUT_CHK_1', 'RGPOSITION_CHK_1',
      'IWBUTTON1', 'IWEDIT3', 'IWBUTTON2', 'IWBUTTON3', 'IWBUTTON4', 'IWBUTTON5'] },
  { name: 'ContinuousScroll1', item: 25, title: 'QVO Continuous Scroll Demo 1', exact: true, stops: [] },
  // Every news item has its check box: the walk's first few show the way.
  { name: 'ContinuousScroll2', item: 26, title: 'QVO Continuous Scroll Demo 2', exact: true, limit: 5,
    stops: ['IWRADIOGROUP1_0', 'IWLISTBOX1', 'checkbox', 'checkbox', 'checkbox'], others: '#QORCONTINUOUSSCROLL1list *' },
];

// The dialog from the keyboard: Enter on its button opens it on OK; before
// OK come the links of its notes and, first, the close mark, which closes
// it with Enter.
async function dialogByKeyboard(page) {
  const D = 'QORADVMESSAGEDIALOG1';
  await page.focus('#IWBUTTON1');
  await page.keyboard.press('Enter');
  await page.waitForFunction((d) => document.activeElement.id === d + 'b0', {}, D);
  const back = [];
  await page.keyboard.down('Shift');
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('Tab');
    back.push(await focused(page));
  }
  await page.keyboard.up('Shift');
  assert.deepEqual(back.map((s) => s.name), ['web framework', 'component library', `${D}Close`]);
  for (const s of back) assert.ok(s.mark, `${s.name} shows no focus mark (${s.style})`);
  await page.keyboard.press('Enter');
  await page.waitForFunction((d) => getComputedStyle(document.getElementById(d)).display === 'none', {}, D);
  await settled(page);
}

// The focused element, as a walk stop; `mark` tells whether it shows a
// focus mark (an outline, a ring or the caret of an editing frame). Marks
// it as walked.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  const cs = getComputedStyle(e);
  const r = e.getBoundingClientRect();
  const name = e.id || e.getAttribute('title') || (e.type === 'checkbox' ? 'checkbox' : e.textContent.trim());
  const outline = cs.outlineStyle !== 'none' && parseFloat(cs.outlineWidth) > 0;
  e.setAttribute('data-walked', '1');
  // A scroll box the browser itself puts in the tab order is no stop of
  // the page's.
  const scroller = !e.id && e.tagName === 'DIV' && !e.hasAttribute('tabindex');
  return { name, tag: e.tagName, left: r.left, mark: outline || cs.boxShadow !== 'none' || e.tagName === 'IFRAME',
    scroller, style: `${cs.outlineStyle} ${cs.outlineWidth} ${cs.boxShadow} ${e.matches(':focus-visible')}` };
});

// Tab from the page's title on, as many stops as the page should make
// (what any further stop would reach, the check of unvisited elements
// finds), or until the focus leaves the page's content for the frames at
// the left and top or the document. (Tabbing out of the document would
// leave Firefox's window without focus marks for the rest of the test.)
async function walk(page, spec) {
  await clickText(page, 'span', spec.title);
  const stops = [];
  const wanted = spec.limit ?? spec.stops.length;
  const found = () => stops.filter((s) => spec.stops.includes(s.name)).length;
  for (let i = 0; i < 40 && (spec.exact ? stops.length : found()) < wanted; i++) {
    await page.keyboard.press('Tab');
    const s = await focused(page);
    if (s.tag === 'BODY' || s.left < 255) break;
    if (!s.scroller) stops.push(s);
  }
  return stops;
}

// Clickable elements of the page's content that no Tab reached: radio
// buttons count as one stop per group, hidden and disabled ones not at all.
const unvisited = (page, others) => page.evaluate((skip) => {
  const q = 'a[href], button, input:not([type=hidden]), select, textarea, iframe, [tabindex]:not([tabindex="-1"]), ' +
    '[role=button]';
  const walkedGroups = new Set([...document.querySelectorAll('input[type=radio][data-walked]')].map((e) => e.name));
  return [...document.querySelectorAll(q)].filter((e) => {
    if (e.hasAttribute('data-walked') || e.disabled || e.getClientRects().length === 0) return false;
    if (getComputedStyle(e).visibility === 'hidden' || e.getBoundingClientRect().left < 255) return false;
    if (e.type === 'radio' && walkedGroups.has(e.name)) return false;
    return !(skip && e.matches(skip));
  }).map((e) => `${e.tagName}#${e.id}`);
}, others ?? '');

async function openDemo(browser, base, item) {
  const page = await openSession(browser, base, { onDialog: (d) => d.accept() });
  await page.setViewport({ width: 1100, height: 900 });
  await submitted(page, () => page.click(`#${MENU}it${item}`));
  return page;
}

function screenshotPath(browser, name) {
  fs.mkdirSync(browser.screenshotDir, { recursive: true });
  return path.join(browser.screenshotDir, `${browser.name}-${name}.png`);
}

browserTest('panels pages by keyboard', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());

  await t.test('a Tab walk of each page reaches every clickable element in reading order, each marked', async () => {
    const page = await openDemo(browser, server.base, PAGES[0].item);
    for (const spec of PAGES) {
      if (spec !== PAGES[0]) await submitted(page, () => page.click(`#${MENU}it${spec.item}`));
      if (spec.prepare) await spec.prepare(page);
      const stops = await walk(page, spec);
      const names = stops.map((s) => s.name);
      if (spec.exact) assert.deepEqual(names, spec.stops, spec.name);
      else assert.deepEqual(names.filter((n) => spec.stops.includes(n)), spec.stops, `${spec.name}: ${names}`);
      for (const s of stops) assert.ok(s.mark, `${spec.name}: ${s.name} shows no focus mark (${s.style})`);
      if (!spec.limit) assert.deepEqual(await unvisited(page, spec.others), [], spec.name);
      await page.screenshot({ path: screenshotPath(browser, spec.name), fullPage: true });
      if (spec.after) await spec.after(page);
    }
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the combo list opens from the keyboard and closes on Escape and a press outside', async () => {
    const page = await openDemo(browser, server.base, 15);
    const list = '#QORMULTICOLUMNCOMBOBOX1checklist';
    const open = () => page.$eval(list, (d) => d.style.display !== 'none');
    await page.focus('#QORMULTICOLUMNCOMBOBOX1');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.title), 'Open the list');
    await page.keyboard.press('Enter');
    assert.equal(await open(), true);
    await page.screenshot({ path: screenshotPath(browser, 'MultiColumnCombo-open'), fullPage: true });
    await page.keyboard.press('Escape');
    assert.equal(await open(), false);
    // Typing opens it on the matches; Escape closes it, the text stays.
    await page.click('#QORMULTICOLUMNCOMBOBOX1');
    await page.keyboard.type('b');
    await page.waitForFunction((s) => document.querySelector(s).style.display !== 'none', {}, list);
    await page.keyboard.press('Escape');
    assert.equal(await open(), false);
    assert.equal(await page.$eval('#QORMULTICOLUMNCOMBOBOX1', (e) => e.value), 'b');
    await page.click('#QORMULTICOLUMNCOMBOBOX1DIV button');
    assert.equal(await open(), true);
    await page.mouse.click(900, 700);
    assert.equal(await open(), false);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the check list drop-down: keyboard in, Escape out, a press outside or leaving it closes it', async () => {
    const page = await openDemo(browser, server.base, 16);
    const C = 'QORCHECKLIST2';
    const open = () => page.$eval(`#${C}checklist`, (d) => d.style.visibility !== 'hidden');
    const active = () => page.evaluate(() => document.activeElement.id);
    await page.focus(`#${C}ED`);
    await page.keyboard.press('Tab');
    assert.equal(await active(), `${C}btn`);
    await page.keyboard.press('Enter');
    assert.equal(await open(), true);
    // The focus goes onto its first box; Space checks, Tab goes on.
    assert.equal(await active(), `${C}boxCA`);
    await page.keyboard.press('Tab');
    assert.equal(await active(), `${C}box0`);
    await page.keyboard.press('Tab');
    assert.equal(await active(), `${C}box1`);
    await page.keyboard.press(' ');
    assert.equal(await page.$eval(`#${C}ED`, (e) => e.value), 'Item 1, Item 2, Item 3');
    await page.screenshot({ path: screenshotPath(browser, 'CheckLists-open'), fullPage: true });
    await page.keyboard.press('Escape');
    assert.equal(await open(), false);
    assert.equal(await active(), `${C}btn`);
    // Space opens it too; Tab past its last box closes it.
    await page.keyboard.press(' ');
    assert.equal(await open(), true);
    for (let i = 0; i < 16 && (await open()); i++) await page.keyboard.press('Tab');
    assert.equal(await open(), false);
    assert.equal(await active(), 'IWCHECKBOX2_CHECK');
    // By mouse: the button opens it, a press outside closes it.
    await page.click(`#${C}btn`);
    assert.equal(await open(), true);
    await page.click(`#${C}box3`);
    assert.equal(await open(), true);
    await page.mouse.click(900, 700);
    assert.equal(await open(), false);
    assert.equal(await page.$eval(`#${C}ED`, (e) => e.value), 'Item 1, Item 2, Item 3, Item 4');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('a selector opens from the keyboard, picks with Enter, closes on Escape and a press outside', async () => {
    const page = await openDemo(browser, server.base, 19);
    const N = 'QORADVSELECTOR6';
    const open = (n = N) => page.$eval(`#${n}popup`, (d) => d.style.display !== 'none');
    const active = () => page.evaluate(() => document.activeElement.id);
    const border = () => page.$eval('#LABEL1', (l) => l.style.border);
    // A click on the button's own part with nothing picked opens the
    // drop-down and applies nothing.
    await page.click(`#${N}cell`);
    assert.equal(await open(), true);
    assert.equal(await border(), '');
    assert.match(await page.$eval(`#${N}dragdiv1`, (d) => d.textContent), /Border/);
    await page.mouse.click(900, 700);
    assert.equal(await open(), false);
    // The down arrow opens it on its first item; the arrows move; Enter
    // picks and closes, the focus back on the button.
    await page.focus(`#${N}cell`);
    await page.keyboard.press('ArrowDown');
    assert.equal(await open(), true);
    assert.equal(await active(), `${N}0`);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    assert.equal(await active(), `${N}2`);
    await page.screenshot({ path: screenshotPath(browser, 'AdvSelector-open'), fullPage: true });
    await page.keyboard.press('Enter');
    assert.equal(await open(), false);
    assert.equal(await active(), `${N}cell`);
    assert.equal(await border(), '3px dashed black');
    // The drop-down part: Enter opens, Escape closes.
    await page.keyboard.press('Tab');
    assert.equal(await active(), `${N}ddb`);
    await page.keyboard.press('Enter');
    assert.equal(await open(), true);
    await page.keyboard.press('Escape');
    assert.equal(await open(), false);
    assert.equal(await active(), `${N}cell`);
    // Every selector of the page closes on Escape, however it opened.
    for (let i = 1; i <= 8; i++) {
      const n = `QORADVSELECTOR${i}`;
      await page.click(`#${n}ddb`);
      assert.equal(await open(n), true, n);
      await page.keyboard.press('Escape');
      assert.equal(await open(n), false, n);
    }
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the news list loads with Enter on its label; the editor toolbar works with Enter and Space', async () => {
    const page = await openDemo(browser, server.base, 26);
    await submitted(page, () => page.click('input[type=radio][value="1"]'));
    const button = '#QORCONTINUOUSSCROLL1load';
    await page.waitForSelector(button);
    const count = () => page.$eval('#QORCONTINUOUSSCROLL1list', (l) => l.children.length);
    assert.equal(await count(), 30);
    await page.focus(button);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('QORCONTINUOUSSCROLL1list').children.length === 35);
    await settled(page);
    await page.focus(button);
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.getElementById('QORCONTINUOUSSCROLL1list').children.length === 40);
    await settled(page);

    await submitted(page, () => page.click(`#${MENU}it1`));
    const frame = await (await page.$('#QORHTMLEDIT1editorDiv')).contentFrame();
    // The first click after the page loads puts the caret into the editor.
    await page.click('#QORHTMLEDIT1editorDiv');
    await page.keyboard.type('Typed ');
    // A space typed at the end of the text is kept as a no-break space.
    await frame.waitForFunction(() => /Typed\s/.test(document.body.textContent));
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    // Shift+Tab from the frame goes back to the lists; back to the toolbar's
    // bold button, Enter makes the selection bold.
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'QORHTMLEDIT1backColorList');
    await page.focus('#QORHTMLEDIT1i1');
    await page.keyboard.press('Enter');
    await frame.waitForFunction(() => document.body.querySelector('b, strong'));
    await page.focus('#QORHTMLEDIT1i2');
    await page.keyboard.press(' ');
    await frame.waitForFunction(() => document.body.querySelector('i, em'));
    assert.equal(await page.$eval('#QORHTMLEDIT1i4', (e) => e.title), 'Strikethrough');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
}, { stepPages: true });
