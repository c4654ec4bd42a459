// The message dialog page of the demonstration in every browser: it opens
// from the left menu; each of its options reaches the dialog (overlay,
// colours, detail text, verification, Yes/No, custom button, input fields,
// region, positions); the dialog drags by its caption, hides by its
// buttons, the close mark and Escape; the label reports the button and the
// typed text literally; the validated edit opens the dialog; the radio
// groups lay out their columns and keep their choice over a submit; forged
// posts are refused. Every callback reply passes Python's XML parser, and
// no page logs a console error.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import {
  BINARY_DIR, attribute, browserTest, fill, pause, startServer, text, value,
} from './lib/harness.mjs';
import { MENU, openSession, submitted } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
const D1 = 'QORADVMESSAGEDIALOG1';
const D2 = 'QORADVMESSAGEDIALOG2';
const HOSTILE = '</script><img src=x onerror=alert(1)>';

// Every reply the page applies is kept for the XML check.
async function hookReplies(page) {
  await page.evaluate(() => {
    window.qorReplies = [];
    const apply = window.IWApplyReply;
    window.IWApplyReply = (t) => { window.qorReplies.push(t); return apply(t); };
  });
}

function assertRepliesParse(replies) {
  const check = 'import json, sys, xml.etree.ElementTree as E\n' +
    'for r in json.load(sys.stdin):\n' +
    '    root = E.fromstring(r.encode("utf-8"))\n' +
    '    assert root.tag == "response", root.tag\n';
  execFileSync('/usr/bin/python3', ['-c', check], { input: JSON.stringify(replies) });
}

// The scenario's session on the dialog page, with helpers that keep every
// reply across full submits.
async function openDialogPage(browser, base) {
  const page = await openSession(browser, base);
  await page.setViewport({ width: 1100, height: 950 });
  page.replies = [];
  page.collect = async () => {
    page.replies.push(...await page.evaluate(() => window.qorReplies ?? []));
    await page.evaluate(() => { window.qorReplies = []; });
  };
  page.submit = async (action) => {
    await page.collect();
    await submitted(page, action);
    await hookReplies(page);
  };
  await page.submit(() => page.click(`#${MENU}it23`));
  return page;
}

const settled = (page) => page.waitForFunction(() => !IWCallbackPending(), { timeout: 20000 });

async function asyncClick(page, selector) {
  await page.click(selector);
  await pause(50);
  await settled(page);
}

const isOpen = (page, d) => page.evaluate((n) =>
  document.getElementById(n).style.display === '' && window[n + 'IsVisible'] === true, d);

async function waitOpen(page, d = D1) {
  await page.waitForFunction((n) => {
    const o = document.getElementById(n);
    return o.style.display === '' && window[n + 'IsVisible'] === true;
  }, { timeout: 20000 }, d);
  // Placement runs after a zero timeout.
  await pause(100);
}

async function waitShut(page, d = D1) {
  await page.waitForFunction((n) => document.getElementById(n).style.display === 'none', { timeout: 20000 }, d);
}

// Page coordinates of an element.
const rect = (page, id) => page.evaluate((i) => {
  const r = document.getElementById(i).getBoundingClientRect();
  return { left: r.left + scrollX, top: r.top + scrollY, right: r.right + scrollX, bottom: r.bottom + scrollY,
           width: r.width, height: r.height };
}, id);

async function showDialog(page) {
  await asyncClick(page, '#IWBUTTON1');
  await waitOpen(page);
}

// Clicks a dialog button (by callback) and answers the label's text.
async function clickDialogButton(page, selector) {
  await asyncClick(page, selector);
  await waitShut(page);
  return text(page, '#IWLABEL1');
}

browserTest('message dialog page', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  const page = await openDialogPage(browser, server.base);

  await t.test('the page opens from the menu with its radio groups in columns', async () => {
    assert.equal(await text(page, '#IWLABEL7'), 'QVO AdvMessageDialog');
    assert.equal(await page.evaluate((d) => document.getElementById(d).style.display, D1), 'none');
    // rgInput: two columns, filled down the first column.
    const pos = await page.evaluate(() => [1, 2, 3, 4, 5].map((i) => {
      const r = document.getElementById('RGINPUT_CHK_' + i).getBoundingClientRect();
      return [Math.round(r.left), Math.round(r.top)];
    }));
    assert.equal(pos[0][0], pos[1][0]);
    assert.equal(pos[1][0], pos[2][0]);
    assert.ok(pos[3][0] > pos[0][0] + 50, JSON.stringify(pos));
    assert.equal(pos[3][0], pos[4][0]);
    assert.equal(pos[3][1], pos[0][1]);
    assert.ok(pos[1][1] > pos[0][1] && pos[2][1] > pos[1][1]);
    assert.equal(await page.evaluate(() => document.getElementById('RGINPUT_CHK_1').checked), true);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('Show Dialog opens it over the overlay; it drags by its caption; OK reports', async () => {
    await showDialog(page);
    assert.equal(await page.evaluate((d) => getComputedStyle(document.getElementById(d + 'Overlay')).opacity, D1),
      '0.2');
    const overlay = await rect(page, `${D1}Overlay`);
    assert.ok(overlay.width >= 1000 && overlay.height >= 866, JSON.stringify(overlay));
    assert.match(await text(page, `#${D1}Caption`), /QVO Software/);
    // The warning sign in the caption is loaded.
    assert.equal(await page.evaluate((d) =>
      document.querySelector(`#${d}Caption img`).naturalWidth, D1), 16);
    assert.match(await text(page, `#${D1}Content`), /Do you like the new dialog control\?/);
    assert.equal(await page.evaluate(() => document.activeElement.id), `${D1}b0`);
    // Centred in the window.
    const box = await rect(page, `${D1}Table`);
    assert.ok(Math.abs((box.left + box.right) / 2 - 550) < 20, JSON.stringify(box));

    // The page behind is out of the tab order while the dialog is open.
    assert.equal(await attribute(page, '#IWEDIT3', 'tabindex'), '-1');
    assert.equal(await page.evaluate(() => document.getElementById('RGINPUT_CHK_1').disabled), true);

    const caption = await rect(page, `${D1}Caption`);
    const x = caption.left + 40, y = caption.top + 10;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x - 60, y + 45, { steps: 5 });
    await page.mouse.up();
    const moved = await rect(page, `${D1}Table`);
    assert.ok(Math.abs(moved.left - (box.left - 60)) <= 1 && Math.abs(moved.top - (box.top + 45)) <= 1,
      `${JSON.stringify(box)} -> ${JSON.stringify(moved)}`);

    assert.equal(await clickDialogButton(page, `#${D1}b0`), 'OK button clicked');
    // The page has its tab order back.
    assert.equal(await attribute(page, '#IWEDIT3', 'tabindex'), null);
    assert.equal(await page.evaluate(() => document.getElementById('RGINPUT_CHK_1').disabled), false);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the close mark and Escape hide it without a report', async () => {
    await page.evaluate(() => { document.getElementById('IWLABEL1').textContent = 'unchanged'; });
    await showDialog(page);
    await page.click(`#${D1}Close`);
    await waitShut(page);
    await showDialog(page);
    await page.keyboard.press('Escape');
    await waitShut(page);
    assert.equal(await text(page, '#IWLABEL1'), 'unchanged');
    assert.equal(await value(page, `#${D1}_INPUT`), '^isvisible:false');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('Yes/No buttons, detail text and verification reach the dialog by callback', async () => {
    await asyncClick(page, '#CBYESNO_CHECK');
    await asyncClick(page, '#CBDETAILTEXT_CHECK');
    await asyncClick(page, '#CBVERIFICATION_CHECK');
    await showDialog(page);
    assert.equal(await page.$(`#${D1}b0`), null);
    assert.equal(await value(page, `#${D1}b1`), 'Yes');
    assert.equal(await value(page, `#${D1}b2`), 'No');
    assert.equal(await page.evaluate(() => document.activeElement.id), `${D1}Dialog`);
    // The detail text opens and closes with its toggle.
    assert.equal(await page.evaluate((d) => getComputedStyle(document.getElementById(d + 'ExpandedText')).display,
      D1), 'none');
    await page.click(`#${D1}Collapsed input`);
    assert.equal(await text(page, `#${D1}ExpandedText`), 'Detail text');
    assert.equal(await page.evaluate((d) => getComputedStyle(document.getElementById(d + 'ExpandedText')).display,
      D1), 'block');
    assert.match(await text(page, `#${D1}Expanded`), /Hide details/);
    // The twin toggle takes the focus, so the keys still reach the dialog.
    assert.equal(await page.evaluate(() => document.activeElement.parentNode.id), `${D1}Expanded`);
    await page.click(`#${D1}Expanded input`);
    assert.equal(await page.evaluate((d) => getComputedStyle(document.getElementById(d + 'ExpandedText')).display,
      D1), 'none');
    assert.equal(await clickDialogButton(page, `#${D1}b2`), 'No button clicked');
    // With the verification box ticked.
    await showDialog(page);
    await page.click(`#${D1}cb`);
    assert.equal(await clickDialogButton(page, `#${D1}b1`), 'Yes button clicked: Verification = checked');
    // Back to OK only, without detail and verification.
    for (const box of ['#CBYESNO_CHECK', '#CBDETAILTEXT_CHECK', '#CBVERIFICATION_CHECK']) await asyncClick(page, box);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('input fields: typed text comes back, markup shows as text', async () => {
    // String, with its grey placeholder.
    await asyncClick(page, '#RGINPUT_CHK_2');
    await showDialog(page);
    assert.equal(await value(page, `#${D1}Input1`), 'Your Comments');
    assert.equal(await attribute(page, `#${D1}Input1`, 'class'), `${D1}Input`);
    // The placeholder is not reported as input.
    assert.equal(await clickDialogButton(page, `#${D1}b0`), 'OK button clicked: Verification = checked');
    await showDialog(page);
    await page.type(`#${D1}Input1`, HOSTILE);
    assert.equal(await clickDialogButton(page, `#${D1}b0`),
      `OK button clicked: Input = ${HOSTILE}: Verification = checked`);
    assert.equal(await page.$('#IWLABEL1 img'), null);
    // The typed text is shown back in the field, as text.
    await showDialog(page);
    assert.equal(await value(page, `#${D1}Input1`), HOSTILE);
    await page.keyboard.press('Escape');
    await waitShut(page);

    // Login: the field starts empty and has the focus; Enter clicks OK.
    await asyncClick(page, '#RGINPUT_CHK_4');
    await showDialog(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), `${D1}Input1`);
    await page.keyboard.type('alice');
    await page.type(`#${D1}Input2`, 'pw');
    await page.focus(`#${D1}Input1`);
    await page.keyboard.press('Enter');
    await settled(page);
    await waitShut(page);
    assert.equal(await text(page, '#IWLABEL1'), 'OK button clicked: Input = alice: Verification = checked');
    // The password is never written back into the page.
    await showDialog(page);
    assert.equal(await value(page, `#${D1}Input2`), '');
    await page.keyboard.press('Escape');
    await waitShut(page);

    // Integer: letters are refused.
    await asyncClick(page, '#RGINPUT_CHK_3');
    await showDialog(page);
    await page.type(`#${D1}Input1`, '12ab3');
    assert.equal(await value(page, `#${D1}Input1`), '123');
    await page.keyboard.press('Escape');
    await waitShut(page);

    // Check box.
    await asyncClick(page, '#RGINPUT_CHK_5');
    await showDialog(page);
    assert.equal(await page.evaluate((d) => document.getElementById(d + 'InputC').type, D1), 'checkbox');
    await page.keyboard.press('Escape');
    await waitShut(page);
    await asyncClick(page, '#RGINPUT_CHK_1');
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('a custom button carries the typed caption as text', async () => {
    await fill(page, '#IWEDIT1', 'Go <b>now</b>');
    await asyncClick(page, '#CBCUSTOMBUTTON_CHECK');
    await showDialog(page);
    const custom = `#${D1}Buttons input[onclick="${D1}Click(100);"]`;
    assert.equal(await value(page, custom), 'Go <b>now</b>');
    assert.match(await clickDialogButton(page, custom), /^other button clicked/);
    await asyncClick(page, '#CBCUSTOMBUTTON_CHECK');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the region is shown inside the dialog and survives a rebuild', async () => {
    await asyncClick(page, '#CBINCLUDEREGION_CHECK');
    await showDialog(page);
    await pause(300);
    const inside = await page.evaluate((d) => {
      const r = document.getElementById('IWREGION1');
      return { within: document.getElementById(d + 'ContentRegion').contains(r),
               visible: getComputedStyle(r).visibility };
    }, D1);
    assert.deepEqual(inside, { within: true, visible: 'visible' });
    assert.equal(await value(page, '#IWREGION1 input[name="IWEDIT2"]'), 'my region edit');
    // The region's date picker came with it, on the page's date.
    assert.equal(await page.evaluate(() =>
      document.getElementById('IWREGION1').contains(document.getElementById('QORDATEPICKER1calvalue'))), true);
    assert.equal(await value(page, '#QORDATEPICKER1calvalue'), '3/1/2012');
    const picker = await rect(page, 'QORDATEPICKER1calvalue');
    const region = await rect(page, 'IWREGION1');
    assert.ok(picker.width > 0 && picker.top >= region.top && picker.bottom <= region.bottom, JSON.stringify(picker));
    const table = await rect(page, `${D1}Table`);
    assert.ok(region.top >= table.top && region.bottom <= table.bottom, `${JSON.stringify(region)}`);
    // The region's edit is usable inside the modal dialog.
    await fill(page, '#IWREGION1 input[name="IWEDIT2"]', 'typed in region');
    assert.equal(await clickDialogButton(page, `#${D1}b0`), 'OK button clicked: Verification = checked');
    // Opened again (the body is rebuilt), the region is still in it.
    await showDialog(page);
    await pause(300);
    assert.equal(await page.evaluate((d) =>
      document.getElementById(d + 'ContentRegion').contains(document.getElementById('IWREGION1')), D1), true);
    await page.keyboard.press('Escape');
    await waitShut(page);
    await asyncClick(page, '#CBINCLUDEREGION_CHECK');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the region\'s date picker opens whole inside the dialog and a mouse click picks a day', async () => {
    await asyncClick(page, '#CBINCLUDEREGION_CHECK');
    await showDialog(page);
    await page.waitForFunction((d) =>
      document.getElementById(d + 'ContentRegion').contains(document.getElementById('QORDATEPICKER1calvalue')), {}, D1);
    await page.click('#QORDATEPICKER1button');
    await page.waitForFunction(() => document.getElementById('QORDATEPICKER1myCal').style.display === '');
    // Whole: the drop-down is what the window shows at each of its corners
    // (not the region's clipping, nor the overlay), and it reaches below
    // the region that holds it.
    const seen = await page.evaluate(() => {
      const cal = document.getElementById('QORDATEPICKER1myCal');
      const r = cal.getBoundingClientRect();
      const region = document.getElementById('IWREGION1').getBoundingClientRect();
      const at = [[r.left + 2, r.top + 2], [r.right - 2, r.top + 2], [r.left + 2, r.bottom - 2], [r.right - 2, r.bottom - 2]];
      return { corners: at.map(([x, y]) => cal.contains(document.elementFromPoint(x, y))),
               below: r.bottom > region.bottom, tall: r.height > 100 };
    });
    assert.deepEqual(seen, { corners: [true, true, true, true], below: true, tall: true });
    const day = await page.evaluateHandle(() => [...document.querySelectorAll('#QORDATEPICKER1myCal [onclick]')]
      .find((e) => e.textContent.trim() === '17'));
    const box = await day.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => document.getElementById('QORDATEPICKER1calvalue').value === '17/1/2012');
    assert.equal(await page.evaluate(() => document.getElementById('QORDATEPICKER1myCal').style.display), 'none');
    assert.equal(await isOpen(page, D1), true);
    await page.keyboard.press('Escape');
    await waitShut(page);
    await asyncClick(page, '#CBINCLUDEREGION_CHECK');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('positions: bottom right and beside the button; the choice survives submits', async () => {
    await page.submit(() => page.click('#RGPOSITION_CHK_2'));
    assert.equal(await page.evaluate(() => document.getElementById('RGPOSITION_CHK_2').checked), true);
    // The last report, made by callback, is kept over the submit.
    assert.equal(await text(page, '#IWLABEL1'), 'OK button clicked: Verification = checked');
    await showDialog(page);
    const pageBox = await rect(page, 'IW_PAGE');
    let box = await rect(page, `${D1}Wrapper`);
    assert.ok(Math.abs(box.right - (pageBox.right - 10)) <= 1 && Math.abs(box.bottom - (pageBox.bottom - 10)) <= 1,
      `${JSON.stringify(box)} in ${JSON.stringify(pageBox)}`);
    await page.keyboard.press('Escape');
    await waitShut(page);

    await page.submit(() => page.click('#RGPOSITION_CHK_3'));
    await showDialog(page);
    const button = await rect(page, 'IWBUTTON1');
    box = await rect(page, `${D1}Dialog`);
    assert.ok(Math.abs(box.left - button.right) <= 1 && Math.abs(box.top - button.top) <= 1,
      `${JSON.stringify(box)} beside ${JSON.stringify(button)}`);
    await page.keyboard.press('Escape');
    await waitShut(page);
    // The input group's choice, made by callback, survives a submit too.
    await asyncClick(page, '#RGINPUT_CHK_3');
    await page.submit(() => page.click('#CBOVERLAY_CHECK'));
    assert.equal(await page.evaluate(() => document.getElementById('RGINPUT_CHK_3').checked), true);
    assert.equal(await page.evaluate(() => document.getElementById('RGPOSITION_CHK_3').checked), true);
    await asyncClick(page, '#RGINPUT_CHK_1');
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the validated edit opens the dialog beside it below five characters', async () => {
    // Whatever position the dialog's own button uses.
    await page.submit(() => page.click('#RGPOSITION_CHK_1'));
    await fill(page, '#IWEDIT3', '1234');
    await page.keyboard.press('Tab');
    await settled(page);
    await waitOpen(page);
    assert.equal(await text(page, `#${D1}Content`), 'Please enter at least 5 characters.');
    const edit = await rect(page, 'IWEDIT3');
    const box = await rect(page, `${D1}Dialog`);
    assert.ok(Math.abs(box.left - edit.right) <= 1 && Math.abs(box.top - edit.top) <= 1,
      `${JSON.stringify(box)} beside ${JSON.stringify(edit)}`);
    // Tab had moved on to the next control; the box gives the focus back
    // to the field it reports on, however it is closed.
    const closings = [
      ['Escape', () => page.keyboard.press('Escape')],
      ['the close mark', () => page.click(`#${D1}Close`)],
      ['Enter on OK', async () => { await page.focus(`#${D1}b0`); await page.keyboard.press('Enter'); }],
    ];
    for (const [how, close] of closings) {
      if (how !== 'Escape') {
        await fill(page, '#IWEDIT3', how === 'Enter on OK' ? '12' : '123');
        await page.keyboard.press('Tab');
        await settled(page);
        await waitOpen(page);
      }
      await close();
      await waitShut(page);
      await settled(page);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'IWEDIT3', how);
    }
    await fill(page, '#IWEDIT3', '1234');
    await page.keyboard.press('Tab');
    await settled(page);
    await waitOpen(page);
    await clickDialogButton(page, `#${D1}b0`);
    // Show Dialog is centred again.
    await showDialog(page);
    const centred = await rect(page, `${D1}Table`);
    assert.ok(Math.abs((centred.left + centred.right) / 2 - 550) < 20, JSON.stringify(centred));
    await page.keyboard.press('Escape');
    await waitShut(page);
    await fill(page, '#IWEDIT3', '12345');
    await page.keyboard.press('Tab');
    await settled(page);
    await pause(300);
    assert.equal(await isOpen(page, D1), false);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the validation message is the message alone; the configured dialog comes back', async () => {
    // The demonstrated dialog with an input field, a custom button and the region.
    await asyncClick(page, '#RGINPUT_CHK_2');
    await asyncClick(page, '#CBCUSTOMBUTTON_CHECK');
    await asyncClick(page, '#CBINCLUDEREGION_CHECK');
    const custom = `#${D1}Buttons input[onclick="${D1}Click(100);"]`;
    const before = await text(page, '#IWLABEL1');
    await fill(page, '#IWEDIT3', '12');
    await page.keyboard.press('Tab');
    await settled(page);
    await waitOpen(page);
    assert.equal(await text(page, `#${D1}Content`), 'Please enter at least 5 characters.');
    assert.equal(await page.$(`#${D1}Input1`), null);
    assert.equal(await page.$(custom), null);
    assert.equal(await page.evaluate((d) =>
      document.getElementById(d + 'Dialog').contains(document.getElementById('IWREGION1')), D1), false);
    // Its OK is no answer of the demonstrated dialog.
    assert.equal(await clickDialogButton(page, `#${D1}b0`), before);
    // The focus is back in the field, which is put right before it is left.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'IWEDIT3');
    await fill(page, '#IWEDIT3', '123456');

    await showDialog(page);
    await pause(300);
    assert.notEqual(await page.$(`#${D1}Input1`), null);
    assert.notEqual(await page.$(custom), null);
    assert.equal(await page.evaluate((d) =>
      document.getElementById(d + 'ContentRegion').contains(document.getElementById('IWREGION1')), D1), true);
    await page.keyboard.press('Escape');
    await waitShut(page);
    await asyncClick(page, '#RGINPUT_CHK_1');
    await asyncClick(page, '#CBCUSTOMBUTTON_CHECK');
    await asyncClick(page, '#CBINCLUDEREGION_CHECK');
    await fill(page, '#IWEDIT3', '12345');
    await page.keyboard.press('Tab');
    await settled(page);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('custom colours and the overlay switch by submit', async () => {
    // The overlay box was unticked by the last step: no overlay colour.
    await showDialog(page);
    assert.equal(await page.evaluate((d) => getComputedStyle(document.getElementById(d + 'Overlay')).opacity, D1),
      '0');
    await page.keyboard.press('Escape');
    await waitShut(page);
    await page.submit(() => page.click('#CBOVERLAY_CHECK'));
    await page.submit(() => page.click('#CBCUSTOMCOLORS_CHECK'));
    await showDialog(page);
    const look = await page.evaluate((d) => {
      const s = (id) => getComputedStyle(document.getElementById(d + id));
      return { overlay: s('Overlay').opacity, caption: s('Caption').backgroundImage,
               border: s('Caption').borderBottomColor, close: s('Close').color };
    }, D1);
    assert.equal(look.overlay, '0.3');
    assert.match(look.caption, /gradient/);
    assert.equal(look.border, 'rgb(255, 0, 0)');
    assert.equal(look.close, 'rgb(255, 0, 0)');
    await page.keyboard.press('Escape');
    await waitShut(page);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the colour examples open the second dialog, which hides itself', async () => {
    await page.submit(() => page.click('#IWBUTTON2'));
    await waitOpen(page, D2);
    assert.match(await text(page, `#${D2}Caption`), /^IWAdvMessageDialog/);
    const green = await page.evaluate((d) => {
      const s = (id) => getComputedStyle(document.getElementById(d + id));
      return { content: s('Content').color, border: s('Table').borderTopColor };
    }, D2);
    assert.deepEqual(green, { content: 'rgb(26, 87, 18)', border: 'rgb(26, 87, 18)' });
    assert.equal(await value(page, `#${D2}b3`), 'Cancel');
    // Without a click event the dialog hides itself in the browser.
    await page.click(`#${D2}b3`);
    await waitShut(page, D2);
    assert.match(await value(page, `#${D2}_INPUT`), /^\^index:3\^/);
    // The look without a close mark, and no shadow.
    await page.submit(() => page.click('#IWBUTTON5'));
    await waitOpen(page, D2);
    assert.equal(await page.$(`#${D2}Close`), null);
    assert.equal(await page.evaluate((d) => getComputedStyle(document.getElementById(d + 'Table')).boxShadow, D2),
      'none');
    await page.keyboard.press('Escape');
    await waitShut(page, D2);
    // The state the hidden dialog left travels with the next callback.
    await showDialog(page);
    await page.keyboard.press('Escape');
    await waitShut(page);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('keyboard: the 5-character field asks once for a value, then Tab and Shift+Tab go on', async () => {
    const focused = () => page.evaluate(() => document.activeElement.id);
    const ask = async (typed) => {
      await fill(page, '#IWEDIT3', typed);
      await page.keyboard.press('Tab');
      await settled(page);
      await waitOpen(page);
      await page.keyboard.press('Escape');
      await waitShut(page);
      assert.equal(await focused(), 'IWEDIT3', typed);
    };
    await ask('123');
    for (const back of [false, true]) {
      await page.focus('#IWEDIT3');
      if (back) await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      if (back) await page.keyboard.up('Shift');
      await pause(50);
      await settled(page);
      await pause(300);
      assert.equal(await isOpen(page, D1), false, back ? 'Shift+Tab' : 'Tab');
      assert.notEqual(await focused(), 'IWEDIT3', back ? 'Shift+Tab' : 'Tab');
    }
    // Another short value asks again.
    await ask('12');
    await fill(page, '#IWEDIT3', '12345');
    await page.keyboard.press('Tab');
    await settled(page);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('the field\'s message and a colour example opened together stack, also after a reload', async () => {
    const inert = (d) => page.evaluate((n) => !!document.getElementById(n + 'Dialog').closest('[inert]'), d);
    for (const [typed, button, reload] of [['1234', 'IWBUTTON2', false], ['12', 'IWBUTTON5', true]]) {
      const what = `${button}${reload ? ', reloaded' : ''}`;
      // Out of the field straight onto a colour example: the exit's
      // callback opens the field's message, and the click, on its way
      // before that reply came, submits; the new page shows both.
      await fill(page, '#IWEDIT3', typed);
      await page.keyboard.press('Tab');
      await settled(page);
      await waitOpen(page, D1);
      await page.submit(() => page.evaluate((b) => document.getElementById(b).click(), button));
      if (reload) {
        await page.collect();
        await page.reload();
        await page.waitForFunction(() => document.readyState === 'complete');
        await hookReplies(page);
      }
      await waitOpen(page, D1);
      await waitOpen(page, D2);
      // The later one is live; the earlier waits behind it.
      assert.deepEqual([await inert(D1), await inert(D2)], [true, false], what);
      assert.equal(await page.evaluate(() => document.activeElement.id), `${D2}b0`, what);
      await page.click(`#${D2}b3`);
      await waitShut(page, D2);
      assert.equal(await inert(D1), false, what);
      assert.equal(await page.evaluate(() => document.activeElement.id), `${D1}b0`, what);
      await clickDialogButton(page, `#${D1}b0`);
      assert.equal(await page.evaluate(() => document.querySelectorAll('[inert]').length), 0, what);
      assert.equal(await attribute(page, '#IWEDIT3', 'tabindex'), null, what);
      // The page is in use again.
      await showDialog(page);
      await page.keyboard.press('Escape');
      await waitShut(page);
    }
    await fill(page, '#IWEDIT3', '12345');
    await page.keyboard.press('Tab');
    await settled(page);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('forged posts are refused and the page goes on', async () => {
    const forged = await page.evaluate(async (d) => {
      const post = async (callback, field, state) => {
        const body = new URLSearchParams(new FormData(document.getElementById('SubmitForm')));
        body.set(field, state);
        const r = await fetch(IWSessionURL + 'callback?callback=' + encodeURIComponent(callback), {
          method: 'POST', body, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
        return r.text();
      };
      const cb = d + '.DoOnAsyncButtonClick';
      return [
        await post(cb, d, '^index:7^input1:^input2:^inputC:^isvisible:true^cb:'),
        await post(cb, d, '^index:0^input1:%zz^input2:^inputC:^isvisible:true^cb:'),
        await post(cb, d, '^index:0^input1:x^input2:^inputC:maybe^isvisible:true^cb:'),
        await post(cb, d, '^index:0'),
        await post('RGINPUT.DoOnAsyncClick', 'RGINPUT', '99'),
        await post('RGINPUT.DoOnAsyncClick', 'RGINPUT', '1|%'),
        await post('NOSUCH.DoOnAsyncClick', 'RGINPUT', '1'),
      ];
    }, D1);
    page.replies.push(...forged);
    for (const reply of forged.slice(0, 4)) assert.match(reply, /The posted dialog state is not valid\./);
    for (const reply of forged.slice(4, 6)) assert.match(reply, /The posted radio group state is not valid\./);
    assert.doesNotMatch(forged[6], /<error>/);
    // Nothing was reported or chosen, and the page works on.
    assert.doesNotMatch(await text(page, '#IWLABEL1'), /other button/);
    await showDialog(page);
    assert.equal(await clickDialogButton(page, `#${D1}b0`), 'OK button clicked: Verification = checked');
    await page.submit(() => page.click('#CBCUSTOMCOLORS_CHECK'));
    assert.equal(await page.evaluate(() => document.getElementById('RGINPUT_CHK_1').checked), true);
    assert.deepEqual(page.qorErrors, []);
  });

  await t.test('every callback reply passes an XML parser', async () => {
    await page.collect();
    assert.ok(page.replies.length >= 30, `${page.replies.length} replies`);
    assertRepliesParse(page.replies);
  });
});
