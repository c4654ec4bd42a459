// Client side of the selector: writes the button, paints its states, opens,
// closes and drags the drop-down, marks the picked item, keeps the hidden
// state of the selector up to date and starts the submit or the callback.
// Several selectors share this script; their names come in as arguments.
var dm = document.getElementById ? 1 : 0;
var op = (window.opera && dm) ? 1 : 0;
var ie = (document.all && !op) ? 1 : 0;
var ns = (dm && !ie && !op) ? 1 : 0;
var bm = document.compatMode === 'CSS1Compat';

var prevsel = -1;
var popup = null;
var maindiv = null;
var DivStartLeft = 0, DivStartTop = 0, DivEndLeft = 0, DivEndTop = 0;
var ASI_IsDown = false, ASI_HasMoved = false;
var ASI_mx = 0, ASI_my = 0, ASI_startx = 0, ASI_starty = 0, ASI_exl = 0, ASI_ext = 0;
var ASI_sst = null, ASI_ssl = null, ASI_id = null, ASI_exdiv = null;
// A press in the document closes the docked drop-down while this is set (a
// listener of the script's own, so that other controls' handlers of the
// document leave it alone).
var asi_docdown = false;

function asi_q(s) {
  return '"' + String(s).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;') + '"';
}

// A call written into a handler attribute: every argument a quoted string.
function asi_call(fn, args) {
  var a = [];
  for (var i = 0; i < args.length; i++) a.push("'" + String(args[i]).replace(/\\/g, '\\\\').replace(/'/g, "\\'") + "'");
  return fn + '(' + a.join(',') + ')';
}

function asi_Create(browser, bg, hotbg, downbg, doasync, text, image, fs, background, backgroundto, backgd, hot, hotto,
  hotgd, hotborder, down, downto, downgd, downborder, align, width, height, clk, ce, bw, bs, bc, ip, val, id, uid,
  sddb, adrag, hint, icolor, dropdown, label) {
  var bgs;
  if (backgroundto !== '') {
    if (browser === 'brIE') bgs = 'FILTER:' + bg;
    else if (browser === 'brGecko' || browser === 'brChrome' || browser === 'brSafari') bgs = 'background-image:' + bg;
    else bgs = 'background:' + bg;
  } else {
    bgs = 'background:' + bg;
  }
  bgs += ';';
  if (browser === 'brIE') bgs += 'background:' + background + ';';
  var setgrad = (backgroundto !== '' || hotto !== '' || downto !== '') ? '1' : '0';

  var ddhook = "asi_dopopup('ddbclick','" + id + "','" + uid + "'," + adrag + ');';
  var hook;
  // The button's own part applies the picked item again; with nothing
  // picked yet it opens the drop-down instead of applying an empty value.
  if (sddb) hook = "asi_body('" + id + "','" + uid + "'," + adrag + ",'" + ce + "');";
  else hook = "asi_dopopup('captionclick','" + id + "','" + uid + "'," + adrag + ');';
  // The click hook runs after the state change of the button.
  up = (doasync ? id + 'asyncClick();' : '') +
    asi_call('asi_u', [doasync, 'EL', browser, hotbg, hot, hotto, hotgd, setgrad, hotborder, clk, bw])
      .replace("'" + doasync + "'", String(doasync)).replace("'EL'", 'this') + ';' + hook;

  var pic;
  if (icolor !== '') {
    pic = '&nbsp;' + image + '&nbsp;</td><td><span id="' + id + 'image">' + icolor + '</span>';
  } else if (image !== '') {
    pic = '<span id="' + id + 'image">' + image + '</span>';
  } else {
    pic = '<span id="' + id + 'image"></span>';
  }
  var content;
  var txt = '<span id="' + id + 'text">' + text + '</span>';
  if (text !== '') {
    if (ip === 'AfterText') content = '&nbsp;' + txt + '&nbsp;</td><td>' + pic;
    else if (ip === 'AboveText') content = pic + '<br>' + txt;
    else if (ip === 'BelowText') content = txt + '<br>' + pic;
    else content = pic + '</td><td>&nbsp;' + txt + '&nbsp;';
  } else {
    content = pic;
  }

  // Both parts are buttons to the keyboard: Tab reaches them, Enter and
  // Space press them, the down arrow opens the drop-down.
  // A button that shows a picture alone is named by its page (label).
  var keys = function (part) {
    return ' tabindex="0" role="button" aria-haspopup="true" aria-expanded="false" class="qorPanelKey"' +
      (part !== 'ddb' && label ? ' aria-label=' + asi_q(label) : '') +
      ' onkeydown=' + asi_q("asi_key(event,'" + id + "','" + uid + "'," + adrag + ",'" + part + "','" + ce + "')");
  };
  var s = '<table border="0" cellspacing="0" cellpadding="0" style=' + asi_q(fs) + ' title=' + asi_q(hint) + '><tr>';
  s += '<td id="' + id + 'cell"' + keys(sddb ? 'body' : 'caption') + ' style=' + asi_q('vertical-align:' + val +
    ';text-align:' + align + ';width:' + width + 'px;height:' + height + 'px;cursor:pointer;' + bgs) +
    ' onmouseover=' + asi_q(asi_call('asi_o', ['EL', browser, hotbg, hot, hotto, hotgd, hotborder, setgrad, bw, align,
      val, bc, id]).replace("'EL'", 'this')) +
    ' onmouseout=' + asi_q(asi_call('asi_l', ['EL', browser, bg, background, backgroundto, backgd, setgrad, bc, bw, id,
      align, val]).replace("'EL'", 'this')) +
    ' onmousedown=' + asi_q(asi_call('asi_d', ['EL', browser, downbg, down, downto, downgd, setgrad, downborder, bw])
      .replace("'EL'", 'this') + ";asi_checkpopup(document.getElementById('" + id + "'));") +
    ' onmouseup=' + asi_q(up) + '>';
  s += '<div id="' + id + 'btndiv" style="padding-left:3px;padding-right:3px;position:relative;top:0;left:0;">';
  s += '<table id="' + id + 'table" style=' + asi_q(fs + 'border:' + (bc === '' ? '0' : bw) + 'px ' + bs + ' ' + bc +
    ';text-align:center;height:100%;width:100%;') + '><tr><td>' + content + '</td></tr></table></div></td>';
  if (sddb) {
    s += '<td valign="middle" id="' + id + 'ddb"' + keys('ddb') + ' aria-label="Open the list" style=' +
      asi_q(bgs + 'border:' + width + ' ' + bs + ' ' + bc + 'width:15px;cursor:pointer;position:relative;') +
      ' onmousedown=' + asi_q("asi_checkpopup(document.getElementById('" + id + "'));") +
      ' onclick=' + asi_q(ddhook) + '>' + dropdown + '</td>';
  }
  s += '</tr></table>';
  document.write(s);
}

function asi_action(el, browser, bg, color1, color2, setgrad) {
  el.style.background = '';
  el.style.filter = '';
  el.style.backgroundImage = '';
  if (color2 !== '') {
    if (browser === 'brIE') { el.style.filter = bg; el.style.background = color1; }
    else if (browser === 'brGecko' || browser === 'brChrome' || browser === 'brSafari') el.style.backgroundImage = bg;
    else el.style.background = color1;
  } else {
    el.style.background = color1;
  }
}

function asi_shift(id, prop, by) {
  var b = document.getElementById(id + 'btndiv');
  if (!b) return;
  var v = parseInt(b.style[prop], 10) || 0;
  b.style[prop] = (v + by) + 'px';
}

function asi_o(el, browser, bg, hot, hotto, hotgd, hotborder, setgrad, borderwidth, al, val, bc, id) {
  asi_action(el, browser, bg, hot, hotto, setgrad);
  var t = document.getElementById(id + 'table');
  if (t) {
    t.style.borderColor = hotborder;
    t.style.borderWidth = hotborder === '' ? '0px' : borderwidth + 'px';
    t.style.borderStyle = 'solid';
  }
  var w = parseInt(borderwidth, 10) || 0;
  if (w && bc === '') {
    if (al === 'left') asi_shift(id, 'left', -w);
    if (val === 'top') asi_shift(id, 'top', -w);
    if (val === 'bottom') asi_shift(id, 'top', w);
    if (browser !== 'brIE' && (al === 'center' || al === 'right')) asi_shift(id, 'left', -w);
    if (browser === 'brIE' && al === 'right') asi_shift(id, 'left', w);
  }
}

function asi_l(el, browser, bg, background, backgroundto, backgd, setgrad, bordercolor, borderwidth, id, al, val) {
  asi_action(el, browser, bg, background, backgroundto, setgrad);
  var t = document.getElementById(id + 'table');
  if (t) {
    t.style.borderColor = bordercolor;
    t.style.borderWidth = bordercolor === '' ? '0px' : borderwidth + 'px';
  }
  var b = document.getElementById(id + 'btndiv');
  var w = parseInt(borderwidth, 10) || 0;
  if (b && w) {
    var l = parseInt(b.style.left, 10) || 0, tp = parseInt(b.style.top, 10) || 0;
    if (l < 0) b.style.left = (l + w) + 'px';
    if (tp < 0) b.style.top = (tp + w) + 'px';
    else if (tp > 0) b.style.top = (tp - w) + 'px';
  }
}

function asi_d(el, browser, bg, down, downto, downgd, setgrad, downborder, borderwidth) {
  asi_action(el, browser, bg, down, downto, setgrad);
  el.style.borderColor = downborder;
  el.style.borderWidth = downborder === '' ? '0px' : borderwidth + 'px';
}

function asi_u(doasync, el, browser, bg, hot, hotto, hotgd, setgrad, hotborder, clk, borderwidth) {
  asi_action(el, browser, bg, hot, hotto, setgrad);
  el.style.borderColor = hotborder;
  el.style.borderWidth = hotborder === '' ? '0px' : borderwidth + 'px';
  if (!doasync && clk !== '') return SubmitClick(clk, 'btnclick', false);
  return true;
}

function asi_selectedLook(el, sc, on) {
  var t = el.getElementsByTagName('table')[0];
  if (on) {
    el.style.border = '1px solid black';
    el.style.background = sc;
  } else {
    el.style.border = '0px';
    el.style.background = '';
  }
  if (t) t.style.top = '0px';
}

function asi_me(e, uid, action, el, hc, id) {
  if (action === 'or') {
    el.style.border = '1px solid black';
    el.style.background = hc;
    return;
  }
  var si = document.getElementById(id + 'SI');
  if (si && el.id === id + si.value) asi_selectedLook(el, hc, true);
  else asi_selectedLook(el, hc, false);
}

function asi_checkpopup(id) {
  if (!id) return;
  var p = document.getElementById(id.id + 'popup');
  if (p && p.style.display !== 'none' && maindiv === id) asi_docdown = false;
}

function asi_floating(id) {
  var d1 = document.getElementById(id + 'dragdiv1');
  return d1 !== null && d1.style.display === 'none';
}

function asi_dock(id) {
  var d1 = document.getElementById(id + 'dragdiv1');
  var d2 = document.getElementById(id + 'dragdiv2');
  if (d1) d1.style.display = '';
  if (d2) d2.style.display = 'none';
}

function asi_clearpos(id) {
  var t = document.getElementById(id + 'SST');
  var l = document.getElementById(id + 'SSL');
  if (t) t.value = '';
  if (l) l.value = '';
}

function asi_popup(iwclname, doasync, e, uid, clicktype, dragging, id, el, sc, txt, ic, cc, ci, ct, cv, it, cg, clk,
  ctext, cval) {
  if (el) {
    var img = document.getElementById(id + 'image');
    if (img) {
      if (it === 'Color' && cc) {
        img.innerHTML = '<div class="' + id + 'color" style="background:' + ic + ';border:1px solid gray;"></div>';
      } else if ((it === 'Image' || it === 'Custom' || it === 'Font') && ci && (cg !== '' || it === 'Font')) {
        // The picture stands for the chosen item: its text is the alternative.
        var pic = document.createElement('img');
        pic.src = cg;
        pic.alt = txt || '';
        pic.align = 'absmiddle';
        img.replaceChildren(pic);
      } else if ((it === 'Image' || it === 'Custom') && ci) {
        img.innerHTML = '';
      }
    }
    var tx = document.getElementById(id + 'text');
    if (tx && ct) tx.innerHTML = txt;
    var si = document.getElementById(id + 'SI');
    prevsel = si ? si.value : -1;
    var index = el.id.substring(id.length);
    if (si) si.value = index;
    document.getElementById(id + 'CV').value = cval;
    document.getElementById(id + 'CT').value = ctext;
    asSetValues(id);
    // A re-picked item keeps its selected look.
    if (prevsel !== -1 && String(prevsel) !== '-1' && String(prevsel) !== String(index)) {
      var old = document.getElementById(id + prevsel);
      if (old) asi_selectedLook(old, sc, false);
    }
    asi_selectedLook(el, sc, true);
    prevsel = -1;
  }
  if (!popup) popup = document.getElementById(id + 'popup');
  if (!maindiv) maindiv = document.getElementById(id);
  if (!clicktype) {
    clicktype = 'docmousedown';
    if (!popup) return true;
    id = popup.id.substring(0, popup.id.length - 5);
  }
  var p = document.getElementById(id + 'popup');
  if (!p) return true;
  var floating = asi_floating(id);
  var expanded = p.style.display !== 'none';
  if (ASI_sst === null) ASI_sst = document.getElementById(id + 'SST');
  if (ASI_ssl === null) ASI_ssl = document.getElementById(id + 'SSL');

  if (clicktype === 'ddbclick' || clicktype === 'captionclick') {
    if (!floating && !expanded) {
      p.style.top = asHeight + 'px';
      p.style.left = '0px';
      p.style.display = '';
      popup = p;
      maindiv = document.getElementById(id);
      asi_docdown = true;
      asi_expanded(id, true);
    } else if (!floating) {
      p.style.display = 'none';
      popup = null;
      maindiv = null;
      asi_docdown = false;
      asi_expanded(id, false);
    } else {
      p.style.top = asHeight + 'px';
      p.style.left = '0px';
      asi_clearpos(id);
      ASI_sst = null;
      ASI_ssl = null;
      asi_dock(id);
      asSetValues(id);
      popup = p;
      maindiv = document.getElementById(id);
      asi_docdown = true;
    }
  } else if (clicktype === 'itemclick') {
    if (!floating) {
      p.style.display = 'none';
      asi_docdown = false;
      asi_expanded(id, false);
    }
    popup = null;
    maindiv = null;
    if (iwclname && doasync) {
      processAjaxEvent('onAsyncClick', iwclname, id + '.DoAsyncClick', true, null, true);
    } else if (clk !== '' && clk !== undefined) {
      return SubmitClick(clk, 'btnclick', false);
    }
  } else if (clicktype === 'captionclose') {
    asi_dock(id);
    asi_clearpos(id);
    asSetValues(id);
    p.style.display = 'none';
    asi_docdown = false;
    popup = null;
    maindiv = null;
    ASI_ssl = null;
    ASI_sst = null;
    asi_expanded(id, false);
  } else if (clicktype === 'docmousedown') {
    // A mouse-down inside the drop-down or on the button is not outside.
    var target = e && e.target ? e.target : null;
    var inside = false;
    for (var n = target; n; n = n.parentNode) {
      if (n === p || n === maindiv) { inside = true; break; }
    }
    if (!floating && expanded && !inside) {
      p.style.display = 'none';
      asi_docdown = false;
      popup = null;
      maindiv = null;
      asi_expanded(id, false);
    }
  }
  return true;
}

function asi_dopopup(clicktype, id, uid, drag) {
  return asi_popup(null, false, null, id, clicktype, drag, uid);
}

function ASIgetPositionDiv(id) {
  var el = typeof id === 'string' ? document.getElementById(id) : id;
  var l = 0, t = 0;
  for (var o = el; o; o = o.offsetParent) { l += o.offsetLeft; t += o.offsetTop; }
  DivStartLeft = l;
  DivStartTop = t;
  DivEndLeft = l + (el ? el.offsetWidth : 0);
  DivEndTop = t + (el ? el.offsetHeight : 0);
}

function ASIshowWindowedObjects(show, id) {
  // Current browsers draw positioned content above form elements; only
  // the old family needs the hiding.
  if (!ie) return;
  ASIgetPositionDiv(id);
  var tags = ['SELECT', 'OBJECT', 'APPLET', 'EMBED'];
  for (var k = 0; k < tags.length; k++) {
    var list = document.getElementsByTagName(tags[k]);
    for (var i = 0; i < list.length; i++) {
      var o = list[i];
      if (!o.id) continue;
      if (show) { o.style.visibility = 'visible'; continue; }
      ASIgetPositionDiv(o);
      o.style.visibility = 'hidden';
    }
  }
}

function ASI_cancelEvent() {
  if (window.event) window.event.returnValue = false;
  return false;
}

function asi_selectionClear() {
  if (document.selection && document.selection.empty) document.selection.empty();
  else if (window.getSelection) window.getSelection().removeAllRanges();
}

function ASIStartDrag(id, e) {
  e = e || window.event;
  asi_docdown = false;
  document.onmousemove = ASIMouseMove;
  document.onmouseup = ASIMouseUp;
  ASI_id = id;
  ASI_exdiv = document.getElementById(id + 'popup');
  ASI_exl = ASI_exdiv.offsetLeft;
  ASI_ext = ASI_exdiv.offsetTop;
  ASI_sst = document.getElementById(id + 'SST');
  ASI_ssl = document.getElementById(id + 'SSL');
  ASI_startx = e.clientX;
  ASI_starty = e.clientY;
  ASI_IsDown = true;
  ASI_HasMoved = false;
  if (e.preventDefault) e.preventDefault();
  return false;
}

function ASIMouseMove(e) {
  if (!ASI_IsDown) return true;
  e = e || window.event;
  popup = null;
  maindiv = null;
  asi_selectionClear();
  var d1 = document.getElementById(ASI_id + 'dragdiv1');
  var d2 = document.getElementById(ASI_id + 'dragdiv2');
  if (d1) d1.style.display = 'none';
  if (d2) d2.style.display = '';
  if (!ASI_HasMoved) {
    ASI_mx = ASI_startx - ASI_exl;
    ASI_my = ASI_starty - ASI_ext;
    ASI_HasMoved = true;
  }
  ASI_exdiv.style.left = (e.clientX - ASI_mx) + 'px';
  ASI_exdiv.style.top = (e.clientY - ASI_my) + 'px';
  return false;
}

function ASIMouseUp() {
  asi_selectionClear();
  if (ASI_HasMoved && ASI_ssl && ASI_sst) {
    ASI_ssl.value = parseInt(ASI_exdiv.style.left, 10) || 0;
    ASI_sst.value = parseInt(ASI_exdiv.style.top, 10) || 0;
    asSetValues(ASI_ssl.id.substring(0, ASI_ssl.id.length - 3));
  }
  ASI_IsDown = false;
  ASI_HasMoved = false;
  document.onmousemove = null;
  document.onmouseup = null;
}

function asSetValues(id) {
  var h = FindElem(id);
  if (!h) return;
  var si = document.getElementById(id + 'SI');
  var t = document.getElementById(id + 'SST');
  var l = document.getElementById(id + 'SSL');
  h.value = (si ? si.value : '-1') + '^' + (t ? t.value : '') + '^' + (l ? l.value : '') + '^';
  if (!containsName(id)) window.ChangedControls = (window.ChangedControls || '') + id + ',';
}

// The drop-down's items in their order.
function asi_items(id) {
  var p = document.getElementById(id + 'popup');
  return p ? p.querySelectorAll('div.' + id + 'border') : [];
}

// Marks both parts of the button as open or closed.
function asi_expanded(id, open) {
  var parts = ['cell', 'ddb'];
  for (var i = 0; i < parts.length; i++) {
    var el = document.getElementById(id + parts[i]);
    if (el) el.setAttribute('aria-expanded', open ? 'true' : 'false');
  }
}

// The picked item, else the first, takes the focus.
function asi_focusitem(id) {
  var items = asi_items(id);
  if (!items.length) return;
  var si = document.getElementById(id + 'SI');
  var el = si ? document.getElementById(id + si.value) : null;
  (el || items[0]).focus();
}

function asi_isopen(id) {
  var p = document.getElementById(id + 'popup');
  return !!p && p.style.display !== 'none';
}

// A click on the button's own part (with a separate drop-down part): the
// picked item once more, or, with nothing picked, the drop-down.
function asi_body(id, uid, adrag, ce) {
  var si = document.getElementById(id + 'SI');
  if (!si || si.value === '' || si.value === '-1') {
    if (!asi_isopen(id)) asi_dopopup('ddbclick', id, uid, adrag);
    return;
  }
  var f = window[ce + 'cef'];
  if (typeof f === 'function') f(id);
  if (asi_isopen(id) && !asi_floating(id)) asi_dopopup('ddbclick', id, uid, adrag);
}

// Keys on the button's parts.
function asi_key(e, id, uid, adrag, part, ce) {
  e = e || window.event;
  var k = e.key;
  var press = k === 'Enter' || k === ' ' || k === 'Spacebar';
  var down = k === 'ArrowDown' || k === 'Down';
  if (!press && !down) return true;
  if (e.preventDefault) e.preventDefault();
  if (part === 'body' && press) {
    var wasOpen = asi_isopen(id);
    asi_body(id, uid, adrag, ce);
    if (!wasOpen && asi_isopen(id)) asi_focusitem(id);
    return false;
  }
  if (!asi_isopen(id)) asi_dopopup(part === 'caption' ? 'captionclick' : 'ddbclick', id, uid, adrag);
  else if (press && !asi_floating(id)) { asi_dopopup('ddbclick', id, uid, adrag); return false; }
  if (asi_isopen(id)) asi_focusitem(id);
  return false;
}

// Keys on an item: Enter and Space pick it, the arrows go to the others.
function asi_itemkey(e, el, id) {
  e = e || window.event;
  var k = e.key;
  var items = asi_items(id);
  var at = -1;
  for (var i = 0; i < items.length; i++) if (items[i] === el) at = i;
  var to = -1;
  if (k === 'ArrowRight' || k === 'ArrowDown' || k === 'Right' || k === 'Down') to = Math.min(items.length - 1, at + 1);
  else if (k === 'ArrowLeft' || k === 'ArrowUp' || k === 'Left' || k === 'Up') to = Math.max(0, at - 1);
  else if (k === 'Home') to = 0;
  else if (k === 'End') to = items.length - 1;
  if (to >= 0) {
    if (e.preventDefault) e.preventDefault();
    items[to].focus();
    return false;
  }
  if (k === 'Enter' || k === ' ' || k === 'Spacebar') {
    if (e.preventDefault) e.preventDefault();
    var docked = !asi_floating(id);
    var r = el.onmousedown ? el.onmousedown.call(el, e) : true;
    // A pick closes the docked drop-down: the focus goes back to the button.
    if (docked) { var b = document.getElementById(id + 'cell'); if (b) b.focus(); }
    return r;
  }
  return true;
}

// The open drop-down of the control holding the element, if any.
function asi_ownerOf(n) {
  for (; n; n = n.parentNode) {
    if (n.id && /popup$/.test(n.id) && document.getElementById(n.id.substring(0, n.id.length - 5) + 'SI')) {
      return n.id.substring(0, n.id.length - 5);
    }
  }
  return null;
}

if (document.addEventListener) {
  document.addEventListener('mousedown', function (e) {
    if (asi_docdown) asi_popup(null, false, e);
  });
  // Escape closes the open drop-down: the docked one wherever the focus is,
  // a floating one when the focus is in it; the focus goes back to the
  // button when it was in the drop-down.
  document.addEventListener('keydown', function (e) {
    if (e.key !== 'Escape' && e.key !== 'Esc') return;
    var inside = asi_ownerOf(document.activeElement);
    var id = null;
    if (inside && asi_isopen(inside)) id = inside;
    else if (popup && popup.style.display !== 'none') id = popup.id.substring(0, popup.id.length - 5);
    if (!id) return;
    if (asi_floating(id)) asi_popup(null, false, null, id, 'captionclose', true, id);
    else asi_dopopup('ddbclick', id, id, false);
    if (inside === id) { var b = document.getElementById(id + 'cell'); if (b) b.focus(); }
    if (e.preventDefault) e.preventDefault();
  });
  // The focus leaving a control closes its docked drop-down.
  document.addEventListener('focusin', function (e) {
    if (!popup || !maindiv || popup.style.display === 'none' || maindiv.contains(e.target)) return;
    var id = popup.id.substring(0, popup.id.length - 5);
    if (!asi_floating(id)) asi_dopopup('ddbclick', id, id, false);
  });
}
