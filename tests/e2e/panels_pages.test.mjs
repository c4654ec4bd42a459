// The help tip, calculating label, panels and continuous-scroll pages of
// the demonstration in every browser: help links open their styled tip and
// close it on Escape or when the link loses the focus; the calculating label
// shows its first result and recomputes in the browser when an input
// changes, its amount taking typed digits only; the scroll panel moves
// with its buttons, the ticker rotates, and the smart panel opens and
// closes and keeps that over a submit; both continuous-scroll lists append
// their next items by callback in order, the order list gains an order of
// today at the top from its timer, and the news list reports check box
// clicks. No page logs a console error.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, choose, clickText, fill, innerText, pause, startServer, text } from './lib/harness.mjs';
import { MENU, openSession, submitted } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const ITEM = { HelpTip: 9, Panels: 13, CalculatingLabel: 14, Scroll1: 25, Scroll2: 26 };

async function openPage(browser, base, name) {
  const page = await openSession(browser, base);
  await page.setViewport({ width: 1100, height: 900 });
  await submitted(page, () => page.click(`#${MENU}it${ITEM[name]}`));
  return page;
}

const settled = (page) => page.waitForFunction(() => !IWCallbackPending(), { timeout: 10000 });

// Today in the demonstration's short date format.
function today(offsetDays = 0) {
  const d = new Date();
  d.setDate(d.getDate() - offsetDays);
  const two = (n) => String(n).padStart(2, '0');
  return `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}`;
}

const parseDate = (s) => {
  const [d, m, y] = s.split('/').map(Number);
  return new Date(y, m - 1, d);
};

browserTest('help tip and calculating label pages', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());

  await t.test('a help link opens its styled tip; Escape and leaving the link close it', async () => {
    const page = await openPage(browser, server.base, 'HelpTip');
    const link = 'a.HELPTIP1helpLink';
    await page.waitForSelector(link, { visible: true });
    assert.equal(await innerText(page, link), 'QVO Components For the Web');
    assert.equal((await innerText(page, 'a.QORHELPTIP1helpLink')).trim(), 'HelpTip Control');

    await page.click(link);
    const box = 'div.HELPTIP1help-tooltip';
    await page.waitForFunction((s) => {
      const d = document.querySelector(s);
      return d && getComputedStyle(d).visibility === 'visible';
    }, {}, box);
    const look = await page.evaluate((s) => {
      const d = document.querySelector(s);
      const cs = getComputedStyle(d);
      return { position: cs.position, text: d.textContent, border: cs.borderTopStyle, bg: cs.backgroundColor };
    }, box);
    assert.equal(look.position, 'absolute');
    assert.equal(look.border, 'solid');
    assert.match(look.text, /QVO Web Components/);
    assert.notEqual(look.bg, 'rgba(0, 0, 0, 0)');

    // Escape closes it, and a closed box leaves the document.
    const boxes = () => page.evaluate(() => [...document.querySelectorAll('div[class$="help-tooltip"]')]
      .map((d) => ({ cls: d.className, shown: getComputedStyle(d).visibility === 'visible' })));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('div[class$="help-tooltip"]'));

    // With a tip open over the next help link, one click on that link opens
    // its own tip: the first closes, nothing piles up.
    await page.click(link);
    await page.waitForFunction((s) => document.querySelector(s), {}, box);
    const second = 'a.QORHELPTIP1helpLink';
    const covered = await page.evaluate((l) => {
      const r = document.querySelector(l).getBoundingClientRect();
      const d = document.querySelector('div.HELPTIP1help-tooltip').getBoundingClientRect();
      return r.left < d.right && r.right > d.left && r.top < d.bottom && r.bottom > d.top;
    }, second);
    assert.ok(covered, 'the open tip lies over the next help link');
    await page.click(second);
    await page.waitForFunction(() => document.querySelector('div.QORHELPTIP1help-tooltip'));
    assert.deepEqual(await boxes(), [{ cls: 'QORHELPTIP1help-tooltip', shown: true }]);
    await page.click('a.QORHELPTIP2helpLink');
    await page.waitForFunction(() => document.querySelector('div.QORHELPTIP2help-tooltip'));
    assert.deepEqual(await boxes(), [{ cls: 'QORHELPTIP2help-tooltip', shown: true }]);
    // A click elsewhere closes it.
    await page.mouse.click(900, 700);
    await page.waitForFunction(() => !document.querySelector('div[class$="help-tooltip"]'));

    // From the keyboard: Tab reaches the links, Enter opens the tip beside
    // the link, Tab on to the next link closes it, Escape too.
    await clickText(page, 'span', 'QVO HelpTip');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.className), 'HELPTIP1helpLink');
    await page.keyboard.press('Enter');
    await page.waitForFunction((s) => document.querySelector(s), {}, box);
    const near = await page.evaluate((l, b) => {
      const r = document.querySelector(l).getBoundingClientRect();
      const d = document.querySelector(b).getBoundingClientRect();
      return Math.abs(d.top - r.bottom) < 40 && Math.abs(d.left - r.left) < 40;
    }, link, box);
    assert.ok(near, 'a tip opened by Enter stands beside its link');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.className), 'QORHELPTIP1helpLink');
    await page.waitForFunction(() => !document.querySelector('div[class$="help-tooltip"]'));
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('div.QORHELPTIP1help-tooltip'));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('div[class$="help-tooltip"]'));

    // The links take the page's font, not a serif fallback.
    const fonts = await page.evaluate(() => [...document.querySelectorAll('a[class$="helpLink"]')]
      .map((a) => getComputedStyle(a).fontFamily));
    const bodyFont = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
    assert.deepEqual(fonts, [bodyFont, bodyFont, bodyFont]);

    // The transparent look: its own class, its own opacity.
    await page.click('a.QORHELPTIP1helpLink');
    const opacity = await page.waitForFunction(() => {
      const d = document.querySelector('div.QORHELPTIP1help-tooltip');
      return d && getComputedStyle(d).visibility === 'visible' && getComputedStyle(d).opacity;
    });
    assert.equal(await opacity.jsonValue(), '0.75');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the calculating label computes in the browser and recomputes on every change', async () => {
    const page = await openPage(browser, server.base, 'CalculatingLabel');
    const result = '#QORCALCULATINGLABEL1Result';
    await page.waitForFunction((s) => document.querySelector(s).textContent === '10', {}, result);
    const shows = (v) => page.waitForFunction((s, want) => document.querySelector(s).textContent === want,
      { timeout: 5000 }, result, v);

    // Immediate: each typed key shows its result, the field still focused.
    const amount = 'input[name="QORADVEDIT1"]';
    await page.click(amount);
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type('1000');
    await shows('100');
    assert.equal(await page.evaluate(() => document.activeElement.name), 'QORADVEDIT1');
    await page.keyboard.press('Backspace');
    await shows('10');
    // The amount takes digits only: typed letters, signs and points never
    // reach it.
    await page.keyboard.type('5x-.,');
    await shows('100.5');
    assert.equal(await page.$eval(amount, (e) => e.value), '1005');
    assert.equal(await page.$eval(amount, (e) => e.getAttribute('aria-invalid')), null);
    await page.keyboard.press('Backspace');
    await page.keyboard.type('0');
    await shows('100');
    await choose(page, 'select[name="IWLISTBOX1"]', '10');
    await shows('200');
    await choose(page, 'select[name="IWCOMBOBOX1"]', '5');
    await shows('500');
    // Text put there otherwise (pasted) counts "," as the decimal point.
    await fill(page, 'input[name="QORADVEDIT1"]', '1,5');
    await page.click('body');
    await shows('0.75');
    // Other text is said not to be a number: never run as script.
    await fill(page, 'input[name="QORADVEDIT1"]', 'alert(1)');
    await page.click('body');
    await shows('Not a number');
    assert.equal(await page.$eval(amount, (e) => e.getAttribute('aria-invalid')), 'true');
    await fill(page, 'input[name="QORADVEDIT1"]', '');
    await page.click('body');
    await shows('0');
    await pause(200);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});

browserTest('panels page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());

  await t.test('scroll panel buttons, ticker rotation, smart panel state over a submit', async () => {
    const page = await openPage(browser, server.base, 'Panels');
    const top = () => page.evaluate(() => parseInt(document.getElementById('QORSCROLLPANEL1content').style.top, 10) || 0);
    await page.waitForSelector('#QORSCROLLPANEL1content', { visible: true });
    assert.equal(await top(), 0);
    await clickCell(page, 'movedown');
    assert.equal(await top(), -15);
    await clickCell(page, 'movedown');
    assert.equal(await top(), -30);
    await clickCell(page, 'moveup');
    assert.equal(await top(), -15);
    // Up stops at the text's start: no blank band above it.
    await clickCell(page, 'moveup');
    assert.equal(await top(), 0);
    await clickCell(page, 'moveup');
    assert.equal(await top(), 0);
    // The buttons work from the keyboard too.
    await clickText(page, 'span', 'QVO Web dynamic panel components');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Up');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Down');
    await page.keyboard.press('Enter');
    assert.equal(await top(), -15);
    await page.keyboard.press(' ');
    assert.equal(await top(), -30);
    // Down stops where the text's end stands at the box's bottom.
    for (let i = 0; i < 40; i++) await page.keyboard.press('Enter');
    const ends = await page.evaluate(() => {
      const c = document.getElementById('QORSCROLLPANEL1content').getBoundingClientRect();
      const box = document.getElementById('QORSCROLLPANEL1container').getBoundingClientRect();
      return Math.round(c.bottom - box.bottom);
    });
    assert.equal(ends, 0);

    // The ticker shows its lines one after the other, each on one line.
    const bar = '#tckrlstQORTICKERPANEL1';
    const fits = () => page.evaluate((b) => {
      const c = document.querySelector(b);
      return c.scrollWidth <= c.clientWidth && c.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(c).fontSize) + 4;
    }, bar);
    assert.ok(await fits(), 'the message fits the ticker\'s one line');
    // Whichever line it is at when read (a slow machine may be past the first).
    const first = await text(page, bar);
    assert.match(first, /QVO Web Components|continuous-scroll|spreadsheet|Help tips|Gauges/);
    await page.waitForFunction((s, f) => document.querySelector(s).textContent !== f, { timeout: 6000 }, bar, first);
    assert.ok(await fits(), 'the next message fits too');

    // The smart panel opens and closes; the hidden field says which.
    const row = () => page.evaluate(() => document.getElementById('tckrexpQORSMARTPANEL1').parentNode.style.display);
    const state = () => page.evaluate(() => FindElem('QORSMARTPANEL1').value);
    const captionColour = () => page.evaluate(() => getComputedStyle(document.getElementById('tckrlstQORSMARTPANEL1')).color);
    assert.equal(await row(), 'none');
    assert.equal(await state(), 'COLLAPS');
    // The closed bar's caption is dark on its silver from the start.
    assert.equal(await captionColour(), 'rgb(0, 0, 0)');
    await page.click('#lstbtnQORSMARTPANEL1');
    assert.equal(await row(), '');
    assert.equal(await state(), 'EXPAND');
    assert.equal(await captionColour(), 'rgb(255, 255, 255)');
    // Space on the focused button closes and opens it again.
    await page.focus('#lstbtnQORSMARTPANEL1');
    await page.keyboard.press(' ');
    assert.equal(await row(), 'none');
    assert.equal(await captionColour(), 'rgb(0, 0, 0)');
    await page.keyboard.press('Enter');
    assert.equal(await row(), '');
    assert.match(await text(page, '#tckrexpQORSMARTPANEL1'), /Continuous-scroll lists/);

    // A submit (the check box) keeps it open, and turns automatic scrolling on.
    await submitted(page, () => page.click('#QORHTMLCHECKBOX1 input, input#QORHTMLCHECKBOX1, #QORHTMLCHECKBOX1'));
    await page.waitForSelector('#tckrexpQORSMARTPANEL1');
    assert.equal(await row(), '');
    assert.equal(await state(), 'EXPAND');
    await clickCell(page, 'movedown');
    await page.waitForFunction(() => parseInt(document.getElementById('QORSCROLLPANEL1content').style.top, 10) <= -45,
      { timeout: 5000 });
    await clickCell(page, 'movedown');  // the same button stops it
    const stopped = await top();
    await pause(400);
    assert.equal(await top(), stopped);

    await page.click('#lstbtnQORSMARTPANEL1');
    assert.equal(await row(), 'none');
    await submitted(page, () => page.click('#QORHTMLCHECKBOX1 input, input#QORHTMLCHECKBOX1, #QORHTMLCHECKBOX1'));
    await page.waitForSelector('#tckrexpQORSMARTPANEL1');
    assert.equal(await row(), 'none');
    assert.equal(await state(), 'COLLAPS');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});

async function clickCell(page, fn) {
  await page.click(`td[onclick="QORSCROLLPANEL1${fn}()"]`);
}

browserTest('continuous-scroll pages', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());

  await t.test('order list: orders 1 to 30 of days since 2012; scrolling appends the next ones below, the timer orders of today on top', async () => {
    const page = await openPage(browser, server.base, 'Scroll1');
    const box = '#QORCONTINUOUSSCROLL1list';
    const rows = () => page.evaluate((s) => [...document.querySelector(s).children]
      .map((d) => [...d.querySelectorAll('.cs')].map((c) => c.textContent)), box);
    let list = await rows();
    assert.equal(list.length, 30);
    assert.deepEqual(list.map((r) => Number(r[0])), Array.from({ length: 30 }, (_, i) => i + 1));
    const now = parseDate(today());
    for (const r of list) {
      const d = parseDate(r[4]);
      assert.ok(d >= new Date(2012, 0, 1) && d <= now, r[4]);
      assert.ok(Number(r[3]) >= 1 && Number(r[3]) <= 52);
    }

    // The wheel over its own box, to the end, loads the next order below
    // order 30 (one per load); twice.
    const scroller = await page.$eval(box, (l) => {
      const r = l.parentNode.getBoundingClientRect();
      return [r.left + 50, r.top + 50];
    });
    // How many orders stand below order 30.
    const belowThirty = (s) => {
      const n = [...document.querySelector(s).children].map((d) => d.querySelector('.cs').textContent);
      return n.length - 1 - n.indexOf('30');
    };
    await page.mouse.move(scroller[0], scroller[1]);
    for (let i = 0; i < 2; i++) {
      const before = await page.evaluate(belowThirty, box);
      await page.mouse.wheel({ deltaY: 20000 });
      await page.waitForFunction(`(${belowThirty})(${JSON.stringify(box)}) > ${before}`, { timeout: 10000 });
      await settled(page);
    }

    // Within two ticks the timer puts two orders of today above order 1.
    await page.waitForFunction((s) => document.querySelector(s).children[2].querySelector('.cs').textContent === '1',
      { timeout: 20000 }, box);
    await settled(page);
    list = await rows();
    const numbers = list.map((r) => Number(r[0]));
    assert.equal(list[0][4], today());
    assert.equal(list[1][4], today());
    assert.ok(numbers[0] > numbers[1] && numbers[1] > 30, numbers.join(','));
    // Every order once, each number of the list's items from 1 up.
    assert.deepEqual([...numbers].sort((a, b) => a - b), Array.from({ length: numbers.length }, (_, i) => i + 1));

    // A reload shows the same numbers in the same order (and any order the
    // timer or the restored scroll position added meanwhile beside them).
    await page.reload();
    await page.waitForSelector(box);
    assert.deepEqual((await rows()).map((r) => Number(r[0])).filter((n) => numbers.includes(n)), numbers);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('news list: scrolling appends items dated a day earlier each; check boxes report', async () => {
    const page = await openPage(browser, server.base, 'Scroll2');
    const box = '#QORCONTINUOUSSCROLL1list';
    const items = () => page.evaluate((s) => [...document.querySelector(s).children].map((d) => ({
      text: d.textContent, date: d.querySelector('.date').textContent })), box);
    let list = await items();
    assert.equal(list.length, 30);
    list.forEach((it, k) => {
      assert.match(it.text, new RegExp(`\\(${k + 1}\\)`));
      assert.equal(it.date, today(k));
    });

    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForFunction((s) => document.querySelector(s).children.length >= 35, { timeout: 10000 }, box);
    await settled(page);
    list = await items();
    list.forEach((it, k) => assert.equal(it.date, today(k)));
    assert.match(list[34].text, /\(35\)/);

    // A check box click reports the item's number by callback.
    await page.evaluate((s) => document.querySelector(s).children[2].scrollIntoView(), box);
    await page.click(`${box} > div:nth-child(3) input[type=checkbox]`);
    await page.waitForFunction(() => [...document.querySelectorAll('select[name="IWLISTBOX1"] option, #IWLISTBOX1 option')]
      .some((o) => o.textContent === 'Item 3'), { timeout: 10000 });
    await settled(page);
    assert.equal(await page.evaluate((s) => document.querySelector(s).children[2].querySelector('input').checked, box), true);

    // On button click: the button loads five more.
    await page.evaluate(() => window.scrollTo(0, 0));
    await submitted(page, () => page.click('input[type=radio][value="1"]'));
    const button = '#QORCONTINUOUSSCROLL1load';
    await page.waitForSelector(button);
    assert.equal(await text(page, button), 'Load 5 more items ...');
    assert.equal(await page.evaluate((s) => document.querySelector(s).children.length, box), 30);
    await page.evaluate((s) => document.querySelector(s).scrollIntoView(), button);
    await page.click(button);
    await page.waitForFunction((s) => document.querySelector(s).children.length === 35, { timeout: 10000 }, box);
    await settled(page);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});
