// The panels controls on their test page, in every browser: a dialog that
// reports its clicks by full submit and stays open when its handler asks;
// a dialog without click events that hides itself and is placed by
// coordinates; a radio group of pictures in columns; a radio group whose
// custom-value field comes back to the server as typed; a list link that
// moves items with their values, its move-all emptying the source; list
// organizers whose every order reaches the server, whatever blanks, twins or
// empty texts their items hold; check lists whose captions tick their
// boxes, each click reported once; one list that a list link, an edit link
// and an organizer change together, a refused state of each link put back
// so that the next callback or submit goes through.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  BINARY_DIR, attribute, browserTest, dialogsShown, fill, pause, startServer, submitted, text, value,
} from './lib/harness.mjs';

const APP = path.join(BINARY_DIR, 'controls', 'panels', 'qor_panels_testapp');

const isOpen = (page, d) => page.evaluate((n) =>
  document.getElementById(n).style.display === '' && window[n + 'IsVisible'] === true, d);

async function waitOpen(page, d) {
  await page.waitForFunction((n) => document.getElementById(n).style.display === '' && window[n + 'IsVisible'],
    { timeout: 5000 }, d);
  await pause(100);
}

// Counts the requests a click sends: the driver reports them.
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

  await t.test('a click on a check list item\'s caption ticks its box, reported once', async () => {
    // Clicks the middle of the caption's text, not its box.
    const caption = async (boxId) => {
      const at = await page.evaluate((id) => {
        const label = document.getElementById(id).closest('label');
        const node = [...label.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE || n.tagName === 'SPAN')
          .find((n) => n.textContent.trim() !== '');
        const range = document.createRange();
        range.selectNodeContents(node);
        const r = range.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }, boxId);
      await page.mouse.click(at.x, at.y);
    };
    const checked = (ids) => page.evaluate((l) => l.map((i) => document.getElementById(i).checked), ids);
    const reported = (want) => page.waitForFunction((w) => document.getElementById('CHECKRESULT').textContent === w,
      { timeout: 5000 }, want).then(() => text(page, '#CHECKRESULT'));
    const boxes = ['CHECKSbox0', 'CHECKSbox1', 'CHECKSbox2'];

    await caption('CHECKSbox1');
    assert.equal(await reported('Checks 1 on #1'), 'Checks 1 on #1');
    assert.deepEqual(await checked(boxes), [false, true, false]);
    assert.equal(await value(page, '#CHECKSED'), '1,');
    await caption('CHECKSbox1');
    await reported('Checks 1 off #2');
    // The box itself, and Space on it, as before.
    await page.click('#CHECKSbox2');
    await reported('Checks 2 on #3');
    await page.keyboard.press(' ');
    await reported('Checks 2 off #4');
    // The check-all caption checks every box.
    await caption('CHECKSboxCA');
    await reported('Checks -1 on #5');
    assert.deepEqual(await checked(boxes), [true, true, true]);
    // The drop-down's panel: a caption ticks its box and the panel stays.
    await page.click('#DROPCHECKSbtn');
    await page.waitForFunction(() => document.getElementById('DROPCHECKSchecklist').style.visibility === 'visible');
    await caption('DROPCHECKSbox1');
    await reported('DropChecks 1 on #6');
    assert.equal(await value(page, '#DROPCHECKSED'), 'South');
    assert.equal(await page.$eval('#DROPCHECKSchecklist', (d) => d.style.visibility), 'visible');
    await pause(300);
    assert.equal(await text(page, '#CHECKRESULT'), 'DropChecks 1 on #6', 'one callback per click');
    // The states reach the server with the next submit.
    await page.keyboard.press('Escape');
    await submitted(page, () => page.click('#OPENSUBMIT'));
    await page.keyboard.press('Escape');
    assert.deepEqual(await checked(boxes), [true, true, true]);
    assert.deepEqual(await checked(['DROPCHECKSbox0', 'DROPCHECKSbox1']), [false, true]);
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

  await t.test('the organizers take every order their buttons make, blanks, twins and empty texts too', async () => {
    const p = await browser.newPage();
    await p.setViewport({ width: 1000, height: 800 });
    await p.goto(server.base + '/');
    await p.waitForFunction(() => document.readyState === 'complete');
    // The items as the server holds them; each list's texts as the page
    // holds them, exactly.
    const held = {
      ORGVLIST: ['two  blanks=1', 'NoValue', '  lead=2', 'trail  =3', 'Dup=4', 'Dup=4', '=5', '\u00dcml\u00e4ut  \u20ac=6',
        '"x=y"=7'],
      ORGPLIST: ['a  b', ' lead', 'trail ', 'dup', 'dup', '', '\u00e9  \u00fc'],
    };
    const texts = (id) => p.evaluate((i) => [...document.getElementById(i).options].map((o) => o.textContent), id);
    // Each step selects the item at an index and presses up (-1) or down (1).
    const organize = async (id, steps) => {
      const lines = [...held[id]];
      for (const [at, by] of steps) {
        await p.select(`#${id}`, String(at));
        await p.click(`#${id}${by < 0 ? 'UP' : 'DOWN'}`);
        [lines[at], lines[at + by]] = [lines[at + by], lines[at]];
      }
      return lines;
    };
    // What the server holds after the submit, both lists.
    const shown = () => p.$eval('#ORGRESULT', (e) => e.textContent);
    const both = (v, l) => `[${v.map((x) => x + ';').join('')}][${l.map((x) => x + ';').join('')}]`;
    const values = await organize('ORGVLIST', [[1, -1], [2, 1], [3, 1], [8, -1], [6, 1], [7, 1], [0, 1]]);
    const plain = await organize('ORGPLIST', [[0, 1], [5, 1], [2, -1], [3, 1]]);
    assert.deepEqual(await texts('ORGPLIST'), plain);
    assert.equal(plain.at(-1), '', 'the empty text ends the list');
    await submitted(p, () => p.click('#ORGSHOW'));
    assert.deepEqual(p.dialogs, []);
    assert.equal(await shown(), both(values, plain));
    // The new page shows them in that order, and a second round goes too.
    assert.deepEqual(await texts('ORGPLIST'), plain);
    held.ORGVLIST = values;
    const values2 = await organize('ORGVLIST', [[8, -1], [0, 1]]);
    await submitted(p, () => p.click('#ORGSHOW'));
    assert.deepEqual(p.dialogs, []);
    assert.equal(await shown(), both(values2, plain));
    assert.deepEqual(p.qorErrors, []);
  });

  await t.test('one list, three links: a blank item, an organizer after a link, a refused state', async () => {
    const p = await browser.newPage();
    await p.setViewport({ width: 1000, height: 950 });
    await p.goto(server.base + '/');
    await p.waitForFunction(() => document.readyState === 'complete');
    const texts = (id) => p.evaluate((i) => [...document.getElementById(i).options].map((o) => o.text), id);
    const pick = (id, wanted) => p.evaluate((i, w) => {
      const list = document.getElementById(i);
      list.selectedIndex = [...list.options].findIndex((o) => o.text === w);
    }, id, wanted);
    // The server's lists, shown by a callback or a full submit; each event
    // counts, so a reply that changes nothing else still shows.
    let events = 0;
    const ask = async (how) => {
      if (how === 'submit') {
        await submitted(p, () => p.click('#PICKSHOW'));
      } else {
        await p.click('#PICKASYNC');
        await p.waitForFunction((n) => document.getElementById('PICKRESULT').textContent.endsWith(' #' + n),
          { timeout: 5000 }, events + 1);
      }
      events += 1;
      const shown = await text(p, '#PICKRESULT');
      assert.match(shown, new RegExp(` #${events}$`));
      // The two lists of this group, the last two.
      return shown.replace(/ #\d+$/, '').match(/\[[^\]]*\]/g).slice(-2).join('');
    };
    const VAL = '[Apple=A1;Pear=P2;Fig=F3;][Plum=L4;Fig=F9;]';

    // A text of blanks is an empty last item: the edit link does not sort.
    await fill(p, '#PICKTEXT', '   ');
    await p.click('#PICKADD');
    assert.deepEqual(await texts('PICKLIST'), ['1', '2', '3', '']);
    assert.equal(await ask('callback'), '[A;B;][1;2;3;;]');
    // The reply drew the list as the server holds it; no link keeps a state.
    const PICKS = ['PICKORG', 'PICKLINK', 'PICKEDLINK'];
    const states = () => p.evaluate((names) => names.map((n) => FindElem(n).value), PICKS);
    assert.deepEqual(await states(), ['', '', '']);
    // B moved in, then up: the organizer's field comes first in the page;
    // the two-list link's state ends in the empty item, which it keeps.
    await pick('PICKFROM', 'B');
    await p.click('#PICKMOVE');
    await pick('PICKLIST', 'B');
    await p.click('#PICKUP');
    assert.deepEqual(await texts('PICKLIST'), ['1', '2', '3', 'B', '']);
    assert.equal(await ask('callback'), '[A;][1;2;3;B;;]');
    await pick('PICKLIST', 'B');
    await p.click('#PICKUP');
    await fill(p, '#PICKTEXT', 'x');
    await p.click('#PICKADD');
    await pick('PICKLIST', 'x');
    await p.click('#PICKUP');
    assert.deepEqual(await texts('PICKLIST'), ['1', '2', 'B', '3', 'x', '']);
    assert.equal(await ask('submit'), '[A;][1;2;B;3;x;;]');
    assert.deepEqual(p.dialogs, []);

    // Each link's refused state, by callback and by full submit: the
    // link's lists (an option dropped here) and the states of every link on
    // them come back as the server holds them, and the next action goes
    // through.
    const held = '[A;][1;2;B;3;x;;]';
    const cases = [
      { link: 'VALLINK', forged: 'A|%ZZ^1', list: 'VALR', named: 'Fruit and Basket' },
      { link: 'ORGV', forged: 'x=1|y=2', list: 'ORGVLIST', named: 'Valued order' },
      { link: 'ORGP', forged: 'x', list: 'ORGPLIST', named: 'Plain order' },
      { link: 'PICKLINK', forged: '%ZZ^', list: 'PICKLIST', named: 'Offered and Picked' },
      { link: 'PICKEDLINK', forged: 'L9#a', list: 'PICKLIST', named: 'Picked' },
      { link: 'PICKORG', forged: 'x|y', list: 'PICKLIST', named: 'Picked' },
    ];
    for (const how of ['callback', 'submit']) {
      for (const c of cases) {
        const what = `${c.link} by ${how}`;
        const items = await texts(c.list);
        await p.evaluate((i) => {
          const l = document.getElementById(i);
          l.options[l.options.length - 1] = null;
        }, c.list);
        await p.evaluate((n, v) => { FindElem(n).value = v; }, c.link, c.forged);
        const before = p.dialogs.length;
        if (how === 'submit') await submitted(p, () => p.click('#PICKSHOW'));
        else await p.click('#PICKASYNC');
        const dialogs = await dialogsShown(p, before + 1);
        assert.equal(dialogs.length, before + 1, what);
        assert.equal(dialogs.at(-1), `${c.named}: The posted list state is not valid.`, what);
        assert.deepEqual(await texts(c.list), items, what);
        const states = await p.evaluate((names) => names.map((n) => FindElem(n).value), [c.link, ...PICKS]);
        assert.equal(states[0], '', what);
        if (c.link.startsWith('PICK')) assert.deepEqual(states, ['', '', '', ''], what);
        assert.equal(await ask(how), held, what);
        assert.equal(p.dialogs.length, before + 1, what);
      }
    }
    assert.ok((await text(p, '#PICKRESULT')).startsWith(VAL), 'the other lists as they were');

    // Page code adds an item in a callback while the links hold states: the
    // reply draws the list with it and empties their states, so neither the
    // next request nor an organizer step loses it.
    const said = p.dialogs.length;
    await pick('PICKFROM', 'A');
    await p.click('#PICKMOVE');
    await pick('PICKLIST', 'x');
    await p.click('#PICKUP');
    assert.deepEqual((await states()).map((v) => v !== ''), [true, true, false]);
    const grown = (n) => p.waitForFunction((k) =>
      [...document.getElementById('PICKLIST').options].filter((o) => o.text === 'S').length === k, { timeout: 5000 }, n);
    await p.click('#PICKGROW');
    await grown(1);
    assert.deepEqual(await texts('PICKLIST'), ['1', '2', 'B', 'x', '3', '', 'A', 'S']);
    assert.deepEqual(await states(), ['', '', '']);
    assert.equal(await ask('callback'), '[][1;2;B;x;3;;A;S;]');
    await pick('PICKLIST', 'S');
    await p.click('#PICKUP');
    assert.equal(await ask('callback'), '[][1;2;B;x;3;;S;A;]');
    await p.click('#PICKGROW');
    await grown(2);
    await pick('PICKLIST', '1');
    await p.click('#PICKDOWN');
    assert.equal(await ask('submit'), '[][2;1;B;x;3;;S;A;S;]');
    assert.equal(p.dialogs.length, said);
    assert.deepEqual(p.qorErrors, []);
  });
}, { network: true });
