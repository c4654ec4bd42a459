// The HTML controls and automatic form fill pages of the demonstration, as a
// user meets them: formatted captions and items, a check box and a radio
// group whose state survives submits, a drop-down of presets under each
// edit that fills all three; a preset full of quotes, markup and a line
// break shows literally.
import assert from 'node:assert/strict';
import path from 'node:path';
import { BINARY_DIR, browserTest, pause, startServer, submitted, text, value } from './lib/harness.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
// The same shell whose HTML controls page also has a Send button.
const HTMLAPP = path.join(BINARY_DIR, 'demo', 'qor_demo_htmlapp');
// A page of form fills with a hostile preset and a remembering fill.
const AFFAPP = path.join(BINARY_DIR, 'controls', 'input', 'qor_input_affapp');
const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';

async function openItem(browser, base, item) {
  const page = await browser.newPage();
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  await submitted(page, () => page.click(`#${MENU}it${item}`));
  return page;
}

const style = (page, selector, prop) =>
  page.evaluate((s, p) => {
    const e = document.querySelector(s);
    return e ? getComputedStyle(e)[p] : null;
  }, selector, prop);
const checked = (page, selector) => page.evaluate((s) => document.querySelector(s).checked, selector);
const checkedRadio = (page) =>
  page.evaluate(() => document.querySelector('input[name="QORHTMLRADIOGROUP1"]:checked')?.value ?? null);

// The entries of a drop-down as shown, once it is open.
async function entries(page, dd) {
  await page.waitForFunction((s) => getComputedStyle(document.getElementById(s)).display === 'block', {}, dd);
  return page.evaluate((s) => [...document.getElementById(s).children].map((d) => d.textContent), dd);
}
const dropDownShown = (page, dd) =>
  page.evaluate((s) => getComputedStyle(document.getElementById(s)).display !== 'none', dd);

// Types into an edit key by key, as a person does.
async function typeInto(page, selector, typed) {
  if (!await page.evaluate(() => document.hasFocus())) await page.bringToFront();
  await page.click(selector);
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(typed);
}

const edits = (page, ...ids) => Promise.all(ids.map((id) => value(page, `#${id}`)));

browserTest('HTML controls page', async (t, browser) => {
  const demo = await startServer(DEMO);
  t.after(() => demo.stop());
  const app = await startServer(HTMLAPP);
  t.after(() => app.stop());

  await t.test('label, check box, list and radio group show their HTML', async () => {
    const page = await openItem(browser, demo.base, 5);
    assert.equal(await text(page, '#QORHTMLLABEL1 b font'), ' HTML tags');
    assert.equal(await style(page, '#QORHTMLLABEL1 b font', 'color'), 'rgb(255, 0, 0)');
    assert.ok(Number(await style(page, '#QORHTMLLABEL1 b font', 'fontWeight')) >= 700);
    assert.match(await style(page, '#QORHTMLLABEL1 p', 'textAlign'), /center$/);
    assert.equal(await page.$eval('#QORHTMLLABEL1 a', (a) => a.href), 'https://www.example.com/');

    assert.equal(await text(page, 'label[for="QORHTMLCHECKBOX1_CHECK"] b'), ' design time');
    assert.equal(await style(page, 'label[for="QORHTMLCHECKBOX1_CHECK"] font b', 'color'), 'rgb(255, 0, 0)');

    const items = await page.$$eval('#QORHTMLLIST1 ul > li', (li) => li.map((e) => e.innerHTML));
    assert.equal(items.length, 5);
    assert.equal(items[1], 'such as <b>font </b><i>style</i>');
    assert.equal(await page.$('#QORHTMLLIST1 ol'), null);
    assert.equal(await style(page, '#QORHTMLLIST1 li font', 'color'), 'rgb(255, 128, 0)');

    const labels = await page.$$eval('#QORHTMLRADIOGROUP1 label', (l) => l.map((e) => e.textContent.trim()));
    assert.deepEqual(labels, ['Radiogroup with', 'various options with', 'formatted text', 'and font styles', 'images']);
    assert.equal(await text(page, 'label[for="QORHTMLRADIOGROUP1_1"] b'), 'options');
    await page.waitForFunction(() => document.querySelector('#QORHTMLRADIOGROUP1 img').complete);
    assert.ok(await page.$eval('#QORHTMLRADIOGROUP1 img', (i) => i.naturalWidth) > 0);
    assert.equal(await checkedRadio(page), '0');

    // Clicking the formatted caption toggles the box, both ways.
    assert.equal(await checked(page, '#QORHTMLCHECKBOX1_CHECK'), false);
    await page.click('label[for="QORHTMLCHECKBOX1_CHECK"] b');
    assert.equal(await checked(page, '#QORHTMLCHECKBOX1_CHECK'), true);
    assert.equal(await value(page, '#QORHTMLCHECKBOX1_INPUT'), 'on');
    await page.click('#QORHTMLCHECKBOX1_CHECK');
    assert.equal(await checked(page, '#QORHTMLCHECKBOX1_CHECK'), false);
    assert.equal(await value(page, '#QORHTMLCHECKBOX1_INPUT'), 'off');
    // A click on a radio item's formatted text chooses it.
    await page.click('label[for="QORHTMLRADIOGROUP1_2"] font');
    assert.equal(await checkedRadio(page), '2');

    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('the check box and the chosen radio item survive submits and a reload', async () => {
    const page = await openItem(browser, app.base, 5);
    await page.click('label[for="QORHTMLCHECKBOX1_CHECK"]');
    await page.click('label[for="QORHTMLRADIOGROUP1_4"] img');
    await submitted(page, () => page.click('#IWBUTTONSEND'));
    assert.equal(await text(page, '#IWLABELSTATE'), 'send 1: checked yes, item 4');
    assert.equal(await checked(page, '#QORHTMLCHECKBOX1_CHECK'), true);
    assert.equal(await value(page, '#QORHTMLCHECKBOX1_INPUT'), 'on');
    assert.equal(await checkedRadio(page), '4');

    // By keyboard: Space on the box, arrows in the group.
    await page.focus('#QORHTMLCHECKBOX1_CHECK');
    await page.keyboard.press(' ');
    await page.focus('#QORHTMLRADIOGROUP1_4');
    await page.keyboard.press('ArrowUp');
    assert.equal(await checkedRadio(page), '3');
    await submitted(page, () => page.click('#IWBUTTONSEND'));
    assert.equal(await text(page, '#IWLABELSTATE'), 'send 2: checked no, item 3');
    assert.equal(await checked(page, '#QORHTMLCHECKBOX1_CHECK'), false);
    assert.equal(await checkedRadio(page), '3');

    await submitted(page, () => page.reload());
    assert.equal(await checked(page, '#QORHTMLCHECKBOX1_CHECK'), false);
    assert.equal(await checkedRadio(page), '3');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});

browserTest('automatic form fill page', async (t, browser) => {
  const demo = await startServer(DEMO);
  t.after(() => demo.stop());

  await t.test('the presets are listed and typing drops down the matching ones', async () => {
    const page = await openItem(browser, demo.base, 20);
    const presets = await page.$$eval('#QORHTMLLABEL2 li', (li) => li.map((e) => e.textContent.trim()));
    assert.deepEqual(presets, [
      'Northbyte, Casement 1.0, 1985', 'Northbyte, Casement 3.1, 1992', 'Northbyte, Casement 95, 1995',
      'Northbyte, Casement XP, 2001', 'Orchard, Meadow OS 7, 1997', 'Orchard, Meadow OS 9, 1999',
      'Orchard, Meadow OS X, 2001', 'Orchard, Meadow OS Leopard, 2007']);
    assert.equal(await dropDownShown(page, 'AFF1dd'), false);

    await typeInto(page, '#IWEDIT1', 'Or');
    assert.deepEqual(await entries(page, 'AFF1dd'), [
      'Orchard, Meadow OS 7 (1997)', 'Orchard, Meadow OS 9 (1999)', 'Orchard, Meadow OS Leopard (2007)',
      'Orchard, Meadow OS X (2001)']);
    // The typed part is highlighted.
    assert.equal(await text(page, '#AFF1dd div span'), 'Or');
    // Choosing an entry fills all three edits and closes the drop-down.
    await page.click('#AFF1mydiv1');
    assert.deepEqual(await edits(page, 'IWEDIT1', 'IWEDIT2', 'IWEDIT3'), ['Orchard', 'Meadow OS 9', '1999']);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('AFF1dd')).display === 'none');

    // The company's first letters in the year edit, any case; arrows and Enter choose.
    await typeInto(page, '#IWEDIT3', 'nOR');
    assert.deepEqual(await entries(page, 'AFF1dd'), [
      'Northbyte, Casement 1.0 (1985)', 'Northbyte, Casement 3.1 (1992)', 'Northbyte, Casement 95 (1995)',
      'Northbyte, Casement XP (2001)']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.deepEqual(await edits(page, 'IWEDIT1', 'IWEDIT2', 'IWEDIT3'), ['Northbyte', 'Casement 3.1', '1992']);

    // The name edit: the company's first letters, then a name's.
    await typeInto(page, '#IWEDIT2', 'Nor');
    assert.equal((await entries(page, 'AFF1dd')).length, 4);
    await typeInto(page, '#IWEDIT2', 'Meadow OS X');
    assert.deepEqual(await entries(page, 'AFF1dd'), ['Orchard, Meadow OS X (2001)']);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => getComputedStyle(document.getElementById('AFF1dd')).display === 'none');
    assert.deepEqual(await edits(page, 'IWEDIT1', 'IWEDIT2', 'IWEDIT3'), ['Northbyte', 'Meadow OS X', '1992'],
      'Escape fills nothing');

    // Nothing matches: nothing drops down.
    await typeInto(page, '#IWEDIT1', 'zz');
    await pause(200);
    assert.equal(await dropDownShown(page, 'AFF1dd'), false);

    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});

browserTest('form fill with hostile presets and remembered entries', async (t, browser) => {
  const server = await startServer(AFFAPP);
  t.after(() => server.stop());

  await t.test('a preset with quotes, a script end tag, markup and a line break shows literally', async () => {
    const page = await browser.newPage();
    await page.goto(server.base + '/');
    await page.waitForFunction(() => document.readyState === 'complete');
    assert.equal(await page.title(), 'Form fill');

    await typeInto(page, '#IWEDIT1', 'q"');
    const [entry] = await entries(page, 'AFF1dd');
    assert.equal(entry, 'Q"uote\'s </script><b>x</b>, Line\nbreak (2024)');
    assert.equal(await page.$('#AFF1dd b'), null, 'no markup from the preset');
    assert.equal(await page.$$eval('#AFF1dd span', (s) => s.map((e) => e.textContent)).then((s) => s[0]), 'Q"');

    await page.click('#AFF1mydiv0');
    // A one-line edit drops the line break, as browsers do.
    assert.deepEqual(await edits(page, 'IWEDIT1', 'IWEDIT2', 'IWEDIT3'),
      ['Q"uote\'s </script><b>x</b>', 'Linebreak', '2024']);
    // The choice called back with the record's place.
    await page.waitForFunction(() => document.getElementById('IWLABELCHOSEN').textContent === 'chosen 2');

    // An empty field leaves its edit as it is.
    await typeInto(page, '#IWEDIT3', '1999');
    assert.deepEqual(await entries(page, 'AFF1dd'), ['Solo,  (1999)']);
    await page.click('#AFF1mydiv0');
    await page.waitForFunction(() => document.getElementById('IWLABELCHOSEN').textContent === 'chosen 3');
    assert.deepEqual(await edits(page, 'IWEDIT1', 'IWEDIT2', 'IWEDIT3'), ['Solo', 'Linebreak', '1999']);

    await submitted(page, () => page.click('#IWBUTTON1'));
    assert.equal(await text(page, '#IWLABELSENT'), 'Solo|Linebreak|1999||');
    assert.equal(await page.evaluate(() => typeof window.xssed), 'undefined');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });

  await t.test('what was typed is remembered in a cookie and offered on later visits', async () => {
    const page = await browser.newPage();
    await page.goto(server.base + '/');
    await page.waitForFunction(() => document.readyState === 'complete');
    await typeInto(page, '#IWEDIT4', 'Zed~#;');
    await typeInto(page, '#IWEDIT5', '<i>Zimmer</i>');
    await page.keyboard.press('Tab');

    // Each visit keeps the record the edits held when last left.
    await submitted(page, () => page.reload());
    await typeInto(page, '#IWEDIT5', '<');
    assert.deepEqual(await entries(page, 'AFF2dd'), ['Zed~#;, <i>Zimmer</i>']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.deepEqual(await edits(page, 'IWEDIT4', 'IWEDIT5'), ['Zed~#;', '<i>Zimmer</i>']);
    await typeInto(page, '#IWEDIT4', 'Ann');
    await typeInto(page, '#IWEDIT5', 'Bell');
    await page.keyboard.press('Tab');

    await submitted(page, () => page.reload());
    await typeInto(page, '#IWEDIT4', 'a');
    assert.deepEqual(await entries(page, 'AFF2dd'), ['Ann, Bell']);
    await typeInto(page, '#IWEDIT4', 'z');
    assert.deepEqual(await entries(page, 'AFF2dd'), ['Zed~#;, <i>Zimmer</i>']);
    await page.click('#AFF2mydiv0');
    assert.deepEqual(await edits(page, 'IWEDIT4', 'IWEDIT5'), ['Zed~#;', '<i>Zimmer</i>']);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});
