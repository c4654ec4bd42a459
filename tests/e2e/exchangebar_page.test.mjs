// The exchange bar page in both browsers: it opens from the left menu, Tab
// reaching the bar before the event list; its node marks are buttons named
// after their items and states; the panel buttons switch the shown panel,
// whose hosted controls come and go with it; dragging the splitter changes
// how many buttons the list shows and the icon strip takes the others, and
// the count survives a submit; item clicks are listed; a link item opens its
// site in a new window and is listed too; a login lists the user and a mask
// only; "Add Panel" adds one panel.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, fill, startServer } from './lib/harness.mjs';
import { MENU, lastLeftMenuItem, listItems, openSession, submitted } from './lib/gridpages.mjs';
import { marksNamed, newWindowOf, nodeMarks } from './lib/navkeys.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const BAR = 'QOREXCHANGEBAR1';

const shown = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return !!e && getComputedStyle(e).visibility !== 'hidden' && getComputedStyle(e).display !== 'none';
}, id);
const value = (page, id) => page.evaluate((i) => document.getElementById(i).value, id);

async function waitPlaced(page, control) {
  await page.waitForFunction((c, p) => {
    const e = document.getElementById(c), q = document.getElementById(p);
    if (!e || !q || getComputedStyle(e).visibility === 'hidden') return false;
    const a = e.getBoundingClientRect(), b = q.getBoundingClientRect();
    return a.top >= b.top - 1 && a.top < b.bottom && a.left >= b.left - 1;
  }, { timeout: 5000 }, control, `${BAR}_Panel`);
}

async function activate(page, k) {
  await page.click(`#${BAR}_table${k}`);
  await page.waitForFunction((b, n) => document.getElementById(`${b}_cont${n}`).style.display === '' &&
    document.getElementById(`${b}AP`).value === String(n), { timeout: 5000 }, BAR, k);
}

browserTest('exchange bar page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openSession(browser, server.base);
  await page.setViewport({ width: 1100, height: 900 });
  await submitted(page, () => page.click(`#${MENU}it18`));

  assert.equal(await shown(page, `${BAR}_cont0`), true);
  assert.equal(await shown(page, 'IWEDIT1'), false);
  assert.equal(await value(page, `${BAR}SI`), '2');
  // Every picture of the page has an alternative text.
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('img:not([alt])')]
    .map((i) => i.getAttribute('src'))), []);
  assert.ok(await page.evaluate(() => document.querySelectorAll('img[src*="/files/"][alt=""]').length) > 5);

  // After the left menu Tab goes through the bar on the left first, then
  // to the event list and the button beside it.
  await page.focus(`#${await lastLeftMenuItem(page)}`);
  const stops = [];
  for (let i = 0; i < 30 && stops.at(-1) !== 'IWLISTBOX1'; i++) {
    await page.keyboard.press('Tab');
    stops.push(await page.evaluate((b) => {
      const e = document.activeElement;
      return e.closest(`#${b}`) ? 'bar' : e.id;
    }, BAR));
  }
  assert.deepEqual([...new Set(stops)], ['bar', 'IWLISTBOX1'], JSON.stringify(stops));
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'IWBUTTON1');

  // The node marks are buttons named after their items and states; Enter
  // closes one and its name follows.
  const marks = await nodeMarks(page, 'exchangebarNode_');
  assert.deepEqual(marks.map((m) => m.name), ['Collapse Documents', 'Collapse Reports', 'Collapse Links']);
  assert.ok(marksNamed(marks), JSON.stringify(marks));
  await page.focus('#exchangebarNode_0');
  await page.keyboard.press('Enter');
  assert.equal(await shown(page, 'exchangebarRow0_1'), false);
  assert.deepEqual((await nodeMarks(page, 'exchangebarNode_')).map((m) => [m.name, m.expanded]),
    [['Expand Documents', 'false'], ['Collapse Links', 'true']]);
  await page.keyboard.press('Enter');
  assert.equal(await shown(page, 'exchangebarRow0_1'), true);
  assert.ok(marksNamed(await nodeMarks(page, 'exchangebarNode_')));

  // Buttons switch panels; hosted controls come and go.
  await activate(page, 1);
  assert.equal(await shown(page, `${BAR}_cont0`), false);
  assert.equal(await shown(page, `${BAR}_tab1`), true);
  await waitPlaced(page, 'IWIMAGE1');
  assert.equal(await value(page, `${BAR}SI`), '-1');
  await activate(page, 2);
  assert.equal(await shown(page, 'IWIMAGE1'), false);
  for (const c of ['IWEDIT1', 'IWEDIT2', 'IWBUTTON3']) await waitPlaced(page, c);

  // Dragging the splitter down by one button hides one button; its icon
  // shows in the strip.
  const s = await page.evaluate((b) => {
    const r = document.getElementById(`${b}_Splitter`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, BAR);
  await page.mouse.move(s.x, s.y);
  await page.mouse.down();
  for (let k = 1; k <= 6; k++) await page.mouse.move(s.x, s.y + 5 * k);
  await page.mouse.up();
  await page.waitForFunction((b) => document.getElementById(`${b}VP`).value === '2', { timeout: 5000 }, BAR);
  assert.equal(await shown(page, `${BAR}_MenuTD2`), true);
  assert.equal(await shown(page, `${BAR}_MenuTD1`), false);
  assert.match(await value(page, `${BAR}_INPUT`), /^2\|-1\|2\|/);
  // The login box follows the area.
  for (const c of ['IWEDIT1', 'IWEDIT2', 'IWBUTTON3']) await waitPlaced(page, c);

  // A login lists the user name and a mask; the count and panel survive.
  await fill(page, '#IWEDIT1', 'alice');
  await fill(page, '#IWEDIT2', 's3cret');
  await submitted(page, () => page.click('#IWBUTTON3'));
  assert.equal((await listItems(page, 'IWLISTBOX1')).at(-1), 'Login : alice : ********');
  assert.ok(!(await page.content()).includes('s3cret'));
  assert.equal(await value(page, `${BAR}VP`), '2');
  assert.equal(await shown(page, `${BAR}_MenuTD2`), true);
  assert.equal(await shown(page, `${BAR}_cont2`), true);

  // The strip's icon opens its panel; item clicks are listed.
  await activate(page, 0);
  await page.click(`#${BAR}_MenuTD2`);
  await page.waitForFunction((b) => document.getElementById(`${b}AP`).value === '2', { timeout: 5000 }, BAR);
  await activate(page, 0);
  await submitted(page, () => page.click('#exchangebarRow0_1 a'));
  assert.equal((await listItems(page, 'IWLISTBOX1')).at(-1), 'Clicked Item 1: Reports');
  assert.equal(await shown(page, `${BAR}_cont0`), true);

  // A link item opens its site in its target, a new window, and the
  // server still hears of the click.
  assert.match(await submitted(page, () => newWindowOf(page, '#exchangebarRow0_7 a', 'gnu.org')), /gnu\.org/);
  await page.bringToFront();
  assert.equal((await listItems(page, 'IWLISTBOX1')).at(-1), 'Clicked Item 7: GNU');

  // One panel can be added per visit.
  await submitted(page, () => page.click('input[value="Add Panel"]'));
  assert.equal(await page.evaluate((b) => document.getElementById(`${b}_tab3`).textContent.trim(), BAR), 'New Panel');
  assert.equal(await page.evaluate(() => document.querySelector('input[value="Add Panel"]').disabled), true);
});
