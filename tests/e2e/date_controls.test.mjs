// The date controls' callbacks in every browser: calendar navigation and day
// clicks reach the server, a date the server changes is drawn from the
// reply, quick clicks are not undone by older replies, the picker's typed
// date and the selector's lists call back, and a forged value comes back as
// the reply's error.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  BINARY_DIR, browserTest, choose, dialogsShown, fill, pause, startServer, text, value,
} from './lib/harness.mjs';

const APP = path.join(BINARY_DIR, 'controls', 'input', 'qor_input_dateapp');

const title = (page, n, drop = 'mycal') => page.evaluate((id, d) =>
  document.querySelector(`#${id}${d} td[colspan="3"]`).textContent.replace(/\u00a0/g, ' '), n, drop);
const hidden = (page, n) => page.evaluate((id) => FindElem(id).value, n);
const settled = (page) => page.waitForFunction(() => !IWCallbackPending());
const status = (page) => text(page, '#STATUS');

browserTest('date controls call back', async (t, browser) => {
  const server = await startServer(APP);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.goto(server.base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');

  await t.test('calendar navigation reaches the server; a date it moves is drawn from the reply', async () => {
    assert.equal(await title(page, 'CAL'), 'November  2009');
    await page.click('#CALmycal span[onclick*="CALNextMonth()"]');
    await settled(page);
    assert.equal(await status(page), 'next month 15/12/2009');
    assert.equal(await title(page, 'CAL'), 'December  2009');
    // The handler refuses 2010 and moves the date back.
    await page.click('#CALmycal span[onclick*="CALNextMonth()"]');
    await settled(page);
    assert.equal(await status(page), 'next month refused');
    await page.waitForFunction(() => FindElem('CAL').value === '31/11/2009');
    assert.equal(await title(page, 'CAL'), 'December  2009');
    assert.equal(await text(page, '#CALmycal td[id="CALsel"][onclick]'), '31');
    await page.click('#CALmycal span[onclick*="CALPrevYear()"]');
    await settled(page);
    assert.equal(await status(page), 'prev year 31/12/2008');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a day click calls back', async () => {
    const cell = await page.evaluateHandle(() => [...document.querySelectorAll('#CALmycal td[onclick]')]
      .find((e) => e.textContent.trim() === '5'));
    await cell.asElement().click();
    await settled(page);
    assert.equal(await status(page), 'day 05/12/2008');
  });

  await t.test('quick clicks are not undone by the replies of the earlier ones', async () => {
    // The third click comes right after the first reply is applied, while
    // the second request is still out.
    await page.evaluate(() => {
      const apply = IWApplyReply;
      let replies = 0;
      window.IWApplyReply = function (reply) {
        apply(reply);
        if (++replies === 1) CALNextMonth();
        if (replies === 3) window.IWApplyReply = apply;
      };
      CALNextMonth();
      CALNextMonth();
    });
    await page.waitForFunction(() => !IWCallbackPending() && FindElem('CAL').value === '1/2/2009');
    await pause(100);
    assert.equal(await title(page, 'CAL'), 'March  2009');
    assert.equal(await hidden(page, 'CAL'), '1/2/2009');
    assert.equal(await status(page), 'next month 01/03/2009');
  });

  await t.test('the picker calls back with a typed date and with its navigation', async () => {
    await fill(page, '#PICKERcalvalue', '5.3.12');
    await page.keyboard.press('Tab');
    await settled(page);
    assert.equal(await status(page), 'picker 05/03/2012');
    // The reply writes the date as the picker writes it.
    await page.waitForFunction(() => document.getElementById('PICKERcalvalue').value === '5.3.2012');
    await page.click('#PICKERbutton');
    assert.equal(await title(page, 'PICKER', 'myCal'), 'March  2012');
    await page.click('#PICKERmyCal span[onclick*="PICKERNextMonth()"]');
    await settled(page);
    assert.match(await status(page), /^picker shows \d+\/\d{4}$/);
    assert.equal(await title(page, 'PICKER', 'myCal'), 'April  2012');
    const day = await page.evaluateHandle(() => [...document.querySelectorAll('#PICKERmyCal div[onclick]')]
      .find((e) => e.textContent.trim() === '9'));
    await day.asElement().click();
    assert.equal(await value(page, '#PICKERcalvalue'), '9.4.2012');
    assert.equal(await hidden(page, 'PICKER'), '9.4.2012');
    assert.deepEqual(page.dialogs, []);
  });

  await t.test('the selector calls back with the day list kept to the month', async () => {
    await choose(page, '#SELMONTH', '2');
    await settled(page);
    assert.equal(await status(page), 'selector 29/02/2008');
    assert.equal(await page.evaluate(() => document.getElementById('SELDAY').options.length), 29);
  });

  await t.test("a forged value comes back as the error before the other control's callback; the next one goes", async () => {
    const before = await status(page);
    await page.evaluate(() => { FindElem('CAL').value = '0/1/2008'; });
    await choose(page, '#SELMONTH', '3');
    await settled(page);
    assert.deepEqual(await dialogsShown(page, 1), ["CAL: '0/1/2008' is not a valid date"]);
    assert.equal(await status(page), before);
    await page.evaluate(() => { FindElem('CAL').value = '1/2/2009'; });
    await choose(page, '#SELMONTH', '4');
    await settled(page);
    assert.equal(await status(page), 'selector 29/04/2008');
    assert.deepEqual(page.qorErrors, []);
  });
});
