// The Credit cards page of the demonstration in every browser: the card
// number is checked by type and check digit when the field is left (one
// warning per value), the expiry's year list holds this year and the ten
// after it, and the page's February 2003 as an entry of its own, which
// submits of the page keep while the lists are not touched; only a past
// month warns, once per change, a full submit keeps the expiry the server
// took, and a refused number stops one click of the menu, never more.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, choose, fill, pause, startServer, submitted, value } from './lib/harness.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
const NUM = 'QORCCNUMEDIT1';
const EXP = 'QORCCEXPEDIT1';
const ERROR = 'Please enter a valid CreditCard Number.';

async function until(condition) {
  for (let i = 0; i < 200 && !condition(); i++) await pause(50);
  assert.ok(condition());
}

browserTest('credit cards page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  // The left menu asks before it leaves typed values behind: Leave.
  const page = await browser.newPage({ onDialog: (d) => (/^Leave this page\?/.test(d.message()) ? d.accept() : d.dismiss()) });
  await page.goto(server.base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  await submitted(page, () => page.click(`#${MENU}it3`));
  await page.waitForSelector(`#${NUM}`, { visible: true });

  await t.test('a good VISA number passes; a wrong check digit alerts', async () => {
    await page.click(`#${NUM}`);
    await page.keyboard.type('4111 1111 1111 1111');
    assert.equal(await value(page, `#${NUM}`), '4111 1111 1111 1111');
    await page.keyboard.press('Tab');
    await pause(200);
    assert.deepEqual(page.dialogs, []);
    await fill(page, `#${NUM}`, '');
    await page.keyboard.type('4111x111111111112');
    // Letters never reach the field.
    assert.equal(await value(page, `#${NUM}`), '4111111111111112');
    await page.keyboard.press('Tab');
    await until(() => page.dialogs.length === 1);
    assert.deepEqual(page.dialogs, [ERROR]);
    // Back into the field and out again with the same number: no second
    // warning; a changed number warns again.
    await page.click(`#${NUM}`);
    await page.keyboard.press('Tab');
    await pause(300);
    assert.deepEqual(page.dialogs, [ERROR]);
    await page.click(`#${NUM}`);
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('3');
    await page.keyboard.press('Tab');
    await until(() => page.dialogs.length === 2);
    page.dialogs.length = 0;
  });

  await t.test('the server refuses a bad number and keeps the good one', async () => {
    await fill(page, `#${NUM}`, '4111 1111 1111 1111');
    await submitted(page, () => page.evaluate((n) => SubmitClick(n, '', false), EXP));
    assert.equal(await value(page, `#${NUM}`), '4111 1111 1111 1111');
    await fill(page, `#${NUM}`, '4111111111111112');
    await submitted(page, () => page.evaluate((n) => SubmitClick(n, '', false), EXP));
    await until(() => page.dialogs.length > 0);
    // The message names the field as its label on the page does.
    assert.match(page.dialogs.join('\n'), /^Credit card number: Please enter a valid CreditCard Number\.$/m);
    assert.ok(!page.dialogs.join('\n').includes('4111111111111112'));
    assert.equal(await value(page, `#${NUM}`), '4111 1111 1111 1111');
    page.dialogs.length = 0;
  });

  await t.test('the stored February 2003 is shown and kept by submits; only a past month alerts, once per change', async () => {
    const now = new Date();
    const year = now.getFullYear(), month = now.getMonth() + 1;
    const hidden = () => page.evaluate((n) => FindElem(n).value, EXP);
    // The page sets February 2003, before the list's years: the lists show
    // it, and submits of the page that leave them alone keep it.
    await submitted(page, () => page.evaluate((n) => SubmitClick(n, '', false), NUM));
    assert.deepEqual(await page.$$eval(`#${EXP}YEAR option`, (o) => o.map((e) => e.value)),
      ['2003', ...Array.from({ length: 11 }, (_, i) => String(year + i))]);
    assert.equal(await value(page, `#${EXP}MONTH`), '2');
    assert.equal(await value(page, `#${EXP}YEAR`), '2003');
    assert.equal(await hidden(), '2/2003');
    assert.deepEqual(page.dialogs, []);
    // Down the year list and back, by the keys: this year's February warns
    // once it is past, the later years never; back in this year, it warns
    // once more.
    await page.focus(`#${EXP}YEAR`);
    await page.keyboard.press('ArrowDown');
    const past = month > 2 ? ['Expiry date should be a date in the future.'] : [];
    await until(() => page.dialogs.length === past.length);
    assert.equal(await hidden(), `2/${year}`);
    page.dialogs.length = 0;
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
    await pause(300);
    assert.deepEqual(page.dialogs, []);
    assert.equal(await hidden(), `2/${year + 3}`);
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowUp');
    await until(() => page.dialogs.length === past.length);
    await pause(300);
    assert.deepEqual(page.dialogs, past);
    assert.equal(await hidden(), `2/${year}`);
    page.dialogs.length = 0;
    // One step of the month list: one alert at most.
    await page.focus(`#${EXP}MONTH`);
    await page.keyboard.press('ArrowDown');
    await until(() => page.dialogs.length === (month > 3 ? 1 : 0));
    await pause(300);
    assert.equal(page.dialogs.length, month > 3 ? 1 : 0);
    assert.equal(await hidden(), `3/${year}`);
    page.dialogs.length = 0;
    // What the lists show is what the server takes.
    await choose(page, `#${EXP}YEAR`, String(year + 2));
    await submitted(page, () => page.evaluate((n) => SubmitClick(n, '', false), EXP));
    assert.equal(await value(page, `#${EXP}MONTH`), '3');
    assert.equal(await value(page, `#${EXP}YEAR`), String(year + 2));
    assert.equal(await hidden(), `3/${year + 2}`);
    // A forged expiry is refused and changes nothing.
    await page.evaluate((n) => { FindElem(n).value = '13/2015'; }, EXP);
    await submitted(page, () => page.evaluate((n) => SubmitClick(n, '', false), EXP));
    await until(() => page.dialogs.length > 0);
    assert.equal(await value(page, `#${EXP}MONTH`), '3');
    assert.equal(await value(page, `#${EXP}YEAR`), String(year + 2));
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('an invalid number stops one menu click with its message; the next click leaves the page', async () => {
    page.dialogs.length = 0;
    const kept = await value(page, `#${NUM}`);
    await fill(page, `#${NUM}`, '4111111111111112');
    // A person's press lasts a moment. The field's warning waits for its
    // release: one shown while the button is down swallows the click.
    const box = await (await page.$(`#${MENU}it4`)).boundingBox();  // Demo Edits
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await pause(300);
    assert.deepEqual(page.dialogs, []);
    await submitted(page, () => page.mouse.up());
    // The refusal ends the request before the menu's event: the message
    // names the field as the page does, and the field shows what it kept.
    await until(() => page.dialogs.includes(`Credit card number: ${ERROR}`));
    assert.equal(page.dialogs[0], 'Leave this page? What you typed here has not been saved.');
    assert.ok(page.dialogs.length <= 3, page.dialogs.join(' / '));
    assert.equal(await value(page, `#${NUM}`), kept);
    assert.equal(await page.$('#QORADVSPINEDIT1ED'), null);
    // Nothing traps: the next click goes.
    await submitted(page, () => page.click(`#${MENU}it4`));
    await page.waitForSelector('#QORADVSPINEDIT1ED', { visible: true });
    assert.deepEqual(page.qorErrors, []);
  });
});
