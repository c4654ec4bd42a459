// The panels controls on their test page, in every browser: a dialog that
// reports its clicks by full submit and stays open when its handler asks;
// a dialog without click events that hides itself and is placed by
// coordinates; a radio group of pictures in columns; a radio group whose
// custom-value field comes back to the server as typed; a list link that
// moves items with their values, its move-all emptying the source.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  BINARY_DIR, attribute, browserTest, pause, startServer, submitted, text, value,
} from './lib/harness.mjs';

const APP = path.join(BINARY_DIR, 'controls', 'panels', 'qor_panels_testapp');

const isOpen = (page, d) => page.evaluate((n) =>
  document.getElementById(n).style.display === '' && window[n + 'IsVisible'] === true, d);

async function waitOpen(page, d) {
  await page.waitForFunction((n) => document.getElementById(n).style.display === '' && window[n + 'IsVisible'],
    { timeout: 5000 }, d);
  await pause(100);
}

browserTest('panels controls', async (t, browser) => {
  const server = await startServer(APP);
  t.after(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(server.base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');

  await t.test('a dialog reports its clicks by full submit', async () => {
    await submitted(page, () => page.click('#OPENSUBMIT'));
    await waitOpen(page, 'SUBMITDLG');
    assert.equal(await value(page, '#SUBMITDLGInput1'), 'type here');
    await page.type('#SUBMITDLGInput1', 'hello <i>x</i>');
    await submitted(page, () => page.click('#SUBMITDLGb3'));
    assert.equal(await text(page, '#RESULT'), 'button 3: hello <i>x</i>');
    assert.equal(await page.evaluate(() => document.getElementById('SUBMITDLG').style.display), 'none');
    // The page comes back with an empty state: nothing is posted twice.
    assert.equal(await value(page, '#SUBMITDLG_INPUT'), '');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a handler that refuses keeps the dialog open over the new page', async () => {
    await page.click('#KEEPOPEN_CHECK');
    await submitted(page, () => page.click('#OPENSUBMIT'));
    await waitOpen(page, 'SUBMITDLG');
    await submitted(page, () => page.click('#SUBMITDLGb0'));
    await waitOpen(page, 'SUBMITDLG');
    // The typed text of the last click is shown again.
    assert.equal(await text(page, '#RESULT'), 'button 0: hello <i>x</i>');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('SUBMITDLG').style.display === 'none');
    await page.click('#KEEPOPEN_CHECK');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a dialog without click events hides itself at its coordinates', async () => {
    await submitted(page, () => page.click('#OPENPLAIN'));
    await waitOpen(page, 'PLAINDLG');
    const box = await page.evaluate(() => {
      const r = document.getElementById('PLAINDLGDialog').getBoundingClientRect();
      return [Math.round(r.left), Math.round(r.top)];
    });
    assert.deepEqual(box, [200, 150]);
    let requests = 0;
    const count = () => { requests++; };
    page.on('request', count);
    await page.click('#PLAINDLGb0');
    await pause(300);
    page.off('request', count);
    assert.equal(requests, 0);
    assert.equal(await isOpen(page, 'PLAINDLG'), false);
    // The state it left travels with the next submit and does no harm.
    assert.match(await value(page, '#PLAINDLG_INPUT'), /^\^index:0\^/);
    await submitted(page, () => page.click('#OPENSUBMIT'));
    await page.keyboard.press('Escape');
    assert.equal(await text(page, '#RESULT'), 'button 0: hello <i>x</i>');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a radio group of pictures in two columns', async () => {
    const layout = await page.evaluate(() => [1, 2, 3, 4].map((i) => {
      const e = document.getElementById('IMGGROUP_CHK_' + i);
      const r = e.getBoundingClientRect();
      return { x: Math.round(r.left), y: Math.round(r.top), checked: e.getAttribute('src').includes("r='3'") };
    }));
    // Horizontal: North, East in the first row, South, West in the second.
    assert.equal(layout[0].y, layout[1].y);
    assert.equal(layout[2].y, layout[3].y);
    assert.ok(layout[2].y > layout[0].y);
    assert.equal(layout[0].x, layout[2].x);
    assert.ok(layout[1].x > layout[0].x);
    assert.deepEqual(layout.map((l) => l.checked), [false, true, false, false]);
    // A decoded picture, not a broken one.
    assert.ok(await page.evaluate(() => document.getElementById('IMGGROUP_CHK_1').naturalWidth) > 0);
    await submitted(page, () => page.click('#IMGGROUP_CHK_3'));
    assert.equal(await text(page, '#GROUPRESULT'), 'picture 2');
    assert.match(await attribute(page, '#IMGGROUP_CHK_3', 'src'), /r='3'/);
    assert.doesNotMatch(await attribute(page, '#IMGGROUP_CHK_2', 'src'), /r='3'/);
    // The item's text chooses too.
    await submitted(page, async () => {
      const west = await page.evaluateHandle(() =>
        [...document.querySelectorAll('#IMGGROUP span')].find((s) => s.textContent === 'West'));
      await west.asElement().click();
    });
    assert.equal(await text(page, '#GROUPRESULT'), 'picture 3');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a custom value comes back as typed', async () => {
    const typed = 'teal ^|%,; "><b>x</b>';
    await page.type('#VALUEGROUPVAL1', typed);
    // Typing in the field does not choose its item; the radio does.
    assert.equal(await page.evaluate(() => document.getElementById('VALUEGROUP_CHK_2').checked), false);
    await page.click('#VALUEGROUP_CHK_2');
    await page.waitForFunction(() => document.getElementById('GROUPRESULT').textContent.startsWith('value'),
      { timeout: 5000 });
    assert.equal(await text(page, '#GROUPRESULT'), `value 1 [][${typed}]`);
    // A new page shows the value back in its field, as text.
    await submitted(page, () => page.click('#OPENSUBMIT'));
    await page.keyboard.press('Escape');
    assert.equal(await value(page, '#VALUEGROUPVAL1'), typed);
    assert.equal(await page.evaluate(() => document.getElementById('VALUEGROUP_CHK_2').checked), true);
    assert.equal(await page.$('#VALUEGROUP b'), null);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a list link moves items with their values, and >> empties the list', async () => {
    const p = await browser.newPage();
    await p.setViewport({ width: 1000, height: 800 });
    await p.goto(server.base + '/');
    await p.waitForFunction(() => document.readyState === 'complete');
    // Each option as its text "=" the value it carries.
    const items = (id) => p.evaluate((i) =>
      [...document.getElementById(i).options].map((o) => o.text + '=' + o.getAttribute('data-value')), id);
    assert.deepEqual(await items('VALL_SELECT'), ['Apple=A1', 'Pear=P2', 'Fig=F3']);
    await p.select('#VALL_SELECT', '1');
    await p.click('#VALMOVE');
    assert.deepEqual(await items('VALL_SELECT'), ['Apple=A1', 'Fig=F3']);
    assert.deepEqual(await items('VALR'), ['Plum=L4', 'Fig=F9', 'Pear=P2']);
    // The target holds a Fig already: the source's Fig goes all the same.
    await p.click('#VALMOVEALL');
    assert.deepEqual(await items('VALL_SELECT'), []);
    assert.deepEqual(await items('VALR'), ['Plum=L4', 'Fig=F9', 'Pear=P2', 'Apple=A1']);
    await submitted(p, () => p.click('#VALSHOW'));
    assert.equal(await text(p, '#VALRESULT'), '[][Plum=L4;Fig=F9;Pear=P2;Apple=A1;]');
    assert.deepEqual(await items('VALR'), ['Plum=L4', 'Fig=F9', 'Pear=P2', 'Apple=A1']);
    assert.deepEqual(p.dialogs, []);
    assert.deepEqual(p.qorErrors, []);
  });
});
