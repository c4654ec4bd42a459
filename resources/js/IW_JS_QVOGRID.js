// Browser half of the web grid, shared by every grid of a page. Each grid
// has a client object (N + "Obj", made by the grid's own page script) that
// is the first argument of every function here.
//
// The grid keeps its browser-side state in one hidden input (NAME N, id
// N + "_INPUT"): "|"-separated fields, see the server's posted-state reader.
// Values typed by the user are percent-encoded there ("%", "|", "^", "~",
// ",", ";", CR and LF), so they can neither shift a field nor be taken for an
// entry or a marker. A callback appends its marker group for the moment of
// the processAjaxEvent call only (the call takes a snapshot of the form).

var dm = document.getElementById ? 1 : 0;
var op = (navigator.userAgent.indexOf('Opera') >= 0 && dm) ? 1 : 0;
var ie = (document.all && !op) ? 1 : 0;
var ns = (dm && !ie && !op) ? 1 : 0;
var isIE = navigator.appName.indexOf('Microsoft') >= 0;
var shiftTab = false;
var wgw1 = null, wgw2 = null;
var sbw = -1;
var ffarrowkeydown = false;
var ffgridclick = false;
var valeditctrl = null;
var objMyEl = '';
var WGtempval = '';

// Keyboard use: an element of the grid marked data-gridkey (a picture of
// the pager, a picture button of a row) is reached with Tab and works with
// Enter and Space as with a click, without Space scrolling the page. The
// grid's focusable elements show a ring while the keyboard moves focus: a
// dark outline with a light one inside, seen on light and dark faces alike.
(function () {
  if (window.qvoGridKeysReady || typeof document.addEventListener !== 'function') return;
  window.qvoGridKeysReady = true;
  document.addEventListener('keydown', function (e) {
    var t = e.target;
    if (!t || !t.hasAttribute || !t.hasAttribute('data-gridkey')) return;
    if (e.key !== 'Enter' && e.key !== ' ' && e.key !== 'Spacebar') return;
    e.preventDefault();
    if (!e.repeat) t.click();
  });
  // Text fields and lists keep the browser's own mark, which a click
  // shows too.
  var g = '[id$="div0"] ';
  var css = '[data-gridkey]:focus-visible,' + g + 'a:focus-visible,' + g + 'button:focus-visible,' +
    g + 'input[type=button]:focus-visible,' + g + 'input[type=checkbox]:focus-visible,' +
    g + 'input[type=radio]:focus-visible,' + g + '[tabindex]:focus-visible' +
    '{outline:2px solid #0B3D91 !important;outline-offset:1px !important;box-shadow:0 0 0 1px #FFFFFF !important;}';
  var style = document.createElement('style');
  style.appendChild(document.createTextNode(css));
  (document.head || document.documentElement).appendChild(style);
})();

// ---- Small helpers -------------------------------------------------------

function GElem(id) { return document.getElementById(id); }

function GAEnc(s) {
  return String(s === undefined || s === null ? '' : s).replace(/[%|^~,;\r\n]/g, function (ch) {
    var h = ch.charCodeAt(0).toString(16).toUpperCase();
    return '%' + (h.length < 2 ? '0' + h : h);
  });
}

function GADec(s) {
  return String(s === undefined || s === null ? '' : s).replace(/%([0-9A-Fa-f]{2})/g, function (m, h) {
    return String.fromCharCode(parseInt(h, 16));
  });
}

function GAInput(obj) {
  return GElem(obj.id + '_INPUT') || (typeof FindElem === 'function' ? FindElem(obj.id) : null);
}

function GAItems(obj) {
  var e = GAInput(obj);
  return e ? String(e.value).split('|') : [];
}

function GASetItem(obj, i, v) {
  var e = GAInput(obj);
  if (!e) return;
  var a = String(e.value).split('|');
  while (a.length <= i) a.push('');
  a[i] = v;
  e.value = a.join('|');
}

// The edited value of column c (field c + 4), encoded.
function GASetValueField(obj, c, v) { GASetItem(obj, parseInt(c, 10) + 4, GAEnc(v)); }

function GAShow(el, show) { if (el) el.style.display = show ? '' : 'none'; }
function GAHidden(el) { return !el || el.style.display === 'none'; }

function GASubmit(obj, cmd) { return SubmitClick(obj.id, cmd, false); }

// Raises callback N + "." + handler with the markers, a list of
// [word, value] pairs; values that are typed text are encoded by the caller.
function GASendAsync(obj, iwclname, eventName, handler, markers) {
  var inp = GAInput(obj);
  var saved = inp ? inp.value : null;
  var group = '';
  for (var i = 0; i < markers.length; i++) group += '|' + markers[i][0] + markers[i][1];
  if (inp) inp.value = saved + group;
  try {
    processAjaxEvent(eventName, iwclname, obj.id + '.' + handler, true, null, true);
  } finally {
    if (inp) inp.value = saved;
  }
}

// Sent once the callbacks before it are answered, with the fields the page
// shows then: a value the first reply refused and put back is not sent (and
// refused) a second time.
function GASendAsyncAfterReplies(obj, iwclname, eventName, handler, markers) {
  if (typeof IWCallbackPending === 'function' && IWCallbackPending()) {
    setTimeout(function () { GASendAsyncAfterReplies(obj, iwclname, eventName, handler, markers); }, 10);
    return;
  }
  GASendAsync(obj, iwclname, eventName, handler, markers);
}

function GAText(el) {
  if (!el) return '';
  var t = el.textContent;
  if (t === undefined || t === null) t = el.innerText || '';
  return t === '\u00a0' ? '' : t;
}

function GASetText(el, txt) {
  if (!el) return;
  if ('textContent' in el) el.textContent = txt; else el.innerText = txt;
}

// The text a cell shows, its drawn line breaks (<br>) as line breaks: what
// an editor opens on.
function GACellText(el) {
  if (!el) return '';
  var out = '';
  var walk = function (n) {
    for (var k = n.firstChild; k; k = k.nextSibling) {
      if (k.nodeType === 3) out += k.data;
      else if (k.nodeName === 'BR') out += '\n';
      else if (k.nodeType === 1) walk(k);
    }
  };
  walk(el);
  return out === '\u00a0' ? '' : out;
}

// Typed text shown in a cell: as text, never as markup, its line breaks
// drawn.
function GASetLines(el, txt) {
  if (!el) return;
  var lines = String(txt).replace(/\r\n?/g, '\n').split('\n');
  el.textContent = '';
  for (var i = 0; i < lines.length; i++) {
    if (i) el.appendChild(document.createElement('br'));
    el.appendChild(document.createTextNode(lines[i]));
  }
}

// ---- Colours ---------------------------------------------------------------

function GATD(obj, r1, c1) { return GElem(obj.fids + 'c' + c1 + 'r' + r1); }

function GAPaint(el, bg, fg) {
  if (!el) return;
  if (bg !== undefined && bg !== null) {
    el.style.backgroundColor = bg;
    // No colour of its own: a colour the render gave the cell (the active
    // row's, the selection's) goes too.
    if (bg === '') el.removeAttribute('bgcolor');
  }
  if (fg !== undefined && fg !== null) {
    el.style.color = fg;
    var fonts = el.getElementsByTagName('FONT');
    for (var i = 0; i < fonts.length; i++) fonts[i].style.color = fg;
  }
}

function GABandColor(obj, r1, c1) {
  if (obj.bands) return (r1 % 2 === 1) ? obj.scol : obj.pcol;
  return obj.columncolors ? obj.columncolors[c1 - 1] : '';
}

function GARestoreCell(obj, r1, c1, useFontColor) {
  GAPaint(GATD(obj, r1, c1), GABandColor(obj, r1, c1),
          useFontColor ? obj.fontcolor : (obj.coltextcolors ? obj.coltextcolors[c1 - 1] : obj.fontcolor));
}

function GASelectCell(obj, r1, c1) { GAPaint(GATD(obj, r1, c1), obj.selectcolor, obj.selectfontcolor); }

function GAScrollCell(obj, r1, c1) {
  var d = GElem(obj.fids + 'D' + (r1 - 1) + 'C' + (c1 - 1)) || GATD(obj, r1, c1);
  if (d && d.scrollIntoView) d.scrollIntoView(false);
}

function cellhilight(obj, r, c) {
  if (!obj.showselect) return;
  if (obj.selcol !== -1 && obj.selrow !== -1) GARestoreCell(obj, obj.selrow, obj.selcol, false);
  GASelectCell(obj, r, c);
  obj.selcol = c;
  obj.selrow = r;
  GAScrollCell(obj, r, c);
}

function cellunselect(obj, r, c) {
  if (obj.showselect && obj.selcol !== -1 && obj.selrow !== -1) GARestoreCell(obj, obj.selrow, obj.selcol, false);
}

function GAColorRow(obj, r1, on, activeRule) {
  for (var c = 1; c <= obj.ccount; c++) {
    if (on && obj.showselect) {
      GASelectCell(obj, r1, c);
    } else {
      GARestoreCell(obj, r1, c, true);
      if (activeRule && obj.pageoffset === r1 - 1) {
        var td = GATD(obj, r1, c);
        if (!obj.bands && obj.activerowcolor) GAPaint(td, obj.activerowcolor, null);
        if (obj.activerowfontcolor) GAPaint(td, null, obj.activerowfontcolor);
      }
    }
  }
}

function RowAllClick(obj, chk, r, numc, c) {
  var on = chk && chk.checked;
  obj.cellstate[r - 1] = on ? '1' : '0';
  GAColorRow(obj, r, on, false);
}

function GARowClick(obj, row, checked) {
  obj.cellstate[row - 1] = checked ? '1' : '0';
  if (!checked) {
    for (var c = 0; c < obj.ccount; c++) {
      var h = GElem(obj.id + 'CHALL' + c);
      if (h) h.checked = false;
    }
  }
  GAColorRow(obj, row, checked, true);
}

function RowHover(obj, r, numc, active) {
  if (obj.clienthoverrow) obj.clienthoverrow(obj, r);
  var c;
  if (active) {
    for (c = 1; c <= obj.ccount; c++) GAPaint(GATD(obj, r, c), obj.hovercolor || null, obj.hoverfontcolor || null);
    return;
  }
  if (obj.cellstate[r - 1] === '1' && obj.showselect) {
    for (c = 1; c <= obj.ccount; c++) GASelectCell(obj, r, c);
    return;
  }
  for (c = 1; c <= obj.ccount; c++) {
    GARestoreCell(obj, r, c, false);
    if (obj.pageoffset === r - 1) {
      if (obj.activerowcolor) GAPaint(GATD(obj, r, c), obj.activerowcolor, null);
      if (obj.activerowfontcolor) GAPaint(GATD(obj, r, c), null, obj.activerowfontcolor);
    }
  }
}

function clientclick(obj, c, r) {
  obj.selcol = c;
  obj.selrow = r;
  if (obj.clientcellclick) obj.clientcellclick(obj, c, r);
}

function gridkeydown(obj, c, r) {
  obj.selcol = c;
  obj.selrow = r;
}

// Header and footer cells kept in their own tables (the footer always, the
// header of a scrolling grid) take the widths the body's columns really
// have, so that long content or different borders never shift them.
function GAFitCell(cell, right) {
  if (!cell || !cell.offsetWidth || right === null) return;
  var rect = cell.getBoundingClientRect();
  var width = rect.width + (right - rect.right);
  if (width < 0) return;
  cell.style.boxSizing = 'border-box';
  cell.style.width = cell.style.minWidth = cell.style.maxWidth = width + 'px';
  var inner = cell.firstElementChild;
  if (inner && inner.tagName === 'DIV' && inner.style.width && /px$/.test(inner.style.width)) inner.style.width = 'auto';
}

// obj: the client object, or the grid's name (a start-up statement runs
// before it is certain that the object exists).
function GAAlignHeads(obj) {
  if (typeof obj === 'string') obj = window[obj + 'Obj'];
  if (!obj || !obj.fids) return;
  var row = 0, j, c;
  for (j = 1; j <= obj.rcount && !row; j++) {
    var t = GATD(obj, j, 1);
    if (t && t.offsetParent) row = j;
  }
  if (!row) return;
  var rights = [];
  for (c = 1; c <= obj.ccount; c++) {
    var td = GATD(obj, row, c);
    rights.push(td && td.offsetWidth ? td.getBoundingClientRect().right : null);
  }
  // The tables size to their cells; left to right, each cell ends where
  // its body column ends.
  var foot = GElem(obj.fids + 'FT');
  if (foot) {
    foot.parentNode.parentNode.style.width = 'auto';
    for (c = 0; c < foot.cells.length && c < rights.length; c++) GAFitCell(foot.cells[c], rights[c]);
  }
  var div3 = GElem(obj.id + 'div3');
  var headTable = div3 ? div3.getElementsByTagName('TABLE')[0] : null;
  if (headTable) {
    headTable.style.width = 'auto';
    for (c = 1; c <= obj.ccount; c++) {
      var head = GElem(obj.fids + 'CH' + c);
      if (!head) continue;
      var span = parseInt(head.getAttribute('colspan') || '1', 10) || 1;
      GAFitCell(head, rights[Math.min(c + span - 1, rights.length) - 1]);
    }
  }
}

function DoScrollIntoView(obj) {
  if (!obj.scrollintoview) return;
  var td = GATD(obj, parseInt(obj.pageoffset, 10) + 1, 1);
  if (td && td.scrollIntoView) td.scrollIntoView(false);
}

// ---- Replies of the server -----------------------------------------------------

function GAHref(type, text) {
  if (type === 'URL') return text.indexOf('http://') >= 0 || text.indexOf('https://') >= 0 ? text : 'http://' + text;
  if (type === 'Email') return 'mailto:' + text;
  return null;
}

function GASetCell(obj, values) {
  var entries = String(values).split('~');
  for (var i = 0; i < entries.length; i++) {
    var e = entries[i];
    if (e === '') continue;
    var p1 = e.indexOf('|'), p2 = e.indexOf('|', p1 + 1);
    if (p1 < 0 || p2 < 0) continue;
    var c = parseInt(e.substring(0, p1), 10), r = parseInt(e.substring(p1 + 1, p2), 10);
    var text = GADec(e.substring(p2 + 1));
    var type = obj.coltype[c];
    var cv = GElem('CV' + obj.fids + 'R' + r + 'C' + c);
    if (cv) cv.innerHTML = text === '&nbsp;' ? '' : text;
    if (type === 'DataButton' || type === 'Button' || type === 'ImageCheckBox') continue;
    var d = GElem(obj.fids + 'D' + r + 'C' + c);
    var td = GATD(obj, r + 1, c + 1);
    switch (type) {
      case 'DynCombo':
        if (d && d.options) {
          for (var k = 0; k < d.options.length; k++) if (d.options[k].value === text) d.selectedIndex = k;
        }
        break;
      case 'DynEdit': case 'DynMemo':
        if (d) d.value = text;
        break;
      case 'Password':
        if (d) GASetText(d, new Array(text.length + 1).join('*'));
        break;
      case 'DynCheckBox':
        if (d) d.checked = (text === '-1' || text === '1');
        break;
      case 'CheckBox':
        var ck = GElem(obj.fids + 'CK' + c + 'R' + r);
        if (ck) ck.checked = text === '-1';
        break;
      case 'RadioButton':
        var rb = GElem(obj.fids + 'RADC' + c + 'R' + r);
        if (rb) rb.checked = text === '-1';
        break;
      case 'RowIndicator':
        if (td) td.innerHTML = text;
        break;
      case 'Image': case 'DataImage':
        if (text === '#cached#') break;
        if (td) td.innerHTML = text.toLowerCase().indexOf('<img') >= 0 ? text : '&nbsp;';
        break;
      case 'DataImageCheckBox':
        var src = GElem(obj.fids + (text.toLowerCase() === String(obj.colchecktrue[c]).toLowerCase() ? 'TD' : 'FD') +
                        r + 'C' + c);
        if (d && src) d.innerHTML = src.innerHTML;
        break;
      case 'DataCheckBox':
        if (d) d.checked = text.toLowerCase() === String(obj.colchecktrue[c]).toLowerCase();
        break;
      case 'Popup':
        var pd = GElem(obj.fids + 'pd' + (r + 1) + 'c' + (c + 1)), pdt = GElem(obj.fids + 'pdt' + (r + 1) + 'c' + (c + 1));
        if (pd) pd.innerHTML = text;
        if (pdt) pdt.innerHTML = text;
        if (d) d.innerHTML = text;
        break;
      case 'Progress':
        if (d) {
          d.innerHTML = '&nbsp;' + text + '%';
          var n = parseFloat(text);
          if (n) d.style.width = Math.max(0, Math.min(100, n)) + '%';
        }
        break;
      default:
        if (d) d.innerHTML = text;
        var href = GAHref(type, text);
        if (href !== null && d && d.tagName === 'A') d.href = href;
    }
  }
  GAAlignHeads(obj);
}

function GASetRows(obj, count) {
  var n = parseInt(count, 10);
  if (isNaN(n)) return;
  obj.rowsonpage = n;
  for (var j = 1; j <= obj.rcount; j++) GAShow(GElem(obj.fids + 'row' + j), j <= n);
  GAAlignHeads(obj);
}

function GASetRowOffset(obj, offset, checkrow, pageoffset) {
  obj.rowoffset = parseInt(offset, 10) || 0;
  obj.checkrow = checkrow;
  if (obj.rcount > 0) obj.curpage = Math.floor(obj.rowoffset / obj.rcount);
  if (pageoffset !== undefined) {
    var kept = obj.pageoffset;
    obj.pageoffset = pageoffset;
    DoScrollIntoView(obj);
    obj.pageoffset = kept;
  }
}

function GASetCellState(obj, states, single, c) {
  GASetItem(obj, 0, states);
  for (var j = 1; j <= obj.rcount; j++) {
    if (single) obj.cellstate[j - 1] = '0';
    var ch = states.charAt(j - 1);
    if (c !== undefined && c >= 0) {
      var ck = GElem(obj.fids + 'CK' + c + 'R' + (j - 1));
      if (ck) ck.checked = ch !== '0';
    }
    GARowClick(obj, j, ch === '1');
  }
}

// Values a direct editor wrote into the state are typed until the server
// has applied them (its reply clears their entries; a submit draws anew).
function GAStateTyped(f) {
  var obj = window[String(f.name || f.id).replace(/_INPUT$/, '') + 'Obj'];
  if (!obj || typeof obj !== 'object' || !obj.fids || GAInput(obj) !== f) return false;
  var a = String(f.value).split('|');
  for (var i = obj.ccount + 4; i < a.length; i++) if (/^E\d+C\d+\^/.test(a[i])) return true;
  return false;
}
if (typeof IWStateTyped !== 'undefined') IWStateTyped.push(GAStateTyped);

// The server has applied these edit entries; each goes from the state once,
// so an entry typed again meanwhile stays for the next request.
function GAClearEntries(obj, list) {
  var inp = GAInput(obj);
  if (!inp) return;
  var a = String(inp.value).split('|');
  var done = String(list).split('|');
  for (var k = 0; k < done.length; k++) {
    for (var i = obj.ccount + 4; i < a.length; i++) {
      if (a[i] === done[k]) { a.splice(i, 1); break; }
    }
  }
  inp.value = a.join('|');
}

function GASetCtrl(obj, html) {
  var t = GElem(obj.id + 'CTRLT'), b = GElem(obj.id + 'CTRLB');
  if (t) t.innerHTML = html;
  if (b) b.innerHTML = html;
}

function GARowChange(obj, r) {
  var prev = parseInt(obj.pageoffset, 10), c;
  if (obj.cellstate[prev] !== '1') {
    for (c = 1; c <= obj.ccount; c++) GARestoreCell(obj, prev + 1, c, false);
  }
  for (c = 1; c <= obj.ccount; c++) {
    var td = GATD(obj, r + 1, c);
    if (obj.activerowcolor) GAPaint(td, obj.activerowcolor, null);
    if (obj.activerowfontcolor) GAPaint(td, null, obj.activerowfontcolor);
  }
  obj.pageoffset = r;
}

function GASetEditRow(obj) { obj.editrow = -1; }

function GAHasEditor(obj, c) { return obj.coledit[c] && obj.coledit[c] !== 'None'; }

function GAIsDyn(type) { return /^Dyn/.test(String(type)); }

// The field that holds an editor's value: the editor itself, or the input
// inside a date picker's or spin editor's box.
function GAFieldIn(ed) {
  if (!ed || /^(INPUT|SELECT|TEXTAREA)$/.test(ed.tagName)) return ed;
  return ed.getElementsByTagName('input')[0] || ed;
}

// drawn: the values the server noted for the row's editors (an edit opened
// by a callback); else each editor opens on its cell's text.
function GAEdit(obj, r, iwclname, doajax, drawn) {
  var inp = GAInput(obj);
  obj.origval = inp ? inp.value : '';
  obj.editrow = r;
  // As the full render shows a row in edit: no row offers Edit meanwhile.
  for (var j = 0; j < obj.rcount; j++) GAShow(GElem(obj.fids + 'DBE' + j), false);
  for (var c = 0; c < obj.ccount; c++) {
    if (obj.coltype[c] === 'DataButton') {
      GAShow(GElem(obj.fids + 'DBP' + r), true);
      GAShow(GElem(obj.fids + 'DBC' + r), true);
    }
    if (!GAHasEditor(obj, c)) continue;
    var cv = GElem('CV' + obj.fids + 'R' + r + 'C' + c);
    var text = GAText(cv);
    var ed = GElem(obj.fids + 'AER' + r + 'C' + c);
    var field = ed ? GAFieldIn(ed) : null;
    var multi = obj.coledit[c] === 'Memo' || obj.coledit[c] === 'Popup';
    // A text editor's value as the server noted it; else a memo's line
    // breaks read from the cell's markup, a one-line editor's text without.
    var value = drawn && drawn[c] !== undefined ? String(drawn[c])
                : multi ? GACellText(cv) : text.replace(/[\r\n]/g, '');
    if (ed) {
      if (obj.coledit[c] === 'CheckBox') ed.checked = text.toLowerCase() === String(obj.colchecktrue[c]).toLowerCase();
      else if (obj.coledit[c] === 'Popup') ed.innerHTML = cv ? cv.innerHTML : '';
      else if (field.tagName === 'SELECT') GAPickOption(field, text);
      else field.value = value;
    }
    // The state takes what a check box or a list gives back (its ticked
    // state, its chosen option's value), as the server noted it drawn.
    var boxed = field && (field.type === 'checkbox' || field.tagName === 'SELECT');
    GASetValueField(obj, c, boxed ? GAEditorValue(field) : value);
    GAShow(GElem('HE' + obj.fids + 'R' + r + 'C' + c), true);
    GAShow(GElem(obj.fids + 'D' + r + 'C' + c), false);
  }
  if (doajax) GASendAsync(obj, iwclname, 'onEdit', 'DoAsyncEdit', [['editrow', r]]);
}

// The option a list shows for a cell text: the last whose value or text it
// is; none such, the list keeps the choice it was drawn with (the cell's own
// text as an option of its own).
function GAPickOption(sel, text) {
  var pick = -1;
  for (var k = 0; k < sel.options.length; k++)
    if (sel.options[k].value === text || sel.options[k].text === text) pick = k;
  if (pick < 0) {
    for (var d = 0; d < sel.options.length; d++) if (sel.options[d].defaultSelected) pick = d;
  }
  if (pick >= 0) sel.selectedIndex = pick;
}

function GAPost(value, obj, r) {
  if (obj.editrow !== -1 && obj.editrow !== undefined) r = obj.editrow;
  // The edit is over: a later cancel has no state to go back to.
  obj.origval = '';
  var items = String(value).split('|');
  for (var c = 0; c < obj.ccount; c++) {
    var type = obj.coltype[c];
    if (type === 'DataButton') GASetDB(obj, r);
    if (!GAHasEditor(obj, c) || GAIsDyn(type)) continue;
    var raw = items[c + 4] === undefined ? '' : items[c + 4];
    var v = raw === '&nbsp;' ? '' : GADec(raw);
    var d = GElem(obj.fids + 'D' + r + 'C' + c);
    var cv = GElem('CV' + obj.fids + 'R' + r + 'C' + c);
    GAShow(d, true);
    // Typed text: shown as text, never as markup.
    GASetText(cv, v);
    var checked = v.toLowerCase() === 'true';
    if (type === 'DataImageCheckBox') {
      var src = GElem(obj.fids + (checked ? 'TD' : 'FD') + r + 'C' + c);
      if (d && src) d.innerHTML = src.innerHTML;
    } else if (type === 'DataCheckBox') {
      if (d) d.checked = checked;
    } else if (obj.coledit[c] === 'CheckBox' || obj.coledit[c] === 'RadioButton') {
      var shown = checked ? obj.colchecktrue[c] : obj.colcheckfalse[c];
      GASetText(d, shown);
      GASetText(cv, shown);
    } else if (type === 'Popup') {
      GASetText(GElem(obj.fids + 'pd' + (r + 1) + 'c' + (c + 1)), v);
      GASetText(GElem(obj.fids + 'pdt' + (r + 1) + 'c' + (c + 1)), v);
      GASetText(d, v);
    } else if (type === 'Progress') {
      if (d) {
        GASetText(d, '\u00a0' + v + '%');
        d.style.width = Math.round(Math.max(0, Math.min(100, parseFloat(v) || 0)) / 100 * 128) + 'px';
      }
    } else {
      GASetText(d, v);
      var href = GAHref(type, v);
      if (href !== null && d && d.tagName === 'A') d.href = href;
    }
    GAShow(GElem('HE' + obj.fids + 'R' + r + 'C' + c), false);
  }
}

function GACancel(obj, r) {
  var inp = GAInput(obj);
  // Only an edit in progress has a saved state to go back to.
  if (inp && obj.origval !== '' && obj.origval !== 0 && obj.origval !== undefined) inp.value = obj.origval;
  obj.origval = '';
  for (var c = 0; c < obj.ccount; c++) {
    if (!GAHasEditor(obj, c)) continue;
    GAShow(GElem(obj.fids + 'D' + r + 'C' + c), true);
    var he = GElem('HE' + obj.fids + 'R' + r + 'C' + c);
    GAShow(he, false);
    // The row's refused values are gone with its edit, and so are their notes.
    var marked = he ? he.querySelectorAll('[aria-invalid="true"]') : [];
    for (var k = 0; k < marked.length; k++) GAMark(obj, marked[k], '', '');
  }
  GASetDB(obj, r);
}

// The server ended the row's edit (its record or row went from under it):
// as GACancel, and the editors of a page drawn in edit give way to the
// cells' texts, as the page drawn anew would show them.
function GAEndEdit(obj, r) {
  GACancel(obj, r);
  obj.editrow = -1;
  obj.dstate = undefined;
  for (var c = 0; c < obj.ccount; c++) {
    var d = GElem(obj.fids + 'D' + r + 'C' + c);
    var cv = GElem('CV' + obj.fids + 'R' + r + 'C' + c);
    if (!d || !cv || GElem('HE' + obj.fids + 'R' + r + 'C' + c)) continue;
    var shown = document.createElement('DIV');
    shown.style.width = '100%';
    shown.id = d.id;
    shown.innerHTML = cv.innerHTML;
    d.parentNode.replaceChild(shown, d);
    cv.parentNode.removeChild(cv);
  }
}

function GASetDB(obj, r) {
  for (var j = 0; j < obj.rcount; j++) GAShow(GElem(obj.fids + 'DBE' + j), true);
  GAShow(GElem(obj.fids + 'DBP' + r), false);
  GAShow(GElem(obj.fids + 'DBC' + r), false);
}

function GAPostValidate(obj, msg) { if (msg) alert(msg); }

function GAValidate(obj, c, r, value, msg) {
  if (valeditctrl) {
    if (obj.coledit[c] === 'CheckBox') valeditctrl.checked = String(value).toLowerCase() === String(obj.colchecktrue[c]).toLowerCase();
    else if (obj.coledit[c] === 'Popup') {
      var aer = GElem(obj.fids + 'AER' + r + 'C' + c);
      if (aer) GASetText(aer, value);
      var ta = GElem(obj.fids + 'TA' + r + 'c' + c);
      if (ta) ta.value = value;
    } else valeditctrl.value = value;
    valeditctrl = null;
  }
  if (msg) alert(msg);
  GASetValueField(obj, c, value);
}

// ---- Commands and callbacks -------------------------------------------------------

function GAColClick(obj, c, iwclname, ajax) {
  if (!ajax) return GASubmit(obj, 'ColClick' + c);
  var ind = GElem(obj.id + 'SIND' + c);
  var chk = GElem(obj.id + 'SINDCHECK' + c);
  if (chk) {
    var asc = GAText(chk) !== 'ASC';
    GASetText(chk, asc ? 'ASC' : 'DESC');
    if (ind) ind.innerHTML = asc ? '&#9660;' : '&#9650;';
  } else if (ind) {
    var a = GElem(obj.id + 'SINDASC'), d = GElem(obj.id + 'SINDDESC');
    if (a && d) ind.innerHTML = (ind.innerHTML === a.innerHTML) ? d.innerHTML : a.innerHTML;
  }
  for (var k = 0; k < obj.ccount; k++) GAShow(GElem(obj.id + 'SIND' + k), k === c);
  GASendAsync(obj, iwclname, 'onColumnHeaderClick', 'DoAsyncColumnHeaderClick', [['chclick', c]]);
  GASendAsyncAfterReplies(obj, iwclname, 'onSortClick', 'DoAsyncSortClick', [['chclick', c]]);
  return false;
}

function GASGoto(obj, p, iwclname, ajax) {
  if (ajax) {
    GASendAsync(obj, iwclname, 'onGotoPage', 'DoAsyncGotoPage', [['gotop', p]]);
    return false;
  }
  return GASubmit(obj, 'Goto' + p);
}

function SelectPage(obj, ctrl, iwclname, ajax) { return GASGoto(obj, parseInt(ctrl.value, 10) - 1, iwclname, ajax); }

function RowCountChange(obj, ctrl) { return GASubmit(obj, 'RowCount' + ctrl.value); }

function FilterChange(obj, ctrl, c) { return GASubmit(obj, 'Filter' + c + ':' + ctrl.value); }

function GAFindInPage(obj, text) {
  var needle = String(text).toLowerCase(), found = false;
  for (var i = 0; i < obj.ccount; i++) {
    for (var j = 0; j < obj.rowsonpage; j++) {
      var d = GElem(obj.fids + 'D' + j + 'C' + i);
      if (!d || d.innerHTML.toLowerCase().indexOf(needle) < 0) continue;
      found = true;
      cellhilight(obj, j + 1, i + 1);
      if (!confirm('Text found. Continue search ?')) return;
    }
  }
  if (!found) alert('No matching text found');
}

function find(obj, submit, ajax, iwclname) {
  var text = prompt('Search for text', '');
  if (text === null || text === undefined) return false;
  if (ajax) GASendAsync(obj, iwclname, 'onFind', 'DoAsyncFind', [['find', GAEnc(text)]]);
  else if (submit) GASubmit(obj, 'Find:' + text);
  else GAFindInPage(obj, text);
  return false;
}

function RowMove(obj, c, r, iwclname) {
  if (obj.onasyncactiverowmove) GASendAsync(obj, iwclname, 'onGotoRow', 'DoAsyncGotoRow', [['gotor', r]]);
  else GASubmit(obj, 'Move' + r + ':' + c);
  return false;
}

function cellclick(obj, r, c, iwclname) {
  if (obj.autoedit && obj.selrow === r && obj.selcol === c) return GASubmit(obj, 'EditClick' + r + ':' + c);
  if (c === -1) { alert('Invalid row -1 clicked'); return false; }
  if (obj.showselect) {
    if (obj.selcol !== -1 && obj.selrow !== -1) GARestoreCell(obj, obj.selrow, obj.selcol, false);
    GASelectCell(obj, r, c);
  }
  obj.selcol = c;
  obj.selrow = r;
  if (obj.scrollintoview) GAScrollCell(obj, r, c);
  var submitted = false;
  if (obj.onasynccellclick) {
    GASendAsync(obj, iwclname, 'onCellClick', 'DoAsyncCellClick', [['cellr', r - 1], ['cellc', c - 1]]);
  } else if (obj.oncellclick) {
    submitted = true;
    GASubmit(obj, 'CellClick' + r + ':' + c);
  }
  if (obj.onvalueclick && !submitted) GASubmit(obj, 'ValClick' + r + ':' + c + ':' + GetCellValue(obj, c - 1, r - 1));
  return false;
}

function cellrowclick(obj, r, c, numc) {
  if (obj.autoedit && obj.selrow === r) return GASubmit(obj, 'EditClick' + r + ':' + c);
  if (c === -1) { alert('Invalid row -1 clicked'); return false; }
  if (obj.selrow !== -1 && obj.selrow !== r) {
    for (var k = 1; k <= obj.ccount; k++) GARestoreCell(obj, obj.selrow, k, true);
  }
  if (obj.showselect) for (var k2 = 1; k2 <= obj.ccount; k2++) GASelectCell(obj, r, k2);
  obj.selcol = c;
  obj.selrow = r;
  if (obj.oncellclick) GASubmit(obj, 'CellClick' + r + ':' + c);
  return false;
}

function RowClick(obj, chk, r, numc, c, subm, iwclname) {
  GARowClick(obj, r, chk.checked);
  GASetItem(obj, 0, obj.cellstate.join(''));
  if (obj.onasyncrowselect)
    GASendAsync(obj, iwclname, 'onRowSelect', 'DoAsyncRowSelect', [['rselr', r - 1], ['rselc', chk.checked ? 'true' : 'false']]);
  if (obj.onasynccheckclick)
    GASendAsync(obj, iwclname, 'onCheckClick', 'DoAsyncCheckClick', [['cellr', r - 1], ['cellc', c - 1]]);
  else if (obj.oncheckclick && subm) GASubmit(obj, 'CheckClick' + (r - 1) + ':' + (c - 1));
}

function RadioClick(obj, chk, r, numc, c) { GASetItem(obj, 1, 'R' + r); }

function RowCheck(obj, r, iwclname, v, single) {
  if (obj.checkrow !== -1 && obj.checkrow !== undefined && v === 1 && obj.checkrow !== r)
    RowCheck(obj, obj.checkrow, iwclname, 0, true);
  var on = single ? false : obj.cellstate[r - 1] !== '1';
  if (v === 1) obj.checkrow = on ? r : -1;
  obj.cellstate[r - 1] = on ? '1' : '0';
  GAColorRow(obj, r, on, false);
  GASetItem(obj, 0, obj.cellstate.join(''));
  RadioClick(obj, null, r);
  if (obj.onasyncrowselect && !single)
    GASendAsync(obj, iwclname, 'onRowSelect', 'DoAsyncRowSelect', [['rselr', r - 1], ['rselc', on ? 'true' : 'false']]);
}

function CheckAll(obj, ctrl, c, iwclname) {
  for (var j = 0; j < obj.rowsonpage; j++) {
    var el = obj.coltype[c] === 'DataCheckBox' ? GElem(obj.fids + 'D' + j + 'C' + c) : GElem(obj.fids + 'CK' + c + 'R' + j);
    if (el) el.checked = ctrl.checked;
    RowAllClick(obj, ctrl, j + 1);
  }
  GASetItem(obj, 0, obj.cellstate.join(''));
  if (obj.onasynccheckclick) GASendAsync(obj, iwclname, 'onCheckClick', 'DoAsyncCheckClick', [['cellr', -1], ['cellc', c]]);
  else if (obj.oncheckclick) GASubmit(obj, 'CheckClick-1:' + c);
}

function CToggle(obj, r, c, iwclname) {
  if (obj.clientcheckclick && obj.clientcheckclick(obj, c, r) === false) return;
  var t = GElem(obj.fids + 'CKT' + r), f = GElem(obj.fids + 'CKF' + r);
  var on = !GAHidden(t);
  GAShow(t, !on);
  GAShow(f, on);
  obj.cellstate[r] = on ? '1' : '0';
  GAColorRow(obj, r + 1, on, false);
  GASetItem(obj, 0, obj.cellstate.join(''));
  // The row within the page, as every other check click sends it.
  if (obj.onasynccheckclick) GASendAsync(obj, iwclname, 'onCheckClick', 'DoAsyncCheckClick', [['cellr', r], ['cellc', c]]);
  else if (obj.oncheckclick) GASubmit(obj, 'CheckClick' + r + ':' + c);
}

// The node toggles tell assistive technology whether their rows are open.
function GANodeMarks(obj) {
  for (var j = 0; j <= obj.rowsonpage; j++) {
    var noc = GElem(obj.fids + 'NOC' + j);
    if (noc && noc.parentNode && noc.parentNode.hasAttribute('aria-expanded'))
      noc.parentNode.setAttribute('aria-expanded', String(!GAHidden(noc)));
  }
}

function Toggle(obj, r) {
  if (obj.clientnodeclick) obj.clientnodeclick(obj, r);
  var det = GElem(obj.fids + 'DET' + r);
  if (!det) return;
  var one = obj.detailrowshow === 'dsOneOpen' || obj.detailrowshow === 'dsServerOneOpen';
  var server = obj.detailrowshow === 'dsServerOpen' || obj.detailrowshow === 'dsServerOneOpen';
  if (one) {
    for (var j = 1; j <= obj.rowsonpage; j++) {
      if (j === r) continue;
      var other = GElem(obj.fids + 'DET' + j);
      if (!other || GAHidden(other)) continue;
      obj.detailstate[j - 1] = '0';
      GAShow(other, false);
      GAShow(GElem(obj.fids + 'NOC' + j), false);
      GAShow(GElem(obj.fids + 'NOE' + j), true);
    }
  }
  var show = GAHidden(det);
  GAShow(det, show);
  obj.detailstate[r - 1] = show ? '1' : '0';
  GAShow(GElem(obj.fids + 'NOC' + r), show);
  GAShow(GElem(obj.fids + 'NOE' + r), !show);
  GASetItem(obj, 3, obj.detailstate.join(''));
  GAAlignHeads(obj);
  GANodeMarks(obj);
  if (show && (obj.onnodeopen || server)) GASubmit(obj, 'NodeOpen' + r);
  else if (!show && (obj.onnodeclose || server)) GASubmit(obj, 'NodeClose' + r);
}

function DetailOpen(obj, r) {
  var det = GElem(obj.fids + 'DET' + r);
  return !!det && det.style.display !== '';
}

function ToggleAll(obj) {
  var open = GAHidden(GElem(obj.fids + 'NOE0'));
  for (var j = 1; j <= obj.rowsonpage; j++) {
    GAShow(GElem(obj.fids + 'DET' + j), !open);
    GAShow(GElem(obj.fids + 'NOC' + j), !open);
    GAShow(GElem(obj.fids + 'NOE' + j), open);
    obj.detailstate[j - 1] = open ? '0' : '1';
  }
  var noe = GElem(obj.fids + 'NOE0'), noc = GElem(obj.fids + 'NOC0');
  var noeHidden = GAHidden(noe);
  GAShow(noe, GAHidden(noc) ? false : true);
  GAShow(noc, noeHidden ? false : true);
  GASetItem(obj, 3, obj.detailstate.join(''));
  GAAlignHeads(obj);
  GANodeMarks(obj);
}

function LnkClick(obj, c, r, iwclname) {
  r = r + parseInt(obj.rowoffset, 10);
  if (obj.onasynclinkclick) GASendAsync(obj, iwclname, 'onLinkClick', 'DoAsyncLinkClick', [['cellr', r], ['cellc', c]]);
  else if (obj.onlinkclick) GASubmit(obj, 'LnkClick' + r + ':' + c);
  return false;
}

function BtnClick(obj, c, r, s, iwclname) {
  r = r + parseInt(obj.rowoffset, 10);
  if (obj.clientbuttonclick && obj.clientbuttonclick(obj, c, r, s) === false) return false;
  if (s && !confirm(s)) return false;
  if (obj.onasyncbuttonclick) GASendAsync(obj, iwclname, 'onButtonClick', 'DoAsyncButtonClick', [['cellr', r], ['cellc', c]]);
  else if (obj.onbuttonclick) GASubmit(obj, 'BtnClick' + r + ':' + c);
  return false;
}

function ImgClick(obj, c, r, s, iwclname) {
  if (obj.clientimageclick && obj.clientimageclick(obj, c, r, s) === false) return false;
  if (s && !confirm(s)) return false;
  if (obj.onasyncimageclick) GASendAsync(obj, iwclname, 'onImageClick', 'DoAsyncImageClick', [['cellr', r], ['cellc', c]]);
  else if (obj.onimageclick) GASubmit(obj, 'ImgClick' + r + ':' + c);
  return false;
}

function IsComboBoxPrompt(obj, c, index) {
  var pi = parseInt(obj.combopromptindex[c], 10);
  if (pi >= 0 && pi === index) return true;
  var list = obj.combopromptindexlist ? String(obj.combopromptindexlist[c] || '') : '';
  if (list === '') return false;
  if (list.indexOf(',') < 0) {
    var n = parseInt(list, 10);
    return n >= 0 && n === index;
  }
  var parts = list.split(',');
  for (var i = 0; i < parts.length; i++) if (parseInt(parts[i], 10) === index) return true;
  return false;
}

function UpdCombo(obj, ctrl, c, r, iwclname) {
  if (obj.clientcombochange) obj.clientcombochange(obj, ctrl, c, r);
  var idx = ctrl.selectedIndex;
  if (IsComboBoxPrompt(obj, c, idx)) {
    var value = prompt(obj.combopromptvalue[c], '');
    if (value === null || value === undefined) return;
    GASetValueField(obj, c, parseInt(obj.combopromptsave[c], 10) === -1 ? value : ctrl.value);
    if (obj.onasynccomboprompt)
      GASendAsync(obj, iwclname, 'onComboPromptSetValue', 'DoAsyncComboPromptSetValue',
                  [['ccellval', GAEnc(value)], ['ccellr', r], ['ccellc', c], ['cindex', idx]]);
    else if (obj.oncomboprompt) GASubmit(obj, 'ComboPromptSetValue' + r + ':' + c + ':' + idx + ':' + value);
    return;
  }
  if (obj.onasynccombochange)
    GASendAsync(obj, iwclname, 'onComboChange', 'DoAsyncComboChange', [['cellval', GAEnc(ctrl.value)], ['cellr', r], ['cellc', c]]);
  else if (obj.oncombochange) GASubmit(obj, 'ComboChange' + r + ':' + c + ':' + ctrl.value);
}

function AsyncUpdate(obj) {
  if (typeof containsName === 'function' && containsName(obj.id)) return;
  window.ChangedControls = (window.ChangedControls || '') + obj.id + ',';
}

function StartEdit(obj, ctrl, c, r, iwclname) {
  if (obj.onasynceditstart)
    GASendAsync(obj, iwclname, 'onEditStart', 'DoAsyncEditStart', [['cellval', GAEnc(ctrl.value)], ['cellr', r], ['cellc', c]]);
  if (iwclname) AsyncUpdate(obj);
}

function GAEditorValue(ctrl) {
  if (!ctrl) return '';
  if (ctrl.type === 'checkbox') return ctrl.checked ? 'true' : 'false';
  return ctrl.value === undefined ? GAText(ctrl) : ctrl.value;
}

function WGUpdEdit(obj, ctrl, c, r, iwclname) {
  valeditctrl = ctrl;
  var value = GAEditorValue(ctrl);
  GAEditDone(obj, ctrl, c, r, value);
  GALeaveCheck(obj, c, r, value, ctrl);
  if (obj.onasynceditdone)
    GASendAsync(obj, iwclname, 'onEditDone', 'DoAsyncEditDone', [['cellval', GAEnc(value)], ['cellr', r], ['cellc', c]]);
  if (iwclname) AsyncUpdate(obj);
  if (!(obj.coledit[c] === 'Combo' && IsComboBoxPrompt(obj, c, -1))) GASetValueField(obj, c, value);
}

function UpdCheck(obj, ctrl, c, r) { GASetItem(obj, parseInt(c, 10) + 4, ctrl.checked ? 'true' : 'false'); }

function GASetEntry(obj, head, value) {
  var inp = GAInput(obj);
  if (!inp) return;
  var a = String(inp.value).split('|');
  while (a.length < obj.ccount + 4) a.push('');
  var item = head + '^' + value;
  for (var i = obj.ccount + 4; i < a.length; i++) {
    if (a[i].split('^')[0] === head) {
      a[i] = item;
      inp.value = a.join('|');
      return;
    }
  }
  a.push(item);
  inp.value = a.join('|');
}

function DynaEdit(obj, ctrl, r, c) { GASetEntry(obj, 'D' + r + 'C' + c, GAEnc(ctrl.value)); }

function DynaCheck(obj, ctrl, r, c) { GASetEntry(obj, 'D' + r + 'C' + c, ctrl.checked ? '1' : '0'); }

function SyncScroll(obj, ctrl) {
  GASetItem(obj, 2, ctrl.scrollTop + '^' + ctrl.scrollLeft);
  var d2 = GElem(obj.id + 'div2'), d3 = GElem(obj.id + 'div3'), d4 = GElem(obj.id + 'div4');
  if (d2) d2.scrollTop = ctrl.scrollTop;
  if (d3) d3.scrollLeft = ctrl.scrollLeft;
  if (d4) d4.scrollLeft = ctrl.scrollLeft;
}

// ---- Direct editing -------------------------------------------------------------

// The element that takes the grid's keys: the hidden focus input, or the
// body cell (made focusable) when the page has no such input.
function GAKeyTarget(obj) {
  var el = isIE ? GElem(obj.fids + 'mg') : (GElem(obj.id + 'hi') || GElem(obj.fids + 'mg'));
  if (el && el.tagName === 'TD' && !el.hasAttribute('tabindex')) el.setAttribute('tabindex', '-1');
  return el;
}

function GAFocusGrid(obj) {
  var x = window.pageXOffset, y = window.pageYOffset;
  var el = GAKeyTarget(obj);
  if (el && el.focus) {
    try { el.focus({ preventScroll: true }); } catch (e) { el.focus(); }
  }
  window.scrollTo(x, y);
}

function editclick(obj, c, r, ch, iwclname) {
  ffgridclick = true;
  if (shiftTab) { shiftTab = false; return false; }
  cellunselect(obj, r + 1, c + 1);
  if (obj.clientcellclick) obj.clientcellclick(obj, c, r);
  if (obj.seledit) return false;
  if (c === -1) { alert('Invalid row - 1 clicked'); return false; }
  obj.editcol = c;
  obj.editrow = r;
  obj.selcol = c + 1;
  obj.selrow = r + 1;
  var cell = GElem(obj.fids + 'D' + r + 'C' + c);
  var tmpl = GElem('HE' + obj.fids + 'C' + c);
  obj.origval = GACellText(cell);
  if (!cell || !tmpl) return false;
  obj.orightml = cell.innerHTML;
  obj.seledit = cell.id;
  if (obj.coltype[c] === 'Scroll' || obj.coltype[c] === 'NoWrap') cell.style.overflow = 'visible';
  cell.innerHTML = tmpl.innerHTML;
  var ctl = null;
  var found = cell.getElementsByTagName('*');
  for (var i = 0; i < found.length; i++) if (found[i].id === 'L' + obj.fids + 'C' + c) { ctl = found[i]; break; }
  if (!ctl) { obj.seledit = ''; return false; }
  var text = obj.origval;
  if (ctl.tagName === 'SELECT') {
    // A cell holding none of the choices opens with none chosen, not the
    // first one.
    var pick = -1;
    for (var k = 0; k < ctl.options.length; k++) if (ctl.options[k].text === text) pick = k;
    ctl.selectedIndex = pick;
  } else if (ctl.type === 'checkbox') {
    ctl.checked = text.toLowerCase() === String(obj.colchecktrue[c]).toLowerCase();
  } else {
    ctl.value = (ch !== -1) ? '' : text;
  }
  // Drawn with the cell's value: only what differs from it counts as typed.
  if (ctl.tagName === 'SELECT') {
    for (var d = 0; d < ctl.options.length; d++) ctl.options[d].defaultSelected = d === pick;
  } else if (ctl.type === 'checkbox') ctl.defaultChecked = ctl.checked;
  else if ('defaultValue' in ctl) ctl.defaultValue = text;
  obj.origedit = GAEditorValue(ctl);
  obj.origentry = GADirEntryOf(obj, r, c);
  ctl.focus();
  if (obj.onasyncedit && iwclname) GASendAsync(obj, iwclname, 'onEdit', 'DoAsyncEdit', [['editrow', r]]);
  return false;
}

function UpdDirEdit(obj, ctrl, c, r, iwclname, evt) {
  // The commit runs once: the blur of an editor that a key already
  // committed does nothing.
  if (!obj.seledit) return;
  c = obj.editcol;
  r = obj.editrow;
  var value = GAEditorValue(ctrl);
  // An editor left as it opened stores nothing: the cell keeps its value
  // (clicking or tabbing through stores nothing). The page's edit-done
  // check and callback hear of it all the same.
  var unchanged = value === obj.origedit;
  GAEditDone(obj, ctrl, c, r, value);
  if (!obj.seledit) return;
  if (obj.onasynceditdone)
    GASendAsync(obj, iwclname, 'onEditDone', 'DoAsyncEditDone', [['cellval', GAEnc(value)], ['cellr', r], ['cellc', c]]);
  GADirEntry(obj, r, c, value);
  var cell = GElem(obj.seledit);
  obj.seledit = '';
  if (cell) {
    if (unchanged) cell.innerHTML = obj.orightml || '';
    else GASetLines(cell, value);
    if (obj.coltype[c] === 'Scroll') cell.style.overflow = 'auto';
    else if (obj.coltype[c] === 'NoWrap') cell.style.overflow = 'hidden';
    if (!unchanged) GALeaveCheck(obj, c, r, value, cell);
  }
  if (!obj.gakeepfocus) GAFocusGrid(obj);
  if (evt && evt.stopPropagation) evt.stopPropagation();
}

// The cell's entry in the state (its value as an earlier edit left it),
// else null.
function GADirEntryOf(obj, r, c) {
  var head = 'E' + r + 'C' + c, a = GAItems(obj);
  for (var i = obj.ccount + 4; i < a.length; i++)
    if (a[i].split('^')[0] === head) return a[i];
  return null;
}

// The direct editor's value in the state: an entry while it differs from
// what the editor opened on; taken back, the entry is as the editor found
// it (an earlier edit's, or none).
function GADirEntry(obj, r, c, value) {
  var head = 'E' + r + 'C' + c;
  if (value !== obj.origedit) {
    GASetEntry(obj, head, GAEnc(value));
    return;
  }
  var now = GADirEntryOf(obj, r, c);
  if (now === obj.origentry) return;
  if (now !== null) GAClearEntries(obj, now);
  if (obj.origentry) GASetEntry(obj, head, obj.origentry.substring(head.length + 1));
}

// A drop-down direct editor changed: a click on a choice commits it, an
// arrow key only moves through the choices (Enter, Tab or leaving commit).
function DirComboChange(obj, ctrl, c, r, iwclname) {
  if (ctrl.gakeyed) return;
  UpdDirEdit(obj, ctrl, c, r, iwclname);
  UpdCombo(obj, ctrl, c, r, iwclname);
}

function GADirMove(obj, ctrl, iwclname, dr, dc) {
  var r = obj.editrow, c = obj.editcol;
  UpdDirEdit(obj, ctrl, c, r, iwclname);
  var nr = r + dr, nc = c + dc;
  var lastRow = Math.min(obj.rcount, obj.rowsonpage) - 1;
  if (nr < 0 || nr > lastRow) nr = r;
  if (nc < 0) nc = 0;
  if (nc > obj.ccount - 1) nc = obj.ccount - 1;
  cellclick(obj, nr + 1, nc + 1, iwclname);
  GAFocusGrid(obj);
}

function DirEditU(obj, ctrl, iwclname) { GADirMove(obj, ctrl, iwclname, -1, 0); }
function DirEditD(obj, ctrl, iwclname) { GADirMove(obj, ctrl, iwclname, 1, 0); }
function DirEditL(obj, ctrl, iwclname) { GADirMove(obj, ctrl, iwclname, 0, -1); }
function DirEditR(obj, ctrl, iwclname) { GADirMove(obj, ctrl, iwclname, 0, 1); }

function CancelDirEdit(obj, ctrl, c, r, evt) {
  if (obj.seledit) {
    var cell = GElem(obj.seledit);
    obj.seledit = '';
    if (cell) {
      cell.innerHTML = obj.orightml || '';
      if (obj.coltype[obj.editcol] === 'Scroll') cell.style.overflow = 'auto';
      else if (obj.coltype[obj.editcol] === 'NoWrap') cell.style.overflow = 'hidden';
    }
    GAFocusGrid(obj);
  }
  if (evt && evt.stopPropagation) evt.stopPropagation();
}

function GAKey(event) { return event ? (event.keyCode || event.which || 0) : 0; }

function DirKeyDown(obj, event, ctrl, c, r, iwclname) {
  var key = GAKey(event);
  // The grid's own key handler sees the same Up or Down next and must not
  // move a second time; any other key leaves its next arrow alone.
  if (!isIE && (key === 38 || key === 40)) ffarrowkeydown = true;
  if (key === 38) { DirEditU(obj, ctrl, iwclname); return false; }
  if (key === 40) { DirEditD(obj, ctrl, iwclname); return false; }
  if (key === 13) {
    if (obj.advanceonreturn) DirEditR(obj, ctrl, iwclname);
    else UpdDirEdit(obj, ctrl, c, r, iwclname);
    return false;
  }
  if (key === 27) { CancelDirEdit(obj, ctrl, c, r, event); return false; }
  if (key === 9 && event.shiftKey) {
    shiftTab = true;
    if (isIE && document.body) document.body.focus();
  }
  return true;
}

// True when the click landed on something that takes typing or choices
// itself: an editor of the grid, a list, a button or a link.
function GAOwnsFocus(target) {
  for (var el = target; el && el.nodeType === 1; el = el.parentNode) {
    var tag = el.tagName;
    if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA' || tag === 'BUTTON' || tag === 'A' ||
        tag === 'LABEL' || el.isContentEditable) return true;
    if (tag === 'TD' && /mg$/.test(el.id)) return false;
  }
  return false;
}

function gridClick(obj, event) {
  var evt = event || window.event;
  var target = evt && (evt.target || evt.srcElement);
  // A row's stop clicked by Enter or Space keeps the focus.
  var keyed = evt && evt.detail === 0 && target && target.hasAttribute && target.hasAttribute('data-gridkey');
  if (evt && (keyed || GAOwnsFocus(target))) { ffgridclick = false; return; }
  if (!isIE && !ffgridclick) {
    var hi = GAKeyTarget(obj);
    if (hi && !obj.seledit) { try { hi.focus({ preventScroll: true }); } catch (e) { hi.focus(); } }
  }
  ffgridclick = false;
}

function tablekey(obj, event, iwclname) {
  if (obj.seledit) return true;
  var key = GAKey(event);
  if (obj.clientgridkeydown) obj.clientgridkeydown(obj, obj.selcol, obj.selrow, event);
  if (key === 33 && obj.curpage > 0) { GASubmit(obj, 'Goto' + (obj.curpage - 1)); return false; }
  if (key === 34 && obj.curpage < obj.maxpages - 1) { GASubmit(obj, 'Goto' + (obj.curpage + 1)); return false; }
  if (obj.mouseselect !== 'msEdit') return true;
  if (key === 9 && event.shiftKey) { shiftTab = true; return true; }
  var rows = Math.min(obj.rcount, obj.rowsonpage);
  if (key === 40 || key === 38) {
    if (ffarrowkeydown) { ffarrowkeydown = false; return false; }
    if (key === 40 && obj.selrow >= 1 && obj.selrow < rows) cellclick(obj, obj.selrow + 1, obj.selcol, iwclname);
    if (key === 38 && obj.selrow > 1) cellclick(obj, obj.selrow - 1, obj.selcol, iwclname);
    return false;
  }
  if (key === 37) { if (obj.selcol > 1) cellclick(obj, obj.selrow, obj.selcol - 1, iwclname); return false; }
  if (key === 39) { if (obj.selcol >= 1 && obj.selcol < obj.ccount) cellclick(obj, obj.selrow, obj.selcol + 1, iwclname); return false; }
  if (obj.selrow < 1 || obj.selcol < 1) return true;
  if (key === 113) { editclick(obj, obj.selcol - 1, obj.selrow - 1, -1, iwclname); return false; }
  // A printable key opens the editor emptied; the key itself then types
  // into it.
  if (event.ctrlKey || event.altKey || event.metaKey) return true;
  if (event.key !== undefined && event.key.length !== 1) return true;
  editclick(obj, obj.selcol - 1, obj.selrow - 1, 0, iwclname);
  return true;
}

function cellkey(obj, event) {
  if (GAKey(event) === 9 && event.shiftKey) shiftTab = true;
}

// ---- Row editors and key filters ------------------------------------------------

function WGGetSelText() {
  if (window.getSelection) return String(window.getSelection());
  if (document.selection && document.selection.createRange) return document.selection.createRange().text;
  return '';
}

function HandleMin(ctrl, sgn) {
  if (!sgn) return;
  var v = String(ctrl.value);
  if (WGGetSelText() === v && v !== '') { ctrl.value = '-'; return; }
  ctrl.value = v.charAt(0) === '-' ? v.substring(1) : '-' + v;
}

function GAInsertText(ctrl, ch) {
  if (typeof ctrl.selectionStart === 'number' && ctrl.setRangeText) {
    ctrl.setRangeText(ch, ctrl.selectionStart, ctrl.selectionEnd, 'end');
  } else {
    ctrl.value = ctrl.value + ch;
  }
}

function KeyPress(obj, ctrl, edittype, event, signed, c, r, prec, edit) {
  WGtempval = ctrl.value;
  if (edit === 1 && obj.clienteditchange && obj.clienteditchange(obj, ctrl, c, r) === false) return false;
  if (edit === 2 && obj.clientdyneditchange && obj.clientdyneditchange(obj, ctrl, c, r) === false) return false;
  var key = event ? (event.charCode !== undefined && event.charCode !== 0 ? event.charCode : (event.which || event.keyCode || 0)) : 0;
  if (key === 8 || key === 0) return true;
  if (key === 13) {
    if (obj.advanceonreturn) NextEditH(obj, c, r);
    return false;
  }
  var ch = String.fromCharCode(key);
  var isDigit = key >= 48 && key <= 57;
  switch (edittype) {
    case 1: case 2:
      if (isDigit) {
        if (edittype === 2 && prec > 0) {
          var v = String(ctrl.value), dp = v.indexOf(String.fromCharCode(obj.decimalpoint));
          var caret = typeof ctrl.selectionStart === 'number' ? ctrl.selectionStart : v.length;
          var replacing = typeof ctrl.selectionEnd === 'number' && ctrl.selectionEnd > caret;
          if (dp >= 0 && caret > dp && !replacing && v.length - dp - 1 >= prec) return false;
        }
        return true;
      }
      if (key === 45) {
        if (!signed) return false;
        if (ie && WGGetSelText() !== String(ctrl.value)) { HandleMin(ctrl, signed); return false; }
        return true;
      }
      if (edittype === 2 && key === obj.decimalpoint) {
        var val = String(ctrl.value);
        if (val.indexOf(ch) >= 0 || val === '' || val === '-') return false;
        return true;
      }
      return false;
    case 3:
      if (ch >= 'a' && ch <= 'z') {
        if (ie) { event.keyCode = ch.toUpperCase().charCodeAt(0); return true; }
        GAInsertText(ctrl, ch.toUpperCase());
        return false;
      }
      return true;
    case 5:
      if (ch >= 'A' && ch <= 'Z') {
        if (ie) { event.keyCode = ch.toLowerCase().charCodeAt(0); return true; }
        GAInsertText(ctrl, ch.toLowerCase());
        return false;
      }
      return true;
    case 6:
      if (isDigit || (ch >= 'A' && ch <= 'F')) return true;
      if (ch >= 'a' && ch <= 'f') {
        if (ie) { event.keyCode = ch.toUpperCase().charCodeAt(0); return true; }
        GAInsertText(ctrl, ch.toUpperCase());
        return false;
      }
      return false;
    default:
      return true;
  }
}

function KeyDown(obj, ctrl, c, r, event) {
  if (!isIE) return true;
  var key = GAKey(event);
  var len = String(ctrl.value).length;
  if (key === 39 && ctrl.selectionStart === len) { NextEditH(obj, c, r); return false; }
  if (key === 37 && ctrl.selectionStart === 0) { PrevEditH(obj, c, r); return false; }
  return true;
}

function WGKeyUp(ctrl) {
  if (isIE) return true;
  if (String(ctrl.value).lastIndexOf('-') > 0) ctrl.value = WGtempval;
  return true;
}

// The server refused what the cell's editor held and kept the cell's value:
// the editor, and the posted value of the row in edit (editedRow), show that
// value again.
function GAKeepCell(obj, c, r, editedRow) {
  var text = GAText(GElem('CV' + obj.fids + 'R' + r + 'C' + c));
  // The edited row of a grid drawn by full submits has its editors under
  // the cell's own id.
  var ed = GElem(obj.fids + 'AER' + r + 'C' + c) || (editedRow ? GElem(obj.fids + 'D' + r + 'C' + c) : null);
  if (ed && obj.coledit[c] === 'CheckBox') ed.checked = text.toLowerCase() === String(obj.colchecktrue[c]).toLowerCase();
  else if (ed && obj.coledit[c] !== 'Popup') {
    // The stored value is no longer the refused one its mark names.
    GAFieldIn(ed).value = text;
    GAMark(obj, GAFieldIn(ed), '', '');
  }
  if (editedRow) GASetValueField(obj, c, text);
}

function GAEditorOf(obj, c, r) {
  return GElem(obj.fids + 'AER' + r + 'C' + c) || GElem(obj.fids + 'D' + r + 'C' + c);
}

function GAFocusEditor(obj, el) {
  if (!el || !el.focus) return false;
  el.focus();
  if (obj.editselectall) GASelectAll(el);
  return true;
}

function NextEdit(obj, c, r) {
  var last = Math.max(0, obj.rowsonpage - 1);
  GAFocusEditor(obj, GAEditorOf(obj, c, Math.min(r + 1, last)));
}

function PrevEdit(obj, c, r) { GAFocusEditor(obj, GAEditorOf(obj, c, Math.max(r - 1, 0))); }

function GAClearSelection() {
  if (window.getSelection) window.getSelection().removeAllRanges();
  else if (document.selection) document.selection.empty();
}

function NextEditH(obj, c, r) {
  GAClearSelection();
  for (var k = c + 1; k < obj.ccount; k++) if (GAFocusEditor(obj, GAEditorOf(obj, k, r))) return;
  if (r + 1 < obj.rowsonpage) {
    for (var k2 = 0; k2 < obj.ccount; k2++) if (GAFocusEditor(obj, GAEditorOf(obj, k2, r + 1))) return;
  }
}

function PrevEditH(obj, c, r) {
  GAClearSelection();
  for (var k = c - 1; k >= 0; k--) if (GAFocusEditor(obj, GAEditorOf(obj, k, r))) return;
}

// ---- Popups and column sizing -------------------------------------------------------

// The "..." button that opened the text pop-up: Escape closes it and gives
// the focus back there; focus that leaves the button closes it too.
var GAExpOpener = null;

function ExpClose() {
  if (objMyEl && objMyEl.style) objMyEl.style.visibility = 'hidden';
  objMyEl = '';
  document.removeEventListener('mouseup', ExpClose);
  document.removeEventListener('keydown', GAExpKey, true);
  if (GAExpOpener) GAExpOpener.removeEventListener('blur', ExpClose);
  GAExpOpener = null;
}

function GAExpKey(e) {
  if (e.key !== 'Escape' && e.key !== 'Esc') return;
  var back = GAExpOpener;
  e.preventDefault();
  ExpClose();
  if (back && back.focus) back.focus();
}

function ExpClick(obj, el) {
  if (!el) return;
  // A second press of the same button shuts it (Enter, Space or a click).
  if (objMyEl === el) { ExpClose(); return; }
  ExpClose();
  el.style.visibility = 'visible';
  objMyEl = el;
  var a = document.activeElement;
  GAExpOpener = a && a.tagName === 'INPUT' && a.parentNode && a.parentNode.parentNode &&
    a.parentNode.parentNode.contains(el) ? a : null;
  if (GAExpOpener) GAExpOpener.addEventListener('blur', ExpClose);
  document.addEventListener('keydown', GAExpKey, true);
  window.setTimeout(function () { document.addEventListener('mouseup', ExpClose); }, 0);
}

function PopClick(obj, el, txt, r, c) {
  if (!el) return;
  el.style.visibility = 'visible';
  obj.myEl = el;
  var src = GElem(txt), ta = GElem(obj.fids + 'TA' + r + 'c' + c);
  if (ta) {
    var html = src ? src.innerHTML : '';
    ta.value = html.replace(/<BR>/gi, '\n').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
    ta.focus();
  }
}

function PopOk(obj, ctrl, cellid, c, r, iwclname) {
  if (obj.clientpopupeditok) obj.clientpopupeditok(obj, ctrl, cellid, c, r);
  var box = ctrl.parentNode;
  if (box) box.style.visibility = 'hidden';
  var ta = GElem(obj.fids + 'TA' + r + 'c' + c);
  if (!ta) return;
  var text = String(ta.value).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    .replace(/\r/g, '').replace(/\n/g, '<BR>');
  var target = GElem(cellid);
  if (target) target.innerHTML = text;
  WGUpdEdit(obj, ta, c, r, iwclname);
}

function PopCancel(obj, ctrl, c, r) {
  if (obj.clientpopupeditcancel) obj.clientpopupeditcancel(obj, ctrl, c, r);
  var box = ctrl.parentNode;
  if (box) box.style.visibility = 'hidden';
}

var GASizeGrid = null;

function GAColSizeMove(e) { if (GASizeGrid && GASizeGrid.colsizemove) GASizeGrid.colsizemove(e || window.event); }

function colsizedwn(obj, ctrl, e) {
  e = e || window.event;
  GASizeGrid = obj;
  document.addEventListener('mouseup', colsizedone);
  document.addEventListener('mousemove', GAColSizeMove);
  obj.event = e;
  obj.szw = e.pageX;
  var td = ctrl;
  while (td && td.tagName !== 'TD') td = td.parentNode;
  obj.mvc = td ? td.cellIndex + 1 : 1;
  var first = GATD(obj, 1, obj.mvc);
  obj.origval = first ? first.offsetWidth : 0;
  var mg = GElem(obj.fids + 'mg');
  obj.origwidth = mg ? mg.offsetWidth : 0;
  obj.origfullwidth = mg && mg.firstChild && mg.firstChild.offsetWidth ? mg.firstChild.offsetWidth : obj.origwidth;
}

function colsizedone() {
  document.removeEventListener('mouseup', colsizedone);
  document.removeEventListener('mousemove', GAColSizeMove);
  GASizeGrid = null;
}

function ImgPopup(img, w, h, v) {
  if (!img) return;
  img.width = w;
  img.height = h;
}

// ---- Values and aggregates for client events -----------------------------------------

function GetCellValue(obj, c, r) {
  var d = GElem(obj.fids + 'D' + r + 'C' + c);
  return d ? d.innerHTML : '';
}

function SetElText(obj, id, txt) {
  var el = typeof id === 'string' ? GElem(id) : id;
  if (!el || el.tagName !== 'DIV') return;
  if (isIE) el.innerHTML = txt; else el.textContent = txt;
}

function SetCellValue(obj, c, r, s) { SetElText(obj, obj.fids + 'D' + r + 'C' + c, s); }

function GetEditValue(obj, c, r) {
  var ed = GAEditorOf(obj, c, r);
  return ed && ed.value !== undefined ? ed.value : '';
}

function SetEditValue(obj, c, r, s) {
  var ed = GAEditorOf(obj, c, r);
  if (ed && ed.value !== undefined) ed.value = s;
  GASetValueField(obj, c, s);
}

function GetEditRow(obj) { return obj.pageoffset; }

function IsEditing(obj) {
  if (obj.dstate === 'gsEdit') return true;
  if (obj.dstate === 'gsInsert') return false;
  return undefined;
}

function GANumber(obj, el) {
  if (!el) return null;
  var s = el.tagName === 'INPUT' || el.tagName === 'SELECT' || el.tagName === 'TEXTAREA' ? el.value
          : (isIE ? el.innerHTML : el.textContent);
  s = String(s).replace(/\u00a0/g, ' ').replace(/&nbsp;/g, ' ');
  var dp = String.fromCharCode(obj.decimalpoint || 46);
  if (dp !== '.') s = s.split('.').join('').split(dp).join('.');
  var n = parseFloat(s);
  return isNaN(n) ? 0 : n;
}

function GAAggregate(obj, c, kind, editors) {
  var sum = 0, m = null;
  for (var r = 0; r < obj.rowsonpage; r++) {
    var el = editors ? GAEditorOf(obj, c, r) : GElem(obj.fids + 'D' + r + 'C' + c);
    // A value the cell refuses counts for nothing, as it is never stored.
    if (editors && el && GACheckValue(obj, c, el.value)) continue;
    var n = GANumber(obj, el);
    if (n === null) continue;
    sum += n;
    if (m === null) m = n;
    else if (kind === 'min' && n < m) m = n;
    else if (kind === 'max' && n > m) m = n;
  }
  if (kind === 'sum') return sum;
  if (kind === 'avg') return obj.rowsonpage > 0 ? sum / obj.rowsonpage : 0;
  return m === null ? 0 : m;
}

function ColumnSum(obj, c) { return GAAggregate(obj, c, 'sum', false); }
function ColumnAvg(obj, c) { return GAAggregate(obj, c, 'avg', false); }
function ColumnMin(obj, c) { return GAAggregate(obj, c, 'min', false); }
function ColumnMax(obj, c) { return GAAggregate(obj, c, 'max', false); }
function ColumnSumE(obj, c) { return GAAggregate(obj, c, 'sum', true); }
function ColumnAvgE(obj, c) { return GAAggregate(obj, c, 'avg', true); }
function ColumnMinE(obj, c) { return GAAggregate(obj, c, 'min', true); }
function ColumnMaxE(obj, c) { return GAAggregate(obj, c, 'max', true); }

function FormatNum(obj, num, precision, decp) {
  if (!obj.hasdynedits) return num;
  var p = Math.max(0, parseInt(precision, 10) || 0);
  var n = Number(num);
  if (!isFinite(n)) return String(num);
  // Half up, in decimal: 2.5 gives 3, 1.005 gives 1.01.
  var neg = n < 0;
  // Shifted by exponent, not by text: "1e+20" + "e2" is no number.
  var shift = function (x, by) {
    var parts = String(x).split('e');
    return Number(parts[0] + 'e' + (Number(parts[1] || 0) + by));
  };
  var rounded = shift(Math.round(shift(Math.abs(n), p)), -p);
  var s = rounded.toFixed(p);
  if (neg && rounded !== 0) s = '-' + s;
  return decp && decp !== '.' ? s.replace('.', decp) : s;
}

function gridDrawShape(el, fill, size) {
  if (!el || !el.getContext) return;
  var ctx = el.getContext('2d');
  if (!ctx) return;
  ctx.fillStyle = fill;
  ctx.beginPath();
  ctx.moveTo(0, 0);
  ctx.lineTo(size, 0);
  ctx.lineTo(size, size);
  ctx.closePath();
  ctx.fill();
}

function getScrollBarWidth() {
  var inner = document.createElement('p');
  inner.style.width = '100%';
  inner.style.height = '200px';
  var outer = document.createElement('div');
  outer.style.position = 'absolute';
  outer.style.top = '0px';
  outer.style.left = '0px';
  outer.style.visibility = 'hidden';
  outer.style.width = '200px';
  outer.style.height = '150px';
  outer.style.overflow = 'hidden';
  outer.appendChild(inner);
  document.body.appendChild(outer);
  var w1 = inner.offsetWidth;
  outer.style.overflow = 'scroll';
  var w2 = inner.offsetWidth;
  if (w1 === w2) w2 = outer.clientWidth;
  document.body.removeChild(outer);
  return w1 - w2;
}

// ---- Typing as in a spreadsheet ---------------------------------------------------
//
// Every editor of a grid (row editors, the direct editor, dynamic editors,
// the spin and date editors inside them) takes keys the same way: entered by
// keyboard or click it selects its text, so typing replaces it; Tab and
// Shift+Tab commit and go to the next or previous editable cell, rows
// wrapping; Enter commits (and posts the row where the grid posts rows);
// Escape gives the cell back the value it had when the editor was entered;
// ArrowUp and ArrowDown step a spin editor within its bounds. Leaving a cell
// checks its value as the server will (GACheckValue) and marks a cell whose
// value it cannot take, naming it; nothing is refused or changed here.

// The client object of the grid whose element ids begin with fids.
var GAGridsByFids = {};
function GAGridOf(fids) {
  var known = GAGridsByFids[fids];
  if (known && window[known.id + 'Obj'] === known) return known;
  var inputs = document.getElementsByTagName('input');
  for (var i = 0; i < inputs.length; i++) {
    var id = inputs[i].id || '';
    if (id.length < 7 || id.substring(id.length - 6) !== '_INPUT') continue;
    var cand = window[id.substring(0, id.length - 6) + 'Obj'];
    if (cand && cand.fids === fids) {
      GAGridsByFids[fids] = cand;
      return cand;
    }
  }
  return null;
}

// The grid cell that holds el: { obj, c, r } with c and r 0-based within the
// page, or null outside every grid's body cells.
function GACellOf(el) {
  for (var e = el; e && e.nodeType === 1; e = e.parentNode) {
    if (e.tagName !== 'TD' || !e.id) continue;
    var m = /^(.+)c(\d+)r(\d+)$/.exec(e.id);
    if (!m) continue;
    var obj = GAGridOf(m[1]);
    if (obj) return { obj: obj, c: parseInt(m[2], 10) - 1, r: parseInt(m[3], 10) - 1 };
  }
  return null;
}

function GAIsEditor(el) {
  if (!el || !el.tagName) return false;
  if (el.tagName === 'TEXTAREA' || el.tagName === 'SELECT') return true;
  if (el.tagName !== 'INPUT') return false;
  return !/^(hidden|button|submit|reset|image|checkbox|radio|file)$/i.test(el.type || '');
}

function GAIsTextEditor(el) { return GAIsEditor(el) && el.tagName !== 'SELECT'; }

// The first editor inside el (el itself when it is one) that can take the
// focus now.
function GAFocusableIn(el) {
  if (!el || el.offsetParent === null || el.disabled) return null;
  if (GAIsEditor(el) || (el.tagName === 'INPUT' && /^checkbox$/i.test(el.type))) return el;
  var all = el.getElementsByTagName('*');
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    if ((GAIsEditor(e) || (e.tagName === 'INPUT' && /^checkbox$/i.test(e.type))) && e.offsetParent !== null &&
        !e.disabled) return e;
  }
  return null;
}

function GASelectAll(el) {
  if (!GAIsTextEditor(el)) return;
  // A text area's Enter is a line break: over its whole text selected, one
  // key would replace every line. Its caret goes to the end instead.
  if (el.tagName === 'TEXTAREA') {
    var n = String(el.value).length;
    try { el.setSelectionRange(n, n); } catch (e) { /* not shown yet */ }
    return;
  }
  try { el.select(); } catch (e) { /* a type without selection */ }
}

// ---- The check on leaving a cell ----

function GACellName(obj, c, r) {
  var title = obj.coltitle ? String(obj.coltitle[c] || '') : '';
  if (!/\S/.test(title.replace(/\u00a0/g, ' '))) title = 'Column ' + (c + 1);
  return title + ', row ' + (parseInt(obj.rowoffset, 10) + r + 1);
}

// Whether digits (with an optional minus) fit the server's 64-bit whole
// numbers; compared as text, since a script number loses digits there.
function GAWholeInRange(text) {
  var neg = text.charAt(0) === '-';
  var digits = (neg ? text.substring(1) : text).replace(/^0+(?=[0-9])/, '');
  var max = neg ? '9223372036854775808' : '9223372036854775807';
  return digits.length < max.length || (digits.length === max.length && digits <= max);
}

// Why the cell of column c cannot take text; '' when it can. The rules of
// the server's check of posted values (IWWebGridValueCheck).
function GACheckValue(obj, c, text) {
  var kind = obj.colcheck ? String(obj.colcheck[c] || '') : '';
  text = String(text);
  if (!kind || text === '') return '';
  // A number kind may end in the most decimals it takes ("num2").
  var places = -1, named = /^([a-z]+)([0-9]+)$/.exec(kind);
  if (named) { kind = named[1]; places = parseInt(named[2], 10); }
  var quoted = "'" + (text.length > 40 ? text.substring(0, 40) + '...' : text) + "'";
  if (kind === 'int' || kind === 'uint') {
    if ((kind === 'int' ? /^-?[0-9]+$/ : /^[0-9]+$/).test(text) && GAWholeInRange(text)) return '';
    return quoted + ' is not a valid ' + (kind === 'int' ? 'integer value' : 'unsigned integer value');
  }
  if (kind === 'num' || kind === 'unum') {
    var dp = String.fromCharCode(obj.decimalpoint || 46).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    var re = new RegExp('^' + (kind === 'num' ? '-?' : '') + '[0-9]+(' + dp + '([0-9]*))?$');
    var m = re.exec(text);
    if (!m) return quoted + ' is not a valid ' + (kind === 'num' ? 'number' : 'unsigned number');
    if (places >= 0 && m[2] && m[2].length > places) return quoted + ' has more than ' + places + ' decimals';
    return '';
  }
  if (kind === 'date') {
    var parts = text.split(obj.datesep || '/');
    var ok = parts.length === 3;
    for (var i = 0; ok && i < 3; i++) ok = /^[0-9]{1,4}$/.test(parts[i]);
    if (ok) {
      var a = parseInt(parts[0], 10), b = parseInt(parts[1], 10), y = parseInt(parts[2], 10);
      var d = obj.datemonthfirst ? b : a, m = obj.datemonthfirst ? a : b;
      var probe = new Date(2000, 0, 1);
      probe.setFullYear(y, m - 1, d);
      ok = y >= 1 && probe.getFullYear() === y && probe.getMonth() === m - 1 && probe.getDate() === d;
    }
    return ok ? '' : quoted + ' is not a valid date';
  }
  return '';
}

// The note that names the marked cell and says why, under the cell.
function GANote(obj) {
  var id = obj.id + '_NOTE';
  var note = GElem(id);
  if (!note) {
    note = document.createElement('div');
    note.id = id;
    note.setAttribute('role', 'alert');
    note.style.cssText = 'position:absolute;z-index:2147482000;display:none;max-width:360px;padding:2px 6px;' +
      'border:1px solid #C00000;background-color:#FFF0F0;color:#800000;font:12px Arial,sans-serif;' +
      'pointer-events:none;';
    document.body.appendChild(note);
  }
  return note;
}

function GAMark(obj, el, name, why) {
  var note = GANote(obj);
  if (!why) {
    if (el.getAttribute('aria-invalid') === 'true') {
      el.removeAttribute('aria-invalid');
      el.style.outline = '';
      el.title = '';
      if (note.gacell === el) note.style.display = 'none';
    }
    return;
  }
  el.setAttribute('aria-invalid', 'true');
  el.style.outline = '2px solid #C00000';
  el.style.outlineOffset = '-2px';
  el.title = name + ': ' + why;
  var box = el.getBoundingClientRect();
  GASetText(note, name + ': ' + why);
  note.gacell = el;
  note.style.left = Math.round(box.left + (window.pageXOffset || 0)) + 'px';
  note.style.top = Math.round(box.bottom + (window.pageYOffset || 0) + 2) + 'px';
  note.style.display = 'block';
}

// Checks the value a cell was left with and marks the element shown for it.
function GALeaveCheck(obj, c, r, value, el) {
  if (!el || !obj.colcheck) return;
  GAMark(obj, el, GACellName(obj, c, r), GACheckValue(obj, c, value));
}

// The page's own check of a left editor (its EditDone event) runs once per
// change of the value, and never from inside itself: an alert it shows takes
// the focus (Chromium blurs the editor once more) and a focus() it calls
// brings the blur back; either would ask again, without end.
function GAEditDone(obj, ctrl, c, r, value) {
  if (!obj.clienteditdone || obj.gainedone) return;
  if (ctrl && ctrl.gadonevalue === value) return;
  if (ctrl) ctrl.gadonevalue = value;
  obj.gainedone = true;
  try { obj.clienteditdone(obj, ctrl, c, r); } finally { obj.gainedone = false; }
}

// ---- Keys ----

function GAInDirect(obj, el) {
  var cell = obj.seledit ? GElem(obj.seledit) : null;
  return !!cell && cell.contains(el);
}

// The editor of the next (dir 1) or previous (dir -1) cell that takes
// typing, rows wrapping; null past the last or before the first.
function GANextEditor(obj, c, r, dir, dyn) {
  var rows = parseInt(obj.rowsonpage, 10) || 0;
  for (var k = r * obj.ccount + c + dir; k >= 0 && k < rows * obj.ccount; k += dir) {
    var rr = Math.floor(k / obj.ccount), cc = k % obj.ccount;
    if (dyn !== GAIsDyn(obj.coltype[cc]) || (!dyn && !GAHasEditor(obj, cc))) continue;
    // Only rows that show their editors: the edited row (every row with
    // asynchronous editing keeps hidden ones).
    var el = GAFocusableIn(dyn ? GElem(obj.fids + 'D' + rr + 'C' + cc) : GAEditorOf(obj, cc, rr));
    if (el) return el;
  }
  return null;
}

// The shown drop-down button of the date picker whose field el is, or null.
function GAPickerButton(el) {
  var t = el && el.closest ? el.closest('table') : null;
  if (!t || !/datepicker$/.test(t.id)) return null;
  var buttons = t.querySelectorAll('button, img[tabindex]');
  for (var i = 0; i < buttons.length; i++) if (buttons[i].offsetParent) return buttons[i];
  return null;
}

// The next or previous cell with a direct editor: [c, r] or null.
function GANextDirectCell(obj, c, r, dir) {
  var rows = parseInt(obj.rowsonpage, 10) || 0;
  for (var k = r * obj.ccount + c + dir; k >= 0 && k < rows * obj.ccount; k += dir) {
    var rr = Math.floor(k / obj.ccount), cc = k % obj.ccount;
    if (GElem('HE' + obj.fids + 'C' + cc) && GElem(obj.fids + 'D' + rr + 'C' + cc)) return [cc, rr];
  }
  return null;
}

// The name of the grid's page-script object that callbacks pass along.
function GACl(obj) { return window[obj.id + 'IWCL']; }

function GAOpenDirect(obj, c, r) {
  if (obj.showselect) {
    if (obj.selcol !== -1 && obj.selrow !== -1) GARestoreCell(obj, obj.selrow, obj.selcol, false);
    GASelectCell(obj, r + 1, c + 1);
  }
  obj.selcol = c + 1;
  obj.selrow = r + 1;
  shiftTab = false;
  editclick(obj, c, r, -1, GACl(obj));
}

// Commits the direct editor without sending the focus to the grid.
function GACommitDirect(obj, el) {
  obj.gakeepfocus = true;
  try { GADirCommit(obj, el); } finally { obj.gakeepfocus = false; }
}

// Commits the direct editor; a drop-down's change event follows, as after
// a click on a choice.
function GADirCommit(obj, el) {
  var changed = el.tagName === 'SELECT' && GAEditorValue(el) !== obj.origedit;
  var c = obj.editcol, r = obj.editrow;
  UpdDirEdit(obj, el, c, r, GACl(obj));
  if (changed) UpdCombo(obj, el, c, r, GACl(obj));
}

// ---- Open editors taken into the state before a request ----
// An editor writes its value into the grid's state when it is left. A key
// that submits at once (PageDown), a callback or any other request would
// carry the state's old value; the page script runs this first.
function GAAllGrids() {
  var list = [], inputs = document.querySelectorAll('input[id$="_INPUT"]');
  for (var i = 0; i < inputs.length; i++) {
    var obj = window[inputs[i].id.substring(0, inputs[i].id.length - 6) + 'Obj'];
    if (obj && obj.fids !== undefined && list.indexOf(obj) < 0) list.push(obj);
  }
  return list;
}

function GACommitOpen() {
  // A direct editor, open in any grid, focused or not (a pop-up text's box
  // commits only by its button): the value goes in, the editor stays open.
  var grids = GAAllGrids();
  for (var g = 0; g < grids.length; g++) {
    var obj = grids[g];
    var cell = obj.seledit ? GElem(obj.seledit) : null;
    if (!cell) continue;
    var found = cell.getElementsByTagName('*'), ctl = null;
    for (var i = 0; i < found.length && !ctl; i++) if (found[i].id === 'L' + obj.fids + 'C' + obj.editcol) ctl = found[i];
    if (ctl) GADirEntry(obj, obj.editrow, obj.editcol, GAEditorValue(ctl));
  }
  // A row editor with the focus: the others wrote theirs when left.
  var el = document.activeElement;
  if (!GAIsEditor(el)) return;
  var at = GACellOf(el);
  if (!at || GAInDirect(at.obj, el)) return;
  var o = at.obj, c = at.c, r = at.r;
  if (GAIsDyn(o.coltype[c])) {
    var update = window[o.fids + 'DynaEditUpdate'];
    if (typeof update === 'function' && el.tagName !== 'SELECT') update(el, c, r, 0);
    return;
  }
  if (!GAHasEditor(o, c) || o.coledit[c] === 'Popup') return;
  if (o.coledit[c] === 'Combo' && IsComboBoxPrompt(o, c, el.selectedIndex)) return;
  GASetValueField(o, c, GAEditorValue(el));
}

// Enter in a row editor: the row is posted where the grid posts rows (its
// post button, or a data-bound grid's own post).
function GAPostRow(obj, r) {
  var post = window[obj.fids + 'PostValidate'];
  if (typeof post !== 'function') return false;
  var button = GElem(obj.fids + 'DBP' + r);
  if (button ? GAHidden(button) : !obj.enterposts) return false;
  post(r);
  return true;
}

function GAStop(e) {
  if (e.preventDefault) e.preventDefault();
  if (e.stopPropagation) e.stopPropagation();
}

// Tab on a direct date editor's calendar button goes on as from its field.
function GADirButtonTab(e) {
  var el = e.target;
  var at = GACellOf(el);
  if (!at || !GAInDirect(at.obj, el) || GAIsEditor(el)) return;
  var obj = at.obj, ctl = null, found = GElem(obj.seledit).getElementsByTagName('*');
  for (var i = 0; i < found.length && !ctl; i++) if (found[i].id === 'L' + obj.fids + 'C' + obj.editcol) ctl = found[i];
  var field = ctl && (GAIsEditor(ctl) ? ctl : ctl.querySelector('input'));
  if (!field) return;
  GAStop(e);
  if (e.shiftKey) { field.focus(); return; }
  var next = GANextDirectCell(obj, obj.editcol, obj.editrow, 1);
  if (!next) {
    UpdDirEdit(obj, field, obj.editcol, obj.editrow, GACl(obj));
    return;
  }
  GACommitDirect(obj, field);
  GAOpenDirect(obj, next[0], next[1]);
}

function GAEditorKeyDown(e) {
  var el = e.target;
  if (e.key === 'Tab' && !e.altKey && !e.ctrlKey && !e.metaKey && el && el.tagName && !GAIsEditor(el)) {
    GADirButtonTab(e);
    return;
  }
  // A list's change while a key is down came from the key.
  if (el && el.tagName === 'SELECT') el.gakeyed = true;
  if (!GAIsEditor(el) || e.altKey || e.ctrlKey || e.metaKey) return;
  var key = e.key;
  if (key !== 'Tab' && key !== 'Enter' && key !== 'Escape' && key !== 'ArrowUp' && key !== 'ArrowDown') return;
  var cell = GACellOf(el);
  if (!cell) return;
  var obj = cell.obj, c = cell.c, r = cell.r;
  var direct = GAInDirect(obj, el);
  if (direct) {
    c = obj.editcol;
    r = obj.editrow;
  }
  var dyn = !direct && GAIsDyn(obj.coltype[c]);
  var spin = obj.coledit[c] === 'Spin' && !dyn && typeof window[el.id + 'StartSpinUp'] === 'function';
  if (key === 'ArrowUp' || key === 'ArrowDown') {
    if (!spin) return;
    GAStop(e);
    window[el.id + (key === 'ArrowUp' ? 'StartSpinUp' : 'StartSpinDown')](el);
    GASelectAll(el);
    return;
  }
  if (key === 'Escape') {
    GAStop(e);
    if (direct) { CancelDirEdit(obj, el, c, r, e); return; }
    if (el.gastart === undefined) return;
    el.value = el.gastart;
    if (dyn) {
      var update = window[obj.fids + 'DynaEditUpdate'];
      if (typeof update === 'function') update(el, c, r, 0);
    } else {
      GASetValueField(obj, c, el.gastart);
    }
    GAMark(obj, el, '', '');
    GASelectAll(el);
    return;
  }
  if (key === 'Tab') {
    var dir = e.shiftKey ? -1 : 1;
    if (direct) {
      // A date editor's calendar button is a stop of its own: the editor
      // stays open while it has the focus (as when it is pressed).
      var calendar = dir > 0 ? GAPickerButton(el) : null;
      if (calendar) {
        GAStop(e);
        if (typeof calendar.onmousedown === 'function') calendar.onmousedown();
        calendar.focus();
        return;
      }
      var next = GANextDirectCell(obj, c, r, dir);
      // Past the last cell the focus leaves the grid as Tab goes on; back
      // past the first it passes the grid's keyboard anchor without
      // opening the editor again.
      if (!next) {
        if (dir < 0) shiftTab = true;
        UpdDirEdit(obj, el, c, r, GACl(obj));
        return;
      }
      GAStop(e);
      GACommitDirect(obj, el);
      GAOpenDirect(obj, next[0], next[1]);
      return;
    }
    // Dynamic editors stand in every row, with the rows' buttons and open
    // detail grids between them: Tab goes through the page as it reads.
    if (dyn) return;
    // A date field's drop-down button stands between it and the next
    // editor: Tab stops there too, either way.
    var button = dir > 0 ? GAPickerButton(el) : null;
    var to = button || GANextEditor(obj, c, r, dir, dyn);
    if (!to) return;
    if (dir < 0) to = GAPickerButton(to) || to;
    GAStop(e);
    to.focus();
    return;
  }
  // Enter. A memo takes it as a line break, a row's list as its own; a
  // direct editor's list commits with it.
  if (el.tagName === 'TEXTAREA' || (el.tagName === 'SELECT' && !direct)) return;
  GAStop(e);
  if (direct) {
    if (obj.advanceonreturn) DirEditR(obj, el, GACl(obj));
    else GADirCommit(obj, el);
    return;
  }
  if (dyn) {
    var below = GANextEditor(obj, c, r, obj.ccount, true);
    if (below) below.focus(); else el.blur();
    return;
  }
  if (obj.advanceonreturn) { NextEditH(obj, c, r); return; }
  // The value is taken before the post reads the state.
  WGUpdEdit(obj, el, c, r, GACl(obj));
  GAPostRow(obj, r);
}

// ---- Selection on entry ----

var GAPointerTarget = null;

function GAEditorFocusIn(e) {
  var el = e.target;
  if (!GAIsEditor(el) || !GACellOf(el)) return;
  el.gastart = el.value;
  if (!GAIsTextEditor(el)) return;
  GASelectAll(el);
  // A click's own mouse-up would put the caret back at the click (in a text
  // area it may: the caret goes where the user clicked).
  el.gaselectonup = GAPointerTarget === el && el.tagName !== 'TEXTAREA';
}

function GAEditorMouseDown(e) { GAPointerTarget = e.target; }

function GAEditorMouseUp(e) {
  var el = e.target;
  GAPointerTarget = null;
  if (!el || !el.gaselectonup) return;
  el.gaselectonup = false;
  if (e.preventDefault) e.preventDefault();
}

// A dynamic editor's value is checked when it is left (its own handlers
// only keep the totals).
function GAEditorBlur(e) {
  var el = e.target;
  if (!GAIsEditor(el)) return;
  var cell = GACellOf(el);
  if (!cell || !GAIsDyn(cell.obj.coltype[cell.c])) return;
  GALeaveCheck(cell.obj, cell.c, cell.r, el.value, el);
}

if (document.addEventListener && !window.GAEditorKeysInstalled) {
  window.GAEditorKeysInstalled = true;
  document.addEventListener('keydown', GAEditorKeyDown, true);
  document.addEventListener('focusin', GAEditorFocusIn, true);
  document.addEventListener('mousedown', GAEditorMouseDown, true);
  document.addEventListener('mouseup', GAEditorMouseUp, true);
  document.addEventListener('blur', GAEditorBlur, true);
  document.addEventListener('keyup', function (e) { if (e.target && e.target.tagName === 'SELECT') e.target.gakeyed = false; }, true);
  (window.IWCommitHooks = window.IWCommitHooks || []).push(GACommitOpen);
}
