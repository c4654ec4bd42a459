// The grid's client script on its own in every browser: a hand-made
// page with the element ids the grid's markup uses, the framework's
// functions replaced by recorders. Key filters, number formatting, column
// aggregates, reply functions, the hidden state and the callbacks it sends.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { SOURCE_DIR, browserTest } from './lib/harness.mjs';

const SCRIPT = fs.readFileSync(path.join(SOURCE_DIR, 'resources', 'js', 'IW_JS_QVOGRID.js'), 'utf8');

// Two columns, four rows; cell 3 of column 0 is empty.
const PAGE = `<!DOCTYPE html><html><body>
<form id="SubmitForm">
<input type="hidden" name="GRID" id="GRID_INPUT" value="0000|R0|0^0|x||">
<table><tbody>
${[0, 1, 2, 3].map((r) => `<tr id="G1row${r + 1}">${[0, 1].map((c) =>
  `<td id="G1c${c + 1}r${r + 1}"><div id="CVG1R${r}C${c}" style="display:none">${r < 3 ? r + 1 : ''}</div>` +
  `<div id="G1D${r}C${c}">${c === 0 ? (r < 3 ? r + 1 : '') : 'x' + r}</div>` +
  `<div id="HEG1R${r}C${c}" style="display:none"><input id="G1AER${r}C${c}"></div></td>`).join('')}</tr>`).join('\n')}
</tbody></table>
<div id="HEG1C0" style="display:none"></div>
<input id="num"><input id="hex">
</form>
<script>
var calls = [];
function processAjaxEvent(ev, cl, name) { calls.push(['ajax', ev, name, FindElem('GRID').value]); }
function SubmitClick(name, cmd) { calls.push(['submit', name, cmd]); return false; }
function FindElem(n) { return document.getElementsByName(n)[0] || document.getElementById(n); }
function containsName(n) { return (',' + (window.ChangedControls || '')).indexOf(',' + n + ',') >= 0; }
</script>
<script>${SCRIPT.replace(/<\/script/g, '<\\/script')}</script>
<script>
function GRIDObj() {
  this.id = 'GRID'; this.fids = 'G1'; this.ccount = 2; this.rcount = 4; this.rowsonpage = 4;
  this.rowoffset = 20; this.pageoffset = 0; this.checkrow = -1; this.editrow = -1; this.editcol = -1;
  this.selcol = -1; this.selrow = -1; this.seledit = ''; this.origval = '';
  this.coltype = ['Normal', 'Normal']; this.coledit = ['Edit', 'None'];
  this.colchecktrue = ['true', 'true']; this.colcheckfalse = ['false', 'false'];
  this.columncolors = ['#ffffff', '#ffffff']; this.coltextcolors = ['#000000', '#000000'];
  this.cellstate = ['0', '0', '0', '0']; this.detailstate = ['0', '0', '0', '0'];
  this.combopromptindex = [-1, -1]; this.combopromptindexlist = ['', '']; this.combopromptsave = [-1, -1];
  this.combopromptvalue = ['', ''];
  this.bands = true; this.pcol = '#0000ff'; this.scol = '#00ff00';
  this.showselect = true; this.selectcolor = '#ff0000'; this.selectfontcolor = '#ffffff'; this.fontcolor = '#000000';
  this.curpage = 5; this.maxpages = 6; this.decimalpoint = 44; this.hasdynedits = true;
  this.onasynclinkclick = true; this.onimageclick = true; this.oncheckclick = true;
}
var GRIDObj = new GRIDObj();
</script></body></html>`;

browserTest('grid client script', async (t, browser) => {
  const page = await browser.newPage();
  await page.setContent(PAGE);
  const calls = () => page.evaluate(() => { const c = calls; window.calls = []; return c; });
  await t.test('key filters', async () => {
    // Float editor with a comma as decimal point and 2 decimals; then hex.
    const typed = await page.evaluate(() => {
      const out = [];
      const ctl = document.getElementById('num');
      const press = (type, ch, prec) => {
        const ev = { charCode: ch.charCodeAt(0), which: ch.charCodeAt(0), keyCode: ch.charCodeAt(0) };
        const ok = KeyPress(GRIDObj, ctl, type, ev, true, 0, 0, prec, 0);
        if (ok !== false) { ctl.value += ch; ctl.selectionStart = ctl.selectionEnd = ctl.value.length; }
        return ok !== false;
      };
      ctl.value = '';
      for (const ch of ',12,34,5') out.push(ch + (press(2, ch, 2) ? '+' : '-'));
      out.push(ctl.value);
      ctl.value = '';
      for (const ch of '1a2') out.push(ch + (press(1, ch, 0) ? '+' : '-'));
      const hex = document.getElementById('hex');
      hex.value = '';
      const h = (ch) => KeyPress(GRIDObj, hex, 6, { charCode: ch.charCodeAt(0) }, false, 0, 0, 0, 0);
      out.push('a' + (h('a') === false ? '-' : '+') + hex.value, 'g' + (h('g') === false ? '-' : '+'),
               'F' + (h('F') === false ? '-' : '+'));
      return out.join(' ');
    });
    assert.equal(typed, ',- 1+ 2+ ,+ 3+ 4+ ,- 5- 12,34 1+ a- 2+ a-A g- F+');
  });

  await t.test('numbers and aggregates', async () => {
    assert.deepEqual(await page.evaluate(() => [FormatNum(GRIDObj, 2.5, 2, ','), FormatNum(GRIDObj, 2.5, 0, ','),
      FormatNum(GRIDObj, 1.005, 2, '.'), FormatNum(GRIDObj, -1.25, 1, '.')]), ['2,50', '3', '1.01', '-1.3']);
    // 1, 2, 3 and an empty cell: the average divides by the four rows.
    assert.deepEqual(await page.evaluate(() => [ColumnSum(GRIDObj, 0), ColumnAvg(GRIDObj, 0),
      ColumnMin(GRIDObj, 0), ColumnMax(GRIDObj, 0)]), [6, 1.5, 0, 3]);
  });

  await t.test('reply functions', async () => {
    const r = await page.evaluate(() => {
      // Two entries; "&nbsp;" empties the value holder and fills the cell;
      // separators arrive percent-encoded; the text is the server's HTML
      // (typed markup already escaped there).
      GASetCell(GRIDObj, '0|1|&nbsp;~1|1|a%7Cb%5Ec &lt;/script&gt; <i>x</i>~');
      const out = [document.getElementById('CVG1R1C0').innerHTML, document.getElementById('G1D1C0').innerHTML,
                   document.getElementById('G1D1C1').textContent, document.getElementById('G1D0C0').textContent];
      GASetRows(GRIDObj, '2');
      out.push(document.getElementById('G1row3').style.display, document.getElementById('G1row2').style.display);
      GASetRows(GRIDObj, '4');
      return out;
    });
    assert.deepEqual(r, ['', '&nbsp;', 'a|b^c </script> x', '1', 'none', '']);
    // Editing a row and cancelling restores the state exactly.
    const state = await page.evaluate(() => {
      const before = FindElem('GRID').value;
      GAEdit(GRIDObj, 2, 'GRIDIWCL', false);
      const editing = [FindElem('GRID').value, document.getElementById('G1AER2C0').value,
                       document.getElementById('HEG1R2C0').style.display, document.getElementById('G1D2C0').style.display];
      // A memo's line break reaches the state encoded.
      WGUpdEdit(GRIDObj, { value: 'two\r\nlines|x' }, 0, 2, '');
      const typed = FindElem('GRID').value;
      GACancel(GRIDObj, 2);
      // A second cancel (a page move after the edit ended) keeps the state.
      GACancel(GRIDObj, 2);
      return [before, ...editing, typed, FindElem('GRID').value];
    });
    assert.deepEqual(state, ['0000|R0|0^0|x||', '0000|R0|0^0|x|3|', '3', '', 'none',
                             '0000|R0|0^0|x|two%0D%0Alines%7Cx|', '0000|R0|0^0|x||']);
    // A post shows the typed value as text.
    const posted = await page.evaluate(() => {
      GAEdit(GRIDObj, 1, 'GRIDIWCL', false);
      GAPost('0000|R0|0^0|x|%3Cb%3Eno%3C%2Fb%3E%7C|', GRIDObj, 1);
      const shown = [document.getElementById('G1D1C0').textContent, document.getElementById('CVG1R1C0').textContent,
                     document.getElementById('HEG1R1C0').style.display];
      // A page move after the post cancels nothing in the state.
      FindElem('GRID').value = '1000|R0|0^0|x||';
      GACancel(GRIDObj, 1);
      return [...shown, FindElem('GRID').value];
    });
    assert.deepEqual(posted, ['<b>no</b>|', '<b>no</b>|', 'none', '1000|R0|0^0|x||']);
    await page.evaluate(() => { FindElem('GRID').value = '0000|R0|0^0|x||'; GRIDObj.editrow = -1; GRIDObj.origval = ''; });
  });

  await t.test('an edit opens on the values the server noted drawn', async () => {
    const r = await page.evaluate(() => {
      const out = [];
      const cv = document.getElementById('CVG1R2C0'), he = document.getElementById('HEG1R2C0');
      const [cvBefore, heBefore] = [cv.innerHTML, he.innerHTML];
      const open = (edit, markup, drawn) => {
        GRIDObj.coledit[0] = edit;
        cv.innerHTML = markup;
        he.innerHTML = edit === 'Memo' ? '<textarea id="G1AER2C0"></textarea>' : '<input id="G1AER2C0">';
        GAEdit(GRIDObj, 2, 'GRIDIWCL', false, drawn);
        out.push(JSON.stringify(document.getElementById('G1AER2C0').value) + ' ' + FindElem('GRID').value);
        GACancel(GRIDObj, 2);
      };
      // Handed over by a callback's reply: taken as they are.
      open('Memo', 'a<br>b', ['a\r\nb', '']);
      open('Edit', 'a<br>b', ['ab', '']);
      // Opened by the page: a memo's breaks read from the cell's markup, a
      // one-line editor's text without them.
      open('Memo', 'a<br>b &amp; c', undefined);
      open('Edit', 'a<br>b\nc', undefined);
      GRIDObj.coledit[0] = 'Edit';
      cv.innerHTML = cvBefore;
      he.innerHTML = heBefore;
      return out;
    });
    assert.deepEqual(r, ['"a\\nb" 0000|R0|0^0|x|a%0D%0Ab|', '"ab" 0000|R0|0^0|x|ab|', '"a\\nb & c" 0000|R0|0^0|x|a%0Ab & c|',
                         '"abc" 0000|R0|0^0|x|abc|']);
    await page.evaluate(() => { FindElem('GRID').value = '0000|R0|0^0|x||'; GRIDObj.editrow = -1; GRIDObj.origval = ''; });
  });

  await t.test('commands and callbacks', async () => {
    await calls();
    await page.evaluate(() => {
      LnkClick(GRIDObj, 1, 2, 'GRIDIWCL');  // callback, with the page offset
      ImgClick(GRIDObj, 1, 2, '', 'GRIDIWCL');  // submit, as passed
      GAColClick(GRIDObj, 1, 'GRIDIWCL', true);  // two callbacks, header first
      CheckAll(GRIDObj, { checked: true }, 1, 'GRIDIWCL');
      GRIDObj.onasynccheckclick = true;
      CToggle(GRIDObj, 3, 1, 'GRIDIWCL');
      const pd = { keyCode: 34 }, pu = { keyCode: 33 };
      tablekey(GRIDObj, pd, 'GRIDIWCL');  // on the last page: nothing
      GRIDObj.curpage = 0;
      tablekey(GRIDObj, pu, 'GRIDIWCL');  // on the first page: nothing
      tablekey(GRIDObj, pd, 'GRIDIWCL');
      DynaEdit(GRIDObj, { value: 'v|1' }, 2, 1);
      DynaEdit(GRIDObj, { value: 'v2' }, 2, 1);
    });
    const c = await calls();
    assert.deepEqual(c.map((x) => x.slice(0, 3)), [
      ['ajax', 'onLinkClick', 'GRID.DoAsyncLinkClick'],
      ['submit', 'GRID', 'ImgClick2:1'],
      ['ajax', 'onColumnHeaderClick', 'GRID.DoAsyncColumnHeaderClick'],
      ['ajax', 'onSortClick', 'GRID.DoAsyncSortClick'],
      ['submit', 'GRID', 'CheckClick-1:1'],
      ['ajax', 'onCheckClick', 'GRID.DoAsyncCheckClick'],
      ['submit', 'GRID', 'Goto1'],
    ]);
    assert.ok(c[0][3].endsWith('|cellr22|cellc1'), c[0][3]);
    assert.ok(c[2][3].endsWith('|chclick1'), c[2][3]);
    assert.ok(c[3][3].endsWith('|chclick1'), c[3][3]);
    // The image check box names its row within the page, as every other
    // check click does.
    assert.ok(c[5][3].endsWith('|cellr3|cellc1'), c[5][3]);
    // Markers never stay; the dynamic edit is one entry, encoded.
    assert.equal(await page.evaluate(() => FindElem('GRID').value), '1110|R0|0^0|x|||D2C1^v2');
    await page.evaluate(() => DynaEdit(GRIDObj, { value: 'a|b,c' }, 0, 1));
    assert.equal(await page.evaluate(() => FindElem('GRID').value), '1110|R0|0^0|x|||D2C1^v2|D0C1^a%7Cb%2Cc');
    // The server's reply drops the entries it applied, each once.
    await page.evaluate(() => GASetRowOffset(GRIDObj, '25', -1));
    assert.equal(await page.evaluate(() => GRIDObj.rowoffset), 25);
    await page.evaluate(() => GAClearEntries(GRIDObj, 'D2C1^v2|D9C9^gone'));
    assert.equal(await page.evaluate(() => FindElem('GRID').value), '1110|R0|0^0|x|||D0C1^a%7Cb%2Cc');
  });

  await t.test('a direct editor left as it opened runs the edit-done check and callback and stores nothing',
    async () => {
      await calls();
      const seen = await page.evaluate(() => {
        const kinds = [['text', '<input id="LG1C0">'], ['check', '<input type="checkbox" id="LG1C0">'],
          ['list', '<select id="LG1C0"><option>1</option><option>two</option></select>'],
          ['memo', '<textarea id="LG1C0"></textarea>'], ['typed', '<input id="LG1C0">']];
        const done = [];
        GRIDObj.clienteditdone = (obj, ctrl, c, r) => done.push(`${c},${r}=${GAEditorValue(ctrl)}`);
        GRIDObj.onasynceditdone = true;
        const before = FindElem('GRID').value, cell = document.getElementById('G1D1C0'), shown = cell.innerHTML;
        cell.textContent = 'two';
        const out = [];
        for (const [kind, html] of kinds) {
          document.getElementById('HEG1C0').innerHTML = html;
          editclick(GRIDObj, 0, 1, -1, 'GRIDIWCL');
          const ctl = document.getElementById('LG1C0');
          if (kind === 'typed') ctl.value = 'x|y';
          UpdDirEdit(GRIDObj, ctl, 0, 1, 'GRIDIWCL');
          out.push([kind, done.join(' '), cell.textContent,
            FindElem('GRID').value.substring(before.length)]);
          done.length = 0;
        }
        FindElem('GRID').value = before;
        cell.innerHTML = shown;
        GRIDObj.onasynceditdone = false;
        delete GRIDObj.clienteditdone;
        return out;
      });
      assert.deepEqual(seen, [
        ['text', '0,1=two', 'two', ''], ['check', '0,1=false', 'two', ''], ['list', '0,1=two', 'two', ''],
        ['memo', '0,1=two', 'two', ''], ['typed', '0,1=x|y', 'x|y', '|E1C0^x%7Cy'],
      ]);
      const sent = (await calls()).map(([kind, ev, name, state]) => [kind, ev, name, state.split('|').slice(-3).join('|')]);
      assert.deepEqual(sent, [
        ...['two', 'false', 'two', 'two'].map((v) => ['ajax', 'onEditDone', 'GRID.DoAsyncEditDone', `cellval${v}|cellr1|cellc0`]),
        ['ajax', 'onEditDone', 'GRID.DoAsyncEditDone', 'cellvalx%7Cy|cellr1|cellc0'],
      ]);
    });

  await t.test('colours of bands', async () => {
    const colours = await page.evaluate(() => {
      GRIDObj.selcol = -1; GRIDObj.selrow = -1;
      cellhilight(GRIDObj, 3, 1);
      const sel = document.getElementById('G1c1r3').style.backgroundColor;
      cellhilight(GRIDObj, 4, 1);
      cellunselect(GRIDObj, 4, 1);
      return [sel, document.getElementById('G1c1r3').style.backgroundColor,
              document.getElementById('G1c1r4').style.backgroundColor];
    });
    assert.deepEqual(colours, ['rgb(255, 0, 0)', 'rgb(0, 255, 0)', 'rgb(0, 0, 255)']);
    assert.deepEqual(page.qorErrors, []);
    assert.deepEqual(page.dialogs, []);
  });
});
