// The Calendars page of the demonstration in every browser: three calendars
// on February 2008, a day click that reaches the label, the navigation of
// each calendar, the picker's drop-down, the selectors' day lists, and
// forged values that give the page's error and change nothing.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  BINARY_DIR, browserTest, choose, dialogsShown, fill, pause, startServer, submitted, text, value,
} from './lib/harness.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
const CALENDARS = ['QORCALENDAR1', 'QORCALENDAR2', 'QORCALENDAR3'];
const PICKER = 'QORDATEPICKER1';
const SELECTORS = ['QORDATESELECTOR1', 'QORDATESELECTOR2'];

async function openCalendars(browser, base) {
  const page = await browser.newPage();
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  await submitted(page, () => page.click(`#${MENU}it2`));
  return page;
}

// What a calendar shows: its title, the day numbers in order and the
// selected day.
function shown(page, cal) {
  return page.evaluate((n) => {
    const root = document.getElementById(n + 'mycal');
    const title = root.querySelector(`td[colspan="3"]`).textContent.replace(/\u00a0/g, ' ');
    const days = [...root.querySelectorAll(`[id="${n}cal"][onclick], [id="${n}calw"][onclick], [id="${n}sel"][onclick]`)]
      .map((e) => Number(e.textContent.trim()));
    const sel = root.querySelector(`td[id="${n}sel"][onclick]`);
    return { title, days, selected: sel ? Number(sel.textContent.trim()) : null };
  }, cal);
}

const hidden = (page, name) => page.evaluate((n) => FindElem(n).value, name);

// Clicks a day of a calendar; the first calendar submits.
function dayCell(page, cal, day) {
  return page.evaluateHandle((n, d) => [...document.querySelectorAll(`#${n}mycal td[onclick]`)]
    .find((e) => e.textContent.trim() === String(d)), cal, day);
}

async function clickDay(page, cal, day) {
  const cell = await dayCell(page, cal, day);
  await cell.asElement().click();
}

const navButton = (cal, fn) => `#${cal}mycal span[onclick*="${cal}${fn}()"]`;

function range(a, b) {
  return Array.from({ length: b - a + 1 }, (_, i) => a + i);
}

browserTest('calendars page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openCalendars(browser, server.base);

  await t.test('three calendars on February 2008, the 6th selected, the label shows the date', async () => {
    assert.equal(await page.title(), 'QVO Web Components Demo');
    assert.equal(await text(page, '#IWLABEL1'), 'QVO Web calendar and datepicker controls');
    for (const cal of CALENDARS) {
      const s = await shown(page, cal);
      assert.equal(s.title, 'February  2008', cal);
      assert.deepEqual(s.days, range(1, 29), cal);
      assert.equal(s.selected, 6, cal);
      assert.equal(await hidden(page, cal), '6/1/2008', cal);
    }
    assert.equal(await text(page, '#IWLABEL8'), '06/02/2008');
    assert.equal(await value(page, `#${PICKER}calvalue`), '6/2/2008');
    assert.equal(await hidden(page, PICKER), '6/2/2008');
    for (const sel of SELECTORS) assert.equal(await hidden(page, sel), '1/1/2008');
    // The hints of the navigation buttons.
    assert.equal(await page.evaluate(() => document.querySelector('#QORCALENDAR1mycal td[title]').title), 'Previous Year');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('clicking 12 on the first calendar submits; the label shows 12/02/2008', async () => {
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 12));
    assert.equal(await text(page, '#IWLABEL8'), '12/02/2008');
    assert.equal((await shown(page, 'QORCALENDAR1')).selected, 12);
    // The other calendars kept their date through the submit.
    assert.equal((await shown(page, 'QORCALENDAR2')).selected, 6);
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('next and previous month and year on each calendar', async () => {
    for (const cal of CALENDARS) {
      await page.click(navButton(cal, 'NextMonth'));
      assert.equal((await shown(page, cal)).title, 'March  2008', cal);
      assert.deepEqual((await shown(page, cal)).days, range(1, 31), cal);
      await page.click(navButton(cal, 'NextYear'));
      assert.equal((await shown(page, cal)).title, 'March  2009', cal);
      await page.click(navButton(cal, 'PrevYear'));
      await page.click(navButton(cal, 'PrevYear'));
      assert.equal((await shown(page, cal)).title, 'March  2007', cal);
      await page.click(navButton(cal, 'PrevMonth'));
      await page.click(navButton(cal, 'PrevMonth'));
      await page.click(navButton(cal, 'PrevMonth'));
      assert.equal((await shown(page, cal)).title, 'December  2006', cal);
      assert.deepEqual((await shown(page, cal)).days, range(1, 31), cal);
      // Across the year's end the day starts again at 1.
      assert.match(await hidden(page, cal), /^\d+\/11\/2006$/, cal);
      await page.click(navButton(cal, 'NextMonth'));
      assert.equal((await shown(page, cal)).title, 'January  2007', cal);
      assert.equal(await hidden(page, cal), '1/0/2007', cal);
    }
    // The shown months travel with the next submit.
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 20));
    assert.equal(await text(page, '#IWLABEL8'), '20/01/2007');
    for (const cal of CALENDARS) assert.equal((await shown(page, cal)).title, 'January  2007', cal);
    assert.equal((await shown(page, 'QORCALENDAR2')).selected, 1);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the picker drops its calendar down; a picked day fills the edit and reaches the server', async () => {
    const dropDown = () => page.evaluate((n) => getComputedStyle(document.getElementById(n + 'myCal')).display, PICKER);
    assert.equal(await dropDown(), 'none');
    await page.click(`#${PICKER}button`);
    assert.equal(await dropDown(), 'block');
    const title = () => page.evaluate((n) => document.querySelector(`#${n}myCal td[colspan="3"]`)
      .textContent.replace(/\u00a0/g, ' '), PICKER);
    assert.equal(await title(), 'February  2008');
    await page.click(navButton(PICKER, 'NextMonth').replace('mycal', 'myCal'));
    assert.equal(await title(), 'March  2008');
    assert.equal(await dropDown(), 'block');
    const day = await page.evaluateHandle((n) => [...document.querySelectorAll(`#${n}myCal div[onclick]`)]
      .find((e) => e.textContent.trim() === '20'), PICKER);
    await day.asElement().click();
    assert.equal(await dropDown(), 'none');
    assert.equal(await value(page, `#${PICKER}calvalue`), '20/3/2008');
    assert.equal(await hidden(page, PICKER), '20/3/2008');
    // A click outside closes an open drop-down.
    await page.click(`#${PICKER}button`);
    assert.equal(await dropDown(), 'block');
    await page.click('#IWLABEL1');
    assert.equal(await dropDown(), 'none');
    // The next submit carries the date: the server renders it back.
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 21));
    assert.equal(await value(page, `#${PICKER}calvalue`), '20/3/2008');
    // A typed date goes the same way.
    await fill(page, `#${PICKER}calvalue`, '5/4/2008');
    await page.keyboard.press('Tab');
    assert.equal(await hidden(page, PICKER), '5/4/2008');
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 22));
    assert.equal(await value(page, `#${PICKER}calvalue`), '5/4/2008');
    assert.deepEqual(page.dialogs, []);
    // Only digits and the separator can be typed.
    await fill(page, `#${PICKER}calvalue`, '');
    await page.keyboard.type('7x/8a/2008');
    assert.equal(await value(page, `#${PICKER}calvalue`), '7/8/2008');
    await page.keyboard.press('Tab');
    assert.equal(await hidden(page, PICKER), '7/8/2008');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a typed date that does not exist gives the error and keeps the date; the click does not run, the next does', async () => {
    const label = await text(page, '#IWLABEL8');
    assert.notEqual(label, '23/01/2007');
    await fill(page, `#${PICKER}calvalue`, '31/02/2008');
    await page.keyboard.press('Tab');
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 23));
    assert.deepEqual(await dialogsShown(page, 1), ["Datepicker: '31/02/2008' is not a valid date"]);
    // The server's date: the last one submitted.
    assert.equal(await value(page, `#${PICKER}calvalue`), '5/4/2008');
    // The calendar's click did not run; clicked again, it does.
    assert.equal(await text(page, '#IWLABEL8'), label);
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 23));
    assert.equal(await text(page, '#IWLABEL8'), '23/01/2007');
    assert.equal(page.dialogs.length, 1);
    page.dialogs.length = 0;
  });

  await t.test("the date selectors' day list follows the month", async () => {
    const days = (sel) => page.evaluate((n) => document.getElementById(n + 'DAY').options.length, sel);
    for (const sel of SELECTORS) {
      assert.equal(await days(sel), 31, sel);
      await choose(page, `#${sel}DAY`, '31');
      await choose(page, `#${sel}MONTH`, '2');
      assert.equal(await days(sel), 29, sel);
      assert.equal(await value(page, `#${sel}DAY`), '29', sel);
      assert.equal(await hidden(page, sel), '29/2/2008', sel);
      await choose(page, `#${sel}YEAR`, '2009');
      assert.equal(await days(sel), 28, sel);
      assert.equal(await hidden(page, sel), '28/2/2009', sel);
      await choose(page, `#${sel}MONTH`, '4');
      assert.equal(await days(sel), 30, sel);
      assert.equal(await hidden(page, sel), '28/4/2009', sel);
    }
    // Every change called back; the replies leave the lists as chosen.
    await page.waitForFunction(() => !IWCallbackPending());
    assert.equal(await value(page, '#QORDATESELECTOR2MONTH'), '4');
    assert.deepEqual(page.dialogs, []);
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 24));
    for (const sel of SELECTORS) {
      assert.equal(await hidden(page, sel), '28/4/2009', sel);
      assert.equal(await days(sel), 30, sel);
    }
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('forged values give the error and keep the dates; the next request works', async () => {
    const forged = ['0/1/2008', '1/13/2008', '1/x/2008', '7'.repeat(10240)];
    // Each is named in the message as the page labels it.
    const targets = { QORCALENDAR2: '1/0/2007', [PICKER]: '5/4/2008', QORDATESELECTOR1: '28/4/2009' };
    const labels = { QORCALENDAR2: 'Second calendar', [PICKER]: 'Datepicker', QORDATESELECTOR1: 'Date selector' };
    for (const [name, kept] of Object.entries(targets)) {
      for (const f of forged) {
        page.dialogs.length = 0;
        await page.evaluate((n, v) => { FindElem(n).value = v; }, name, f);
        await submitted(page, () => clickDay(page, 'QORCALENDAR1', 25));
        assert.equal((await dialogsShown(page, 1)).length, 1, `${name} ${f.slice(0, 12)}`);
        assert.match(page.dialogs[0], new RegExp(`^${labels[name]}: '.*' is not a valid date$`));
        assert.ok(page.dialogs[0].length < 200);
        assert.equal(await hidden(page, name), kept, `${name} ${f.slice(0, 12)}`);
      }
    }
    // Forged callbacks answer with the error; the page goes on.
    page.dialogs.length = 0;
    await page.evaluate(() => { FindElem('QORDATESELECTOR2').value = '31/4/2009'; });
    await choose(page, '#QORDATESELECTOR1MONTH', '5');
    await page.waitForFunction(() => !IWCallbackPending());
    assert.deepEqual(await dialogsShown(page, 1), ["Dateselector: '31/4/2009' is not a valid date"]);
    page.dialogs.length = 0;
    await page.evaluate(() => { FindElem('QORDATESELECTOR2').value = '28/4/2009'; });
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 26));
    assert.equal(await text(page, '#IWLABEL8'), '26/01/2007');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the picker and the selectors by keyboard alone', async () => {
    const dropDown = () => page.evaluate((n) => getComputedStyle(document.getElementById(n + 'myCal')).display, PICKER);
    const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
    await page.bringToFront();
    await page.focus(`#${PICKER}calvalue`);
    await page.evaluate((n) => document.getElementById(n + 'calvalue').select(), PICKER);
    await page.keyboard.type('3/3/2008');
    // Enter moves on to the button instead of submitting the form.
    await page.keyboard.press('Enter');
    assert.equal(await focused(), `${PICKER}button`);
    assert.equal(await hidden(page, PICKER), '3/3/2008');
    await pause(200);
    assert.equal(await text(page, '#IWLABEL8'), '26/01/2007');
    // The button opens the drop-down on the typed month; Tab closes it.
    await page.keyboard.press('Enter');
    assert.equal(await dropDown(), 'block');
    assert.equal(await page.evaluate((n) => document.querySelector(`#${n}myCal td[colspan="3"]`)
      .textContent.replace(/\u00a0/g, ' '), PICKER), 'March  2008');
    await page.keyboard.press('Tab');
    assert.equal(await dropDown(), 'none');
    // A month chosen with the arrow keys keeps the day list to the month.
    await page.focus('#QORDATESELECTOR1MONTH');
    assert.equal(await hidden(page, 'QORDATESELECTOR1'), '28/5/2009');
    await page.keyboard.press('ArrowUp');
    await page.waitForFunction(() => FindElem('QORDATESELECTOR1').value === '28/4/2009');
    assert.equal(await page.evaluate(() => document.getElementById('QORDATESELECTOR1DAY').options.length), 30);
    await page.waitForFunction(() => !IWCallbackPending());
    await submitted(page, () => clickDay(page, 'QORCALENDAR1', 27));
    assert.equal(await value(page, `#${PICKER}calvalue`), '3/3/2008');
    assert.equal(await hidden(page, 'QORDATESELECTOR1'), '28/4/2009');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the page as a person sees it', async () => {
    await page.click(`#${PICKER}button`);
    await page.screenshot({ path: path.join(BINARY_DIR, `calendars-${browser.name}.png`), fullPage: true });
    assert.deepEqual(page.qorErrors, []);
  });
});
