// A keyboard user keeps their place on the demonstration pages: after a
// full submit the new page has the focus on the control that was used, after
// a callback the focus stays where it was (or, when that control is gone or
// disabled, goes to the nearest one), a closed pop-up gives it back to its
// opener, an open message dialog keeps Tab inside and the page behind it out
// of reach, and neither submits nor script links add history entries, so one
// Back leaves.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BINARY_DIR, browserTest, pause, startServer, submitted } from './lib/harness.mjs';
import { lastLeftMenuItem } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
const ITEMS = { Calendars: 2, Images: 6, Menus: 10, CheckLists: 16, SideNavBar: 17, TreeView: 22, MessageDialog: 23,
  AsyncNav: 24, DBGrid: 28, Gridevents: 29, MasterDetail: 34, GridSort: 35, GridAsync: 38 };
const DIALOG = 'QORADVMESSAGEDIALOG1';

const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return a && a !== document.body ? a.id || `${a.tagName}:${a.textContent.trim()}` : 'BODY';
});
// Waits a while for the focus to be on the element with that id, then
// compares.
async function focusOn(page, id) {
  await page.waitForFunction((i) => document.activeElement && document.activeElement.id === i, { timeout: 5000 }, id)
    .catch(() => {});
  assert.equal(await focused(page), id);
}
const settled = (page) => page.waitForFunction(() => !IWCallbackPending());

async function openPage(page, base, name) {
  if (!page.url().startsWith(base)) await page.goto(base + '/');
  await submitted(page, () => page.click(`#${MENU}it${ITEMS[name]}`));
}

// Presses key on the focused element and waits for the callback it raises.
async function pressCalling(page, key) {
  await page.evaluate(() => { window.qorCalls = 0; const f = window.fetch; window.fetch = (...a) => { window.qorCalls++; return f(...a); }; });
  await page.keyboard.press(key);
  await page.waitForFunction(() => window.qorCalls > 0 && !IWCallbackPending());
}

browserTest('focus kept across submits, callbacks and pop-ups', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());

  await t.test('Enter on the DB Grid navigator\'s Next moves the record and keeps the focus there', async () => {
    const page = await browser.newPage();
    await openPage(page, server.base, 'DBGrid');
    const record = () => page.$eval('#QORDBADVEDIT1', (e) => e.value);
    await page.focus('#IWDBNAVIGATOR1_Next');
    for (let i = 0; i < 2; i++) {
      const before = await record();
      await submitted(page, () => page.keyboard.press('Enter'));
      await focusOn(page, 'IWDBNAVIGATOR1_Next');
      assert.notEqual(await record(), before);
    }
    assert.deepEqual(page.dialogs, []);
    await page.close();
  });

  await t.test('the asynchronous navigator\'s callbacks and the check lists\' submits keep the focus', async () => {
    const page = await browser.newPage();
    await openPage(page, server.base, 'AsyncNav');
    const kw = () => page.$eval('#QORDBADVSPINEDIT1ED', (e) => e.value);
    await page.focus('#QORDBASYNCNAVIGATOR1Next');
    const seen = [await kw()];
    for (let i = 0; i < 3; i++) {
      await pressCalling(page, ' ');
      assert.equal(await focused(page), 'QORDBASYNCNAVIGATOR1Next');
      seen.push(await kw());
    }
    // Each press moved on: the records' KW values are not all the same.
    assert.ok(new Set(seen).size > 1, seen.join());

    await openPage(page, server.base, 'CheckLists');
    await page.focus('#IWRADIOGROUP1_0');
    // These submit the page: the new page has the focus where it was.
    for (const id of ['IWRADIOGROUP1_1', 'IWRADIOGROUP1_2']) {
      await submitted(page, () => page.keyboard.press('ArrowDown'));
      await focusOn(page, id);
      assert.equal(await page.$eval(`#${id}`, (r) => r.checked), true);
    }
    await page.focus('#IWCHECKBOX1_CHECK');
    await submitted(page, () => page.keyboard.press(' '));
    await focusOn(page, 'IWCHECKBOX1_CHECK');
    assert.equal(await page.$eval('#IWCHECKBOX1_CHECK', (c) => c.checked), false);
    assert.deepEqual(page.dialogs, []);
    await page.close();
  });

  await t.test('the popup menu gives the focus back to its button after Escape and after an item', async () => {
    const page = await browser.newPage();
    await openPage(page, server.base, 'Menus');
    const button = 'buttonQORPOPUPMENUBUTTON1';
    await page.focus(`#${button}`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement.id === 'QORPOPUPMENUBUTTON1_1_1');
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), button);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement.id === 'QORPOPUPMENUBUTTON1_1_1');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction((b) => document.activeElement.id === b, {}, button);
    await page.close();
  });

  await t.test('the DB Grid notes pop-up closes by Escape and gives the focus back', async () => {
    const page = await browser.newPage();
    await openPage(page, server.base, 'DBGrid');
    const opener = await page.$('#QORDBADVWEBGRID1 input[type=button][value="..."]');
    const popup = await opener.evaluate((b) => b.closest('table').querySelector('div[id*="pdp"]').id);
    const shown = () => page.$eval(`#${popup}`, (d) => getComputedStyle(d).visibility);
    await opener.focus();
    await page.keyboard.press('Enter');
    assert.equal(await shown(), 'visible');
    await page.keyboard.press('Escape');
    assert.equal(await shown(), 'hidden');
    assert.equal(await opener.evaluate((b) => document.activeElement === b), true);
    // Enter opens it again, a second Enter closes it, Tab away too.
    await page.keyboard.press('Enter');
    assert.equal(await shown(), 'visible');
    await page.keyboard.press('Enter');
    assert.equal(await shown(), 'hidden');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    assert.equal(await shown(), 'hidden');
    await page.close();
  });
});

browserTest('modal message dialog', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await openPage(page, server.base, 'MessageDialog');
  const inDialog = () => page.evaluate((d) => !!document.activeElement.closest(`#${d}`), DIALOG);
  const open = () => page.$eval(`#${DIALOG}`, (e) => e.style.display !== 'none');

  await t.test('Tab and Shift+Tab cycle inside the open dialog; the page behind is inert', async () => {
    await page.focus('#IWBUTTON1');
    await page.keyboard.press('Enter');
    await page.waitForFunction((d) => document.activeElement.closest(`#${d}`), {}, DIALOG);
    const stops = new Set();
    for (let i = 0; i < 10; i++) {
      await page.keyboard.press('Tab');
      assert.equal(await inDialog(), true, `Tab ${i + 1} left the dialog for ${await focused(page)}`);
      stops.add(await focused(page));
    }
    // Every stop of the dialog came round: its close mark, two links, OK.
    assert.equal(stops.size, 4, [...stops].join());
    await page.keyboard.down('Shift');
    for (let i = 0; i < 5; i++) {
      await page.keyboard.press('Tab');
      assert.equal(await inDialog(), true);
    }
    await page.keyboard.up('Shift');
    // A click on the left menu behind reaches nothing.
    await page.mouse.click(60, 131);
    await pause(300);
    assert.equal(await open(), true);
    assert.equal(await page.evaluate((m) => document.getElementById(m).closest('[inert]') !== null, `${MENU}it1`), true);
    // Under the file's own folder, which a run without a failure has not made yet.
    fs.mkdirSync(browser.screenshotDir, { recursive: true });
    await page.screenshot({ path: path.join(browser.screenshotDir, `dialog-open-${browser.name}.png`) });
  });

  await t.test('Escape closes it, gives the page back and the focus to the button that opened it', async () => {
    await page.keyboard.press('Escape');
    assert.equal(await open(), false);
    assert.equal(await focused(page), 'IWBUTTON1');
    assert.equal(await page.evaluate(() => document.querySelectorAll('[inert]').length), 0);
  });

  await t.test('OK on the validation message gives the focus back to the field it reports', async () => {
    await page.focus('#IWEDIT3');
    await page.$eval('#IWEDIT3', (e) => e.select());
    await page.keyboard.type('ab');
    await page.keyboard.press('Tab');
    await page.waitForFunction((d) => document.getElementById(d).style.display !== 'none', {}, DIALOG);
    await page.waitForFunction((d) => document.activeElement.id === `${d}b0`, {}, DIALOG);
    assert.match(await page.$eval(`#${DIALOG}`, (e) => e.textContent), /Please enter at least 5 characters/);
    await page.keyboard.press('Enter');
    await page.waitForFunction((d) => document.getElementById(d).style.display === 'none', {}, DIALOG);
    await settled(page);
    assert.equal(await focused(page), 'IWEDIT3');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });
});

// When the control used is gone or can no longer take the focus after what
// it did, the focus goes to the nearest one that can. A step focuses `at`
// (when given), presses its keys (Enter by default), waits for what they
// raise (a full submit, a callback, or nothing), then finds the focus on
// `focus`, one Tab on `tab` (Shift+Tab on `back`), and comes back.
const day = (n) => `#QORCALENDAR1mycal [data-qvoday="${n}"]`;
const SUCCESSORS = [
  { page: 'DBGrid', what: 'the navigator\'s Edit gives way to the row\'s first editor, Post and Cancel to Refresh',
    steps: [
      { at: '#IWDBNAVIGATOR1_Edit', by: 'submit', focus: '#G0D0C3', tab: '#G0D0C4' },
      { at: '#IWDBNAVIGATOR1_Post', by: 'submit', focus: '#IWDBNAVIGATOR1_Refresh', tab: 'a[onclick^="GASGoto"]' },
      { at: '#IWDBNAVIGATOR1_Edit', by: 'submit', focus: '#G0D0C3' },
      { at: '#IWDBNAVIGATOR1_Cancel', by: 'submit', focus: '#IWDBNAVIGATOR1_Refresh' }] },
  { page: 'AsyncNav', what: 'the asynchronous navigator\'s Post and Cancel give way to Refresh',
    steps: [
      { at: '#QORDBASYNCNAVIGATOR1Edit', by: 'callback', focus: '#QORDBASYNCNAVIGATOR1Post' },
      { at: '#QORDBASYNCNAVIGATOR1Post', by: 'callback', focus: '#QORDBASYNCNAVIGATOR1Refresh',
        tab: '#QORDBASYNCNAVIGATOR1Custom0' },
      { at: '#QORDBASYNCNAVIGATOR1Edit', by: 'callback', focus: '#QORDBASYNCNAVIGATOR1Post' },
      { at: '#QORDBASYNCNAVIGATOR1Cancel', by: 'callback', focus: '#QORDBASYNCNAVIGATOR1Refresh' }] },
  { page: 'Gridevents', what: 'a row\'s Edit gives way to its first editor, its Post to its Edit',
    steps: [
      // Tab goes on through the row's editors as it is typed in; an empty
      // one is refused on leaving.
      { at: '#G0DBE0', by: 'submit', focus: '#G0D0C3' },
      { type: ['Ada', 'Lovelace', 'Engines'], at: '#G0DBP0', by: 'submit', focus: '#G0DBE0', tab: '#G0D0C6' }] },
  { page: 'MasterDetail', what: 'the detail grid\'s row Edit and Post',
    steps: [
      { at: '#G1DBE0', by: 'submit', focus: '#G1D0C1', tab: '#G1D0C2' },
      { at: '#G1DBP0', by: 'submit', focus: '#G1DBE0', tab: '#G1DBE1' }] },
  { page: 'GridAsync', what: 'the asynchronous grid\'s row Edit and Post',
    steps: [
      { at: '#G0DBE0', by: 'callback', focus: '#G0AER0C2' },
      { at: '#G0DBP0', by: 'callback', focus: '#G0DBE0', tab: '#G0DBE1' }] },
  { page: 'GridSort', what: 'a row\'s cell, rebuilt as its editors, gives the focus to the one inside it',
    steps: [{ at: '#G0c2r2', by: 'submit', focus: '#G0D1C1', tab: '#G0D1C2' }] },
  { page: 'Calendars', what: 'the day picked with the keyboard keeps the focus, and the next one is picked too',
    steps: async (page) => {
      const d = Number(await page.$eval(`#QORCALENDAR1mycal [tabindex="0"][data-qvoday]`, (e) => e.dataset.qvoday));
      const [key, step] = d > 20 ? ['ArrowLeft', -1] : ['ArrowRight', 1];
      return [1, 2].map((n) => ({ at: n === 1 ? day(d) : null, keys: [key, 'Enter'], by: 'submit',
        focus: `${day(d + n * step)}[tabindex="0"]`, tab: '#QORCALENDAR2mycal [data-qvocalnav="py"]' }));
    } },
  { page: 'Images', what: 'a hot spot of the map keeps the focus',
    steps: [{ at: 'area[name="Oregon"]', by: 'submit', focus: 'area[name="Oregon"]', tab: 'area[name="NY"]' }] },
  { page: 'MessageDialog', what: 'a dialog the page opens gives the focus back to the button that opened it',
    steps: [
      { at: '#IWBUTTON2', by: 'submit', focus: '#QORADVMESSAGEDIALOG2b0' },
      { keys: ['Escape'], by: 'none', focus: '#IWBUTTON2', tab: '#IWBUTTON3' },
      { at: '#IWBUTTON5', by: 'submit', focus: '#QORADVMESSAGEDIALOG2b0' },
      { by: 'none', focus: '#IWBUTTON5', back: '#IWBUTTON4' }] },
  // Nothing follows the button: the list before it.
  { page: 'SideNavBar', what: 'a button the page disables gives the focus to its neighbour',
    steps: [{ at: '#IWBUTTON1', by: 'submit', focus: '#IWLISTBOX1', back: '#IWBUTTON3' }] },
];

// Waits a while for the focus to be on what selector names, then compares.
async function focusMatches(page, selector) {
  const on = () => page.evaluate((s) => document.activeElement.matches(s), selector);
  await page.waitForFunction((s) => document.activeElement.matches(s), { timeout: 5000 }, selector).catch(() => {});
  assert.ok(await on(), `focus on ${await focused(page)}, not ${selector}`);
}

async function tabAndBack(page, forward, selector) {
  const press = async (shift) => {
    if (shift) await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (shift) await page.keyboard.up('Shift');
  };
  const from = await page.evaluateHandle(() => document.activeElement);
  await press(!forward);
  await focusMatches(page, selector);
  await press(forward);
  assert.equal(await from.evaluate((e) => document.activeElement === e), true);
}

browserTest('focus goes on when the control used is gone or disabled', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await browser.newPage({ onDialog: (d) => d.accept() });
  await page.setViewport({ width: 1280, height: 800 });
  for (const c of SUCCESSORS) {
    await t.test(`${c.page}: ${c.what}`, async () => {
      await openPage(page, server.base, c.page);
      const steps = typeof c.steps === 'function' ? await c.steps(page) : c.steps;
      for (const step of steps) {
        for (const [i, text] of (step.type ?? []).entries()) {
          if (i) await page.keyboard.press('Tab');
          await page.keyboard.type(text);
        }
        if (step.at) await page.focus(step.at);
        const keys = step.keys ?? ['Enter'];
        const last = keys.at(-1);
        for (const key of keys.slice(0, -1)) await page.keyboard.press(key);
        if (step.by === 'submit') await submitted(page, () => page.keyboard.press(last));
        else if (step.by === 'callback') await pressCalling(page, last);
        else await page.keyboard.press(last);
        await focusMatches(page, step.focus);
        if (step.tab) await tabAndBack(page, true, step.tab);
        if (step.back) await tabAndBack(page, false, step.back);
      }
      assert.deepEqual(page.qorErrors, []);
    });
  }
});

browserTest('Back after pages of the session', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());

  await t.test('submits add no history entries: one Back leaves the application', async () => {
    const page = await browser.newPage();
    // A page of the server that is not the application, to come back to.
    const outside = server.base + '/files/warning.gif';
    await page.goto(outside);
    await page.goto(server.base + '/');
    const entries = await page.evaluate(() => history.length);
    const app = page.url();
    for (const name of ['Menus', 'DBGrid', 'AsyncNav']) {
      await openPage(page, server.base, name);
      assert.equal(page.url(), app);
      assert.equal(await page.evaluate(() => history.length), entries, name);
    }
    // Links that only run script: three sort headers, a page of the grid.
    const follow = async (selector, nth) => {
      await submitted(page, async () => (await page.$$(selector))[nth].click());
      assert.equal(await page.evaluate(() => history.length), entries, `${selector} ${nth}`);
    };
    await openPage(page, server.base, 'GridSort');
    for (const nth of [0, 1, 1]) await follow('a[onclick^="GAColClick"]', nth);
    await openPage(page, server.base, 'DBGrid');
    await follow('a[onclick^="GASGoto"]', 0);
    await openPage(page, server.base, 'AsyncNav');
    await page.focus('#QORDBASYNCNAVIGATOR1Next');
    await page.evaluate(() => history.back());
    await page.waitForFunction((u) => location.href === u, { polling: 100 }, outside);
    // Forward comes back to the session's page as the server has it.
    await submitted(page, () => page.evaluate(() => history.forward()));
    assert.equal(page.url(), app);
    assert.ok(await page.$('#QORDBASYNCNAVIGATOR1Next'));
    await page.close();
  });
});

// The element Tab reaches first after the left menu's last item.
async function firstStopAfterMenu(page) {
  await page.focus(`#${await lastLeftMenuItem(page)}`);
  await page.keyboard.press('Tab');
  return focused(page);
}

browserTest('reading order and states of the navigation controls', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });

  await t.test('the side bar\'s Topics come first in its page', async () => {
    await openPage(page, server.base, 'SideNavBar');
    // Firefox stops at the bar's scrolling box on the way.
    await firstStopAfterMenu(page);
    const inBar = () => page.evaluate(() => {
      const a = document.activeElement;
      if (!a.closest('#QORSIDENAVBAR1')) return `outside: ${a.id}`;
      return a.getAttribute('role') === 'button' ? a.textContent.trim() : null;
    });
    let first = await inBar();
    for (let i = 0; i < 3 && first === null; i++) {
      await page.keyboard.press('Tab');
      first = await inBar();
    }
    assert.equal(first, 'Topics');
    // The open topics' arrow says what it does; the button says it is open.
    const topics = await page.evaluate(() => {
      const b = document.activeElement;
      return { expanded: b.getAttribute('aria-expanded'), alt: b.querySelector('img:not([alt=""])[alt]')?.alt };
    });
    assert.deepEqual(topics, { expanded: 'true', alt: 'Collapse' });
  });

  await t.test('the asynchronous navigator\'s toolbar above the grid comes before the grid', async () => {
    await openPage(page, server.base, 'AsyncNav');
    const stops = [await firstStopAfterMenu(page)];
    while (stops.length < 12 && stops.at(-1).startsWith('QORDBASYNCNAVIGATOR1')) {
      await page.keyboard.press('Tab');
      stops.push(await focused(page));
    }
    assert.equal(stops[0], 'QORDBASYNCNAVIGATOR1Next', stops.join());
    // After the toolbar's buttons, the grid.
    assert.equal(await page.evaluate(() => !!document.activeElement.closest('#QORDBADVWEBGRID1')), true, stops.join());
  });

  await t.test('the menu bar goes along with Left and Right; "Test" tells it is checked', async () => {
    await openPage(page, server.base, 'Menus');
    await page.focus('#lbQORMAINMENU1_1');
    const along = [];
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowLeft']) {
      await page.keyboard.press(key);
      along.push(await focused(page));
    }
    assert.deepEqual(along, ['lbQORMAINMENU1_2', 'lbQORMAINMENU1_3', 'lbQORMAINMENU1_4', 'lbQORMAINMENU1_1',
      'lbQORMAINMENU1_4']);
    // With a menu open, Right opens the next one at its first item.
    await page.keyboard.press('Enter');
    assert.equal(await focused(page), 'QORMAINMENU1_4_1');
    await page.keyboard.press('ArrowRight');
    assert.equal(await focused(page), 'QORMAINMENU1_1_1');
    await page.keyboard.press('Escape');
    const test = () => page.$eval('#QORMAINMENU1_1_3_1', (e) => [e.getAttribute('role'), e.getAttribute('aria-checked')]);
    assert.deepEqual(await test(), ['menuitemcheckbox', 'false']);
    await page.focus('#lbQORMAINMENU1_1');
    await page.keyboard.press('Enter');
    await page.focus('#QORMAINMENU1_1_3l');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement.id === 'QORMAINMENU1_1_3_1');
    await submitted(page, () => page.keyboard.press('Enter'));
    assert.deepEqual(await test(), ['menuitemcheckbox', 'true']);
  });

  await t.test('tree nodes: names are the stops, arrows move and open, Enter reports the click', async () => {
    await openPage(page, server.base, 'TreeView');
    await page.waitForFunction(() => document.querySelectorAll('#QORADVTREEVIEW1tv div.hitarea').length > 0);
    assert.equal(await page.$$eval('#QORADVTREEVIEW1tv div.hitarea', (hs) => hs.filter((h) => h.tabIndex >= 0).length), 0);
    const log = () => page.$$eval('#IWLISTBOX1 option', (os) => os.map((o) => o.textContent).pop());
    const name = () => page.evaluate(() => document.activeElement.textContent.trim());
    await page.focus('#QORADVTREEVIEW11');
    assert.equal(await page.$eval('#QORADVTREEVIEW11', (s) => s.getAttribute('aria-expanded')), 'false');
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => document.getElementById('QORADVTREEVIEW11').getAttribute('aria-expanded') === 'true');
    await settled(page);
    await page.keyboard.press('ArrowDown');
    assert.equal(await name(), 'File A');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await name(), 'Folder 1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => [...document.querySelectorAll('#IWLISTBOX1 option')].pop()?.textContent
      .startsWith('Folder 1'));
    assert.match(await log(), /^Folder 1 \((Expanded|Collapsed)\)$/);
    await settled(page);
    assert.equal(await name(), 'Folder 1');
  });
});
