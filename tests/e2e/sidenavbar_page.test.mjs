// The side navigation bar page in both browsers: it opens from the left
// menu; the hosted image and login box sit inside their panels; item clicks
// are listed; a link item opens its site in a new window and is listed too; a panel header closes and opens its panel and reports its
// index; a panel dragged to the top keeps its place over a submit with the
// login box following it; the tree-node marks are buttons named after their
// items and states; a closed tree node stays closed; a login lists
// the user and a mask only, and typed as a person types (the user box
// holds a hint, not text; Enter in the password box logs in); "Add Panel"
// adds one panel.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, fill, startServer, text } from './lib/harness.mjs';
import { MENU, listItems, openSession, submitted } from './lib/gridpages.mjs';
import { marksNamed, newWindowOf, nodeMarks } from './lib/navkeys.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const BAR = 'QORSIDENAVBAR1';

const rect = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  if (!e) return null;
  const r = e.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
}, id);
const shown = (page, id) => page.evaluate((i) => {
  const e = document.getElementById(i);
  return !!e && getComputedStyle(e).visibility !== 'hidden' && getComputedStyle(e).display !== 'none';
}, id);
const inside = (a, b) => a.left >= b.left - 1 && a.right <= b.right + 1 && a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
const order = (page) => page.evaluate((b) =>
  [...document.getElementById(`${b}_Panel`).querySelectorAll(`table.${b}_table`)].map((t) => t.id.replace(/.*_table/, '')), BAR);

async function waitPlaced(page, control, cont) {
  await page.waitForFunction((c, p) => {
    const e = document.getElementById(c), q = document.getElementById(p);
    if (!e || !q || getComputedStyle(e).visibility === 'hidden') return false;
    const a = e.getBoundingClientRect(), b = q.getBoundingClientRect();
    return a.top >= b.top - 1 && a.bottom <= b.bottom + 1 && a.left >= b.left - 1;
  }, { timeout: 5000 }, control, cont);
}

const clickItem = (page, panel, item) => submitted(page, () => page.click(`#sidenavbarRow${panel}_${item} a`));

browserTest('side navigation bar page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openSession(browser, server.base);
  await page.setViewport({ width: 1100, height: 900 });
  await submitted(page, () => page.click(`#${MENU}it17`));

  assert.deepEqual(
    await page.evaluate((b) => [0, 1, 2].map((p) => document.getElementById(`${b}_hoverspan${p}`).textContent), BAR),
    ['Topics', 'Image', 'Members Area']);
  // Hosted controls sit over their panels' content areas.
  await waitPlaced(page, 'IWIMAGE1', `${BAR}_cont1`);
  for (const c of ['IWEDIT1', 'IWEDIT2', 'IWBUTTON3']) await waitPlaced(page, c, `${BAR}_cont2`);
  // The glyphs and the selection the page sets.
  assert.equal(await page.evaluate(() => document.querySelector('img[src="/files/folder_doc.gif"]').naturalWidth), 16);
  assert.equal(await page.evaluate(() => document.querySelector('#sidenavbarRow0_2 a').style.color !== ''), true);
  // Every picture of the page has an alternative text: empty beside a
  // caption, the caption where the picture stands alone.
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('img:not([alt])')]
    .map((i) => i.getAttribute('src'))), []);
  assert.ok(await page.evaluate(() => document.querySelectorAll('img[src*="/files/"][alt=""]').length) >= 4);

  // Item clicks are listed.
  await clickItem(page, 0, 0);
  assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['Clicked Item 0: Documents']);

  // A link item opens its site in its target, a new window, and the
  // server still hears of the click.
  assert.match(await submitted(page, () => newWindowOf(page, '#sidenavbarRow0_6 a', 'debian.org')), /debian\.org/);
  await page.bringToFront();
  assert.deepEqual(await listItems(page, 'IWLISTBOX1'), ['Clicked Item 0: Documents', 'Clicked Item 6: Debian']);

  // A panel header closes its panel (the image goes with it) and reports
  // the panel; a second click opens it again.
  await submitted(page, () => page.click(`#${BAR}_table1`));
  assert.equal(await text(page, '#IWLABEL1'), '1');
  assert.equal(await shown(page, `${BAR}_cont1`), false);
  assert.equal(await shown(page, 'IWIMAGE1'), false);
  await submitted(page, () => page.click(`#${BAR}_table1`));
  assert.equal(await shown(page, `${BAR}_cont1`), true);
  await waitPlaced(page, 'IWIMAGE1', `${BAR}_cont1`);

  // Dragging the members area above the topics reorders the panels; the
  // login box follows; the order survives a submit.
  const from = await rect(page, `${BAR}_table2`);
  const to = await rect(page, `${BAR}_table0`);
  await page.mouse.move(from.left + 40, from.top + 10);
  await page.mouse.down();
  for (let k = 1; k <= 10; k++) {
    await page.mouse.move(from.left + 40, from.top + 10 + ((to.top - 10) - (from.top + 10)) * k / 10);
  }
  await page.mouse.up();
  await page.waitForFunction((b) => document.getElementById(`${b}PP`).value === '2;0;1;', { timeout: 5000 }, BAR);
  assert.deepEqual(await order(page), ['2', '0', '1']);
  for (const c of ['IWEDIT1', 'IWEDIT2', 'IWBUTTON3']) await waitPlaced(page, c, `${BAR}_cont2`);
  assert.equal(await text(page, '#IWLABEL1'), '1');

  // Closing the "Documents" node hides its rows; the state survives too.
  // The node marks are buttons named after their items and states.
  const marks = await nodeMarks(page, 'sidenavbarNode_');
  assert.deepEqual(marks.map((m) => m.name), ['Collapse Documents', 'Collapse Reports', 'Collapse Links']);
  assert.ok(marksNamed(marks), JSON.stringify(marks));
  await page.click('#sidenavbarNode_0');
  assert.equal(await shown(page, 'sidenavbarRow0_1'), false);
  assert.deepEqual((await nodeMarks(page, 'sidenavbarNode_')).map((m) => [m.name, m.expanded]),
    [['Expand Documents', 'false'], ['Collapse Links', 'true']]);
  await clickItem(page, 0, 5);
  assert.deepEqual(await order(page), ['2', '0', '1']);
  assert.equal(await shown(page, 'sidenavbarRow0_1'), false);
  assert.equal(await shown(page, 'sidenavbarRow0_2'), false);
  assert.ok(marksNamed(await nodeMarks(page, 'sidenavbarNode_')));
  assert.equal(await page.$eval('#sidenavbarNode_0', (m) => m.getAttribute('aria-label')), 'Expand Documents');
  // Written again, the members area's frame is the first one.
  for (const c of ['IWEDIT1', 'IWEDIT2', 'IWBUTTON3']) await waitPlaced(page, c, `${BAR}_cont0`);

  // A login lists the user name and a mask, never the password.
  await fill(page, '#IWEDIT1', 'alice');
  await fill(page, '#IWEDIT2', 's3cret<b>');
  await submitted(page, () => page.click('#IWBUTTON3'));
  const lines = await listItems(page, 'IWLISTBOX1');
  assert.equal(lines.at(-1), 'Login : alice : ********');
  assert.ok(!(await page.content()).includes('s3cret'));
  assert.equal(await page.evaluate((b) => document.getElementById(`${b}AP`).value, BAR), '2');

  // The "Help" item runs its script, then reports the click.
  await clickItem(page, 0, 3);
  assert.ok(page.dialogs.includes('Item Clicked'));
  assert.equal((await listItems(page, 'IWLISTBOX1')).at(-1), 'Clicked Item 3: Help');

  // One panel can be added per visit.
  await submitted(page, () => page.click('input[value="Add Panel"]'));
  assert.equal(await page.evaluate((b) => document.getElementById(`${b}_hoverspan3`).textContent, BAR), 'New Panel ');
  assert.equal(await page.evaluate(() => document.querySelector('input[value="Add Panel"]').disabled), true);
  assert.equal(await page.evaluate(() => document.querySelector('img[src="/files/contacts24b.gif"]').naturalWidth), 24);
  await clickItem(page, 3, 4);
  assert.equal((await listItems(page, 'IWLISTBOX1')).at(-1), 'Clicked Item 4: Print List');

  // As a person logs in on a fresh visit: the user box is empty with a
  // hint, what is typed is the whole name, Enter in the password box logs in.
  const fresh = await openSession(browser, server.base);
  await fresh.setViewport({ width: 1100, height: 900 });
  await submitted(fresh, () => fresh.click(`#${MENU}it17`));
  for (const c of ['IWEDIT1', 'IWEDIT2']) await waitPlaced(fresh, c, `${BAR}_cont2`);
  assert.deepEqual(await fresh.$eval('#IWEDIT1', (e) => [e.value, e.placeholder]), ['', 'Username']);
  assert.deepEqual(await fresh.$eval('#IWEDIT2', (e) => [e.value, e.placeholder]), ['', 'Password']);
  await fresh.click('#IWEDIT1');
  await fresh.keyboard.type("Zoë O'Neil");
  await fresh.click('#IWEDIT2');
  await fresh.keyboard.type('pw<1>');
  await submitted(fresh, () => fresh.keyboard.press('Enter'));
  assert.equal((await listItems(fresh, 'IWLISTBOX1')).at(-1), "Login : Zoë O'Neil : ********");
  assert.deepEqual(fresh.dialogs, []);
  assert.deepEqual(fresh.qorErrors, []);
});
