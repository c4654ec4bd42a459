// Element and position functions of the menus, and the menu engine that the
// main menu's functions (QVOMENU.js) and the popup menu's "p_" functions
// (QVOPOPUPMENU.js) run on, each engine with its own state. Served as
// /js/QVOMENUUTIL.js and, the same text, as /js/QVOPOPUPMENUUTIL.js.

function getStyleObject(objectId, doc) {
  var e = (doc || document).getElementById(objectId);
  return e ? e.style : false;
}

function changeObjectVisibility(objectId, newVisibility) {
  var s = getStyleObject(objectId);
  if (!s) return false;
  s.visibility = newVisibility;
  return true;
}

function qvoElement(e) { return typeof e === 'string' ? document.getElementById(e) : e; }

function getElementHeight(Elem) { var e = qvoElement(Elem); return e ? e.offsetHeight : 0; }

function getElementWidth(Elem) { var e = qvoElement(Elem); return e ? e.offsetWidth : 0; }

// Positions are measured from the box a menu's DIV is placed in (its offset
// parent), so that a menu lands beside its label however the page nests the
// control; without a menu DIV, from the page.
function qvoOrigin(menuId) {
  var m = menuId ? document.getElementById(menuId) : null;
  var base = m ? m.offsetParent : null;
  if (!base || base === document.body || base === document.documentElement)
    return { left: -window.pageXOffset, top: -window.pageYOffset };
  var r = base.getBoundingClientRect();
  return { left: r.left + base.clientLeft - base.scrollLeft, top: r.top + base.clientTop - base.scrollTop };
}

function getElementLeft(Elem, IW, menuId) {
  var e = qvoElement(Elem);
  return e ? e.getBoundingClientRect().left - qvoOrigin(menuId).left : 0;
}

function getElementTop(Elem, IW, menuId) {
  var e = qvoElement(Elem);
  return e ? e.getBoundingClientRect().top - qvoOrigin(menuId).top : 0;
}

// Client-event functions pass the global event on; where a browser has none
// it is a placeholder.
window.addEventListener('load', function () { if (!('event' in window)) window.event = {}; });

// Text safe inside a double-quoted attribute that the menus write.
function qvoAttr(s) {
  return String(s).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/'/g, '&#39;')
    .replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function qvoTruthy(v) { return v === true || String(v).toLowerCase() === 'true'; }

// A menu engine. o.prefix starts the names of the functions its markup
// calls ("" or "p_"), o.showSubMenu names the function that opens a
// submenu, o.closeDelay is how long menus stay after the pointer left them
// (ms), and o.closeOther closes the other kind of menu.
function QVOMenuEngine(o) {
  var P = o.prefix;
  var S = {
    hoverColor: '#A6CAF0', hoverColorTo: '#A6CAF0', blend1: 'none', blend2: 'none', hoverDirection: 'none',
    itemColor: '#FFFFFF', rootItemColor: '#F0F0F0', rootItemColorTo: '', rootBorderColor: '#F0F0F0',
    prevRootBorderColor: '#F0F0F0', openOnClick: true, iconBackground: '#F0F0F0', prevIconBackground: '#F0F0F0',
    iconBackgroundTo: '', hideWindowed: true, hoverFontColor: '#000000', fontColor: '#000000',
    prevFontColor: '#000000', useBorderWidth: false, hoverBorderColor: '#3399FF', rootBorderWidth: 1,
    rootHoverFontColor: '#000000', rootFontColor: '#000000', prevRootFontColor: '#000000', opacity: 100,
    fadeSteps: 0, showIcons: true, itemSpacing: 3, useImage: false, rootHoverColor: '', rootHoverColorTo: '',
    rootBorderHoverColor: '', rootDownColor: '', rootDownColorTo: '', rootGradientDirection: '1',
    frameworkMode: true,
    Browser: 'Moz', subMenuGlyph: '%isunicode%', menuProp: '',
    tier: [], menuActive: [], activeMenu: [], menuWidths: [],
    open: [],        // open menus, oldest first: { id, number, width, height }
    idName: '',      // the menu whose bar is in use
    rootMenu: null,  // the root cell shown raised or pressed
    timer: null, fades: {}, hidden: []
  };
  var E = { state: S };
  // Marks this engine's menus apart from the other kind's.
  var kind = P || 'm';
  // An enabled item row (or submenu label) is focusable; the keys below
  // move between them.
  var itemKeys = function (tier, checkable, checked) {
    return ' tabindex="0" role="' + (checkable ? 'menuitemcheckbox" aria-checked="' + !!checked : 'menuitem') +
      '" data-qvoitem="' + (parseInt(tier, 10) || 0) + '"';
  };
  var byId = function (id) { return document.getElementById(id); };
  var menuOf = function (id) { return String(id).split('_')[0]; };
  var write = function (html) { document.write(html); };
  var spacing = function (v) { return S.Browser === 'Moz' ? 0 : (parseInt(v, 10) || 0); };
  var opacityStyle = function (op) {
    op = parseInt(op, 10);
    return op < 100 ? 'filter:alpha(opacity=' + op + ');opacity:' + op / 100 + ';' : '';
  };
  var cellBorder = function (c) { return S.useBorderWidth ? 'border:1px solid ' + c + ';' : ''; };
  var gradient = function (from, to, horizontal) {
    return to ? 'background-image:linear-gradient(to ' + (horizontal ? 'right' : 'bottom') + ',' + from + ',' + to +
      ');' : '';
  };
  var picture = function (url, id) {
    // Pictures beside a caption, or a check mark whose state the row tells:
    // nothing to announce.
    return '<img' + (id ? ' id="' + id + '"' : '') + ' src="' + qvoAttr(url) + '" alt="" border="0" align="absmiddle">';
  };
  // Tier of an open menu: the tier array, else its depth in its id.
  var tierOf = function (m) {
    var t = S.tier[m.number];
    return typeof t === 'number' ? t : m.id.split('_').length - 2;
  };
  var isOpen = function (id) {
    for (var i = 0; i < S.open.length; i++) if (S.open[i].id === id) return true;
    return false;
  };

  E.getBrowser = function () {
    var ua = navigator.userAgent;
    S.Browser = /MSIE|Trident/.test(ua) ? 'IE' : /Opera|OPR\//.test(ua) ? 'Opera' : document.layers ? 'NS' : 'Moz';
  };

  E.setProperties = function (a, id) {
    if (!a) return;
    var has = function (k) { return a[k] !== undefined && a[k] !== null; };
    var set = function (name, k, f) { if (has(k)) S[name] = f ? f(String(a[k])) : String(a[k]); };
    var num = function (v) { return parseInt(v, 10) || 0; };
    S.menuProp = id;
    if (has(5)) S.prevRootBorderColor = S.rootBorderColor;
    if (has(7)) S.prevIconBackground = S.iconBackground;
    if (has(13)) S.prevFontColor = S.fontColor;
    if (has(18)) S.prevRootFontColor = S.rootFontColor;
    set('hoverColor', 0); set('hoverColorTo', 1); set('itemColor', 2); set('rootItemColor', 3);
    set('rootItemColorTo', 4); set('rootBorderColor', 5);
    set('openOnClick', 6, function (v) { return v === '0'; });
    set('iconBackground', 7);
    // The blend colours stay from the last array that had them.
    if (has(8) && a[8] !== 'none') S.blend1 = String(a[8]);
    if (has(9) && a[9] !== 'none') S.blend2 = String(a[9]);
    set('hoverDirection', 10);
    set('hideWindowed', 11, function (v) { return v === 'true'; });
    set('hoverFontColor', 12); set('fontColor', 13);
    set('useBorderWidth', 14, function (v) { return v === '-1'; });
    set('hoverBorderColor', 15); set('rootBorderWidth', 16, num); set('rootHoverFontColor', 17);
    set('rootFontColor', 18); set('opacity', 19, num); set('fadeSteps', 20, num);
    set('showIcons', 21, qvoTruthy); set('itemSpacing', 22, spacing); set('useImage', 23, qvoTruthy);
    set('iconBackgroundTo', 24); set('rootHoverColor', 25); set('rootHoverColorTo', 26);
    set('rootBorderHoverColor', 27); set('rootDownColor', 28); set('rootDownColorTo', 29);
    set('rootGradientDirection', 30); set('frameworkMode', 31, qvoTruthy);
  };

  E.setPropsTier = function (arrayProp) {
    if (o.closeOther) o.closeOther();
    if (arrayProp) S.tier = arrayProp;
  };

  // ---- Markup written while the page loads ----

  var barStart = function (width, arProp, visProp, subMenuImg) {
    S.subMenuGlyph = subMenuImg;
    var name = visProp.substring(0, visProp.length - 5);
    write('<table cellpadding="0" cellspacing="0" border="0"' + (width ? ' width="' + width + '"' : '') +
      ' onmouseover="' + P + 'setPropsTier(' + arProp + ');' + P + 'setProperties(' + visProp + ',\'' + name +
      '\');"><tr>');
  };
  E.startMenuBar = function (arProp, visProp, subMenuImg) { barStart(0, arProp, visProp, subMenuImg); };
  E.startPopupMenuBar = function (width, arProp, visProp, subMenuImg) { barStart(width, arProp, visProp, subMenuImg); };
  E.endMenuBar = function () { write('</tr></table>'); };
  E.endPopupMenuBar = E.endMenuBar;

  var rootCell = function (ID, align, rootHeight, handlers, rootImg, label) {
    write('<td id="lb' + ID + '" class="' + menuOf(ID) + 'root" nowrap style="cursor:pointer;box-sizing:border-box;' +
      (parseInt(rootHeight, 10) > 0 ? 'height:' + parseInt(rootHeight, 10) + 'px;' : '') + 'text-align:' +
      String(align).toLowerCase() + ';"' + handlers + '><div id="lbl' + ID + '">' +
      (rootImg ? picture(rootImg) : '') + '&nbsp;' + label + '</div></td>');
  };
  var loadCall = function (arrayProp, ID) {
    return P + 'setProperties(' + arrayProp + ',\'' + menuOf(ID) + '\');' + P + 'menuOver();';
  };

  // Root cells are reached with Tab: Enter, Space or Down opens a root's
  // menu at its first item, and a root without a menu clicks.
  var rootKeys = function (menuNumber, align) {
    return ' tabindex="0" role="menuitem"' + (menuNumber ? ' aria-haspopup="true" data-qvoopen="' +
      (parseInt(menuNumber, 10) || 0) + '" data-qvoalign="' + qvoAttr(align) + '"' : ' data-qvokey="1"');
  };

  E.menuLabel = function (label, menuNumber, width, align, ID, rootHeight, arrayProp, clientScript, rootImg, icount) {
    var args = '(' + menuNumber + ',event,\'' + align + '\',\'' + ID + '\',' + (parseInt(icount, 10) || 0) + ');';
    var over = loadCall(arrayProp, ID) + (S.openOnClick ? 'openMenu' : 'showMenu') + args;
    var click = qvoTruthy(clientScript) ? ID + '(this);' : S.openOnClick ? 'showMenu' + args : '';
    rootCell(ID, align, rootHeight, ' onmouseover="' + over + '" onmouseout="menuOut();"' +
      (click ? ' onclick="' + click + '"' : '') + rootKeys(menuNumber, align), rootImg, label);
  };

  E.menuLabelBlank = function (label, menuNumber, width, align, ID, rootHeight, arrayProp, clientScript, rootImg) {
    var over = loadCall(arrayProp, ID) + (S.openOnClick ? 'openMenuBlank(\'' + ID + '\');'
      : 'showMenuBlank(' + menuNumber + ',event,\'' + ID + '\');');
    var click = 'pressedButton(this);' + (qvoTruthy(clientScript) ? ID + '(this);'
      : 'return ' + menuOf(ID) + 'SubmitValue(\'' + ID + '\');');
    rootCell(ID, align, rootHeight, ' onmouseover="' + over + '" onmouseout="menuOut();" onclick="' + click + '"' +
      rootKeys(0), rootImg, label);
  };

  E.popupMenuLabel = function (label, menuNumber, width, align, ID) {
    write('<td id="lb' + ID + '" class="' + menuOf(ID) + 'root"><div id="lbl' + ID + '">' + label + '</div></td>');
  };

  E.startMenu = function (menuNumber, width, tierNum, border, ID, zindex, backgroundImg, opacity) {
    S.menuWidths[menuNumber] = width;
    write('<div id="' + ID + '" name="' + ID + '" class="myMenu" data-qvokind="' + kind + '" role="menu" ' +
      'style="position:absolute;left:0px;top:0px;' +
      'visibility:hidden;z-index:' + (parseInt(zindex, 10) || 0) + ';" onmouseover="' + P + 'menuOver();" ' +
      'onmouseout="' + P + 'menuOut();"><table cellpadding="0" cellspacing="0" border="0" style="border:1px solid ' +
      border + ';border-collapse:collapse;width:' + (parseInt(width, 10) || 150) + 'px;' +
      (backgroundImg ? 'background-image:url(\'' + qvoAttr(backgroundImg) + '\');' : '') + '">');
  };

  E.endMenu = function () { write('</table></div>'); };

  // The cells of an item row: icon, text, right (or arrow) cell.
  var cellsOf = function (ID) {
    var label = byId('lb' + ID);
    return { row: label || byId(ID), icon: byId(ID + 'i'), text: byId(ID + 't'), right: byId(ID + 'o') || byId('l' + ID),
             sub: !!label };
  };

  var iconCell = function (ID, menu, show, color, colorTo, checked, content, extra) {
    if (!qvoTruthy(show)) return '';
    return '<td id="' + ID + 'i"' + (checked ? ' class="' + menu + 'checked"' : '') + (extra || '') +
      ' data-color="' + color +
      '" data-colorto="' + (colorTo || '') + '" style="width:20px;min-width:20px;text-align:center;' +
      (checked ? '' : 'background-color:' + color + ';' + gradient(color, colorTo, true)) +
      cellBorder(checked ? S.hoverColor : color) + '">' + content + '</td>';
  };
  var checkMark = function (imgCheck) {
    // The row's aria-checked tells the state; the mark is only drawn.
    if (imgCheck === '%isunicode%')
      return '<span aria-hidden="true" style="font-family:Arial;font-size:9pt;font-weight:bold">v</span>';
    if (imgCheck) return picture(imgCheck);
    return '<span aria-hidden="true" style="font-family:Webdings">a</span>';
  };
  var itemTable = function (ID, itemSpacing, useImage) {
    return '<div id="' + ID + 'div"><table cellpadding="' + spacing(itemSpacing) + '" cellspacing="0" border="0" ' +
      'style="width:100%;border-collapse:collapse;background-color:' +
      (qvoTruthy(useImage) ? 'transparent' : S.itemColor) + ';"><tr>';
  };
  var itemBackground = function (useImage) { return qvoTruthy(useImage) ? 'transparent' : S.itemColor; };

  E.menuItem = function (label, menuItemNumber, tier, ID, imgSource, showIcon, iconColor, itemHeight, opacity,
                         useImage, itemSpacing, clientScript, enabled, checked, iconColorTo, imgCheck, checkable) {
    var menu = menuOf(ID), on = qvoTruthy(enabled), ce = qvoTruthy(clientScript), chk = qvoTruthy(checked);
    var bg = itemBackground(useImage);
    var height = (parseInt(itemHeight, 10) || 0) - (S.useBorderWidth ? 2 : 0);
    var handlers = on ? ' onmouseover="' + P + 'menuItemHighlight(this,' + (parseInt(tier, 10) || 0) + ');" ' +
      'onmouseout="' + P + 'menuItemNormal(this,event);"' +
      (ce ? '' : ' onclick="return ' + menu + 'SubmitValue(\'' + ID + '\');"') +
      itemKeys(tier, chk || qvoTruthy(checkable), chk) : '';
    var icon = chk ? checkMark(imgCheck) : imgSource ? picture(imgSource, ID + 'img') : '&nbsp;';
    // A client item's script sits on its text cell; the picture and right
    // cells belong to the same item, so a click there runs it too.
    var fwd = ce && on ? ' onclick="document.getElementById(\'' + ID + 't\').click();"' : '';
    write('<tr><td id="' + ID + '" style="padding:0;height:' + height + 'px;cursor:' + (on ? 'pointer' : 'default') +
      ';' + opacityStyle(opacity) + '"' + handlers + '>' + itemTable(ID, itemSpacing, useImage) +
      iconCell(ID, menu, showIcon, iconColor, iconColorTo, chk, icon, fwd) +
      '<td id="' + ID + 't" class="' + menu + (on ? 'textItem' : 'disabled') + '" nowrap style="' + cellBorder(bg) +
      '"' + (ce && on ? ' onclick="' + ID + '(this);"' : '') + '>&nbsp;' + label + '</td>' +
      '<td id="' + ID + 'o"' + fwd + ' style="width:20px;min-width:20px;' + cellBorder(bg) +
      '">&nbsp;</td></tr></table></div></td></tr>');
  };

  E.subMenuLabel = function (label, menuNumber, menuItemNumber, tier, myAlign, ID, imgSource, showIcon, iconColor,
                             itemHeight, opacity, useImage, itemSpacing, enabled, iconColorTo) {
    var menu = menuOf(ID), on = qvoTruthy(enabled);
    var bg = itemBackground(useImage);
    var height = (parseInt(itemHeight, 10) || 0) - (S.useBorderWidth ? 2 : 0);
    var handlers = on ? ' onmouseover="' + P + 'menuOver();' + o.showSubMenu + '(' + menuNumber + ',event,' +
      (parseInt(tier, 10) || 0) + ',\'' + myAlign + '\',\'' + ID + '\');" onmouseout="' + P + 'menuOut();"' +
      itemKeys(tier) + ' aria-haspopup="true" data-qvosub="' + ID + '"' : '';
    var arrow = S.subMenuGlyph === '%isunicode%' ? '<span style="font-size:9pt">&#9658;</span>'
      : S.subMenuGlyph ? picture(S.subMenuGlyph) : '<span style="font-family:Webdings">4</span>';
    write('<tr id="lb' + ID + '"><td style="padding:0;height:' + height + 'px;cursor:' + (on ? 'pointer' : 'default') +
      ';' + opacityStyle(opacity) + '"><div id="' + ID + 'l"' + handlers + '>' + itemTable(ID, itemSpacing, useImage) +
      iconCell(ID, menu, showIcon, iconColor, iconColorTo, false, imgSource ? picture(imgSource, ID + 'img') : '&nbsp;') +
      '<td id="' + ID + 't" class="' + menu + (on ? 'textItem' : 'disabled') + '" nowrap style="' + cellBorder(bg) +
      '">&nbsp;' + label + '</td><td id="l' + ID + '" class="' + menu + 'more" style="width:20px;min-width:20px;text-align:center;' +
      cellBorder(bg) + '">' + arrow + '</td></tr></table></div></div></td></tr>');
  };

  E.menuSpacer = function (sepColor, ID, showIcon, opacity, itemSpacing, itemColor, iconBackgroundColor, iconColorTo) {
    var icon = qvoTruthy(showIcon) ? '<td style="width:20px;height:4px;padding:0;background-color:' +
      iconBackgroundColor + ';' + gradient(iconBackgroundColor, iconColorTo, true) + '"></td>' : '';
    write('<tr><td id="' + ID + '" style="padding:0;' + opacityStyle(opacity) + '"><table cellpadding="0" ' +
      'cellspacing="0" border="0" style="width:100%;border-collapse:collapse;"><tr>' + icon +
      '<td style="padding:2px 0;background-color:' + itemColor + ';"><div style="height:1px;overflow:hidden;' +
      'background-color:' + sepColor + ';"></div></td></tr></table></td></tr>');
  };

  // ---- Looks ----

  // An item row in the hover look (on) or its own (off).
  var look = function (ID, on) {
    var c = cellsOf(ID);
    if (!c.row) return;
    var cells = [c.icon, c.text, c.right].filter(function (x) { return x; });
    var bg = on ? S.hoverColor : '';
    var ie = S.Browser === 'IE' && on && S.hoverDirection !== 'none' && S.hoverColorTo !== S.hoverColor;
    if (c.text) c.text.style.color = on ? S.hoverFontColor : '';
    if (c.right) c.right.style.color = on ? S.hoverFontColor : '';
    c.row.style.backgroundColor = bg;
    c.row.style.filter = ie ? 'progid:DXImageTransform.Microsoft.Gradient(GradientType=' + S.hoverDirection +
      ', StartColorStr=' + S.hoverColor + ', EndColorStr=' + S.hoverColorTo + ')' : '';
    cells.forEach(function (cell, k) {
      var own = cell === c.icon ? (cell.className ? S.hoverColor : cell.getAttribute('data-color')) : '';
      cell.style.backgroundColor = on ? S.hoverColor : own;
      if (cell === c.icon) cell.style.backgroundImage = on ? 'none' : '';
      if (!S.useBorderWidth) return;
      var edge = on && !ie ? S.hoverBorderColor : null;
      var inner = on ? S.hoverColor : (cell === c.icon ? own : S.itemColor);
      cell.style.borderTopColor = cell.style.borderBottomColor = edge || inner;
      cell.style.borderLeftColor = k === 0 && edge ? edge : inner;
      cell.style.borderRightColor = k === cells.length - 1 && edge ? edge : inner;
    });
  };

  var cancelTimers = function () {
    if (S.timer) clearTimeout(S.timer);
    S.timer = null;
  };
  var startTimers = function () {
    cancelTimers();
    S.timer = setTimeout(function () {
      S.timer = null;
      E.hideAllMenus();
      E.mOut();
    }, o.closeDelay);
  };
  E.menuOver = cancelTimers;
  E.menuOut = startTimers;

  E.menuItemHighlight = function (el, tier) {
    look(el.id, true);
    cancelTimers();
    E.hideAllMenusTier(tier);
  };

  E.menuItemNormal = function (el, e) {
    // Moves between the item's own cells are no leaving.
    if (e && e.relatedTarget && el.contains(e.relatedTarget)) return;
    look(el.id, false);
    startTimers();
  };

  // Root cells: raised under the pointer, pressed while their menu is open.
  var rootLook = function (el, pressed) {
    if (!el) return;
    var color = pressed ? S.rootDownColor : S.rootHoverColor;
    var colorTo = pressed ? S.rootDownColorTo : S.rootHoverColorTo;
    var w = S.rootBorderWidth + 'px';
    el.style.color = S.rootHoverFontColor;
    if (color) {
      el.style.backgroundColor = color;
      el.style.backgroundImage = colorTo ? gradient(color, colorTo, S.rootGradientDirection === '1')
        .replace(/^background-image:|;$/g, '') : 'none';
    }
    if (S.rootBorderHoverColor) {
      el.style.borderColor = S.rootBorderHoverColor;
      return;
    }
    var light = '#FFFFFF', dark = '#A0A0A0';
    el.style.borderStyle = 'solid';
    el.style.borderWidth = w;
    el.style.borderTopColor = el.style.borderLeftColor = pressed ? dark : light;
    el.style.borderBottomColor = el.style.borderRightColor = pressed ? light : dark;
    el.style.padding = pressed ? '2px 6px 0px 8px' : '1px 7px';
  };
  E.raiseButton = function (el) { rootLook(el, false); };
  E.pressedButton = function (el) { rootLook(el, true); };
  // Back to the look of the cell's own class.
  E.normalButton = function (el) {
    if (!el) return;
    ['color', 'backgroundColor', 'backgroundImage', 'borderColor', 'borderStyle', 'borderWidth', 'padding',
     'filter'].forEach(function (p) { el.style[p] = ''; });
  };

  E.mOut = function () {
    if (S.rootMenu) E.normalButton(S.rootMenu);
    S.rootMenu = null;
    S.idName = '';
  };

  // ---- Opening and closing ----

  var setOpacity = function (e, p) {
    e.style.opacity = p >= 100 ? '' : String(p / 100);
    e.style.filter = p >= 100 ? '' : 'alpha(opacity=' + Math.round(p) + ')';
  };

  E.fade = function (elem, fadeIn, steps, msec) {
    var e = qvoElement(elem);
    if (!e) return;
    steps = parseInt(steps, 10) || 1;
    if (S.fades[e.id]) clearInterval(S.fades[e.id]);
    var step = fadeIn ? 0 : steps;
    if (fadeIn) {
      setOpacity(e, 0);
      e.style.visibility = 'visible';
    }
    var stop = function () {
      clearInterval(S.fades[e.id]);
      delete S.fades[e.id];
    };
    S.fades[e.id] = setInterval(function () {
      if (fadeIn && !isOpen(e.id)) return stop();
      step += fadeIn ? 1 : -1;
      setOpacity(e, 100 * step / steps);
      if (fadeIn && step >= steps) {
        stop();
        setOpacity(e, 100);
      } else if (!fadeIn && step <= 0) {
        stop();
        e.style.visibility = 'hidden';
        setOpacity(e, 100);
      }
    }, msec || 25);
  };

  var overlaps = function (a, b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };

  E.showWindowedObjects = function (show, closedMenu) {
    var i;
    if (show) {
      for (i = S.hidden.length - 1; i >= 0; i--) {
        var h = S.hidden[i];
        if (closedMenu && h.menu !== closedMenu) continue;
        h.el.style.visibility = h.was;
        S.hidden.splice(i, 1);
      }
      return;
    }
    if (!S.open.length) return;
    var rects = S.open.map(function (m) { return byId(m.id).getBoundingClientRect(); });
    var box = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
    rects.forEach(function (r) {
      box.left = Math.min(box.left, r.left); box.top = Math.min(box.top, r.top);
      box.right = Math.max(box.right, r.right + 5); box.bottom = Math.max(box.bottom, r.bottom);
    });
    ['SELECT', 'IFRAME', 'OBJECT', 'APPLET', 'EMBED'].forEach(function (tag) {
      var list = document.getElementsByTagName(tag);
      for (var k = 0; k < list.length; k++) {
        var el = list[k], r = el.getBoundingClientRect();
        if (!overlaps(box, r) || S.hidden.some(function (x) { return x.el === el; })) continue;
        for (var m = 0; m < rects.length; m++) {
          if (!overlaps(rects[m], r)) continue;
          S.hidden.push({ el: el, menu: S.open[m].id, was: el.style.visibility });
          el.style.visibility = 'hidden';
          break;
        }
      }
    });
  };

  var openMenu = function (ID, number) {
    var div = byId(ID);
    if (!div || isOpen(ID)) return;
    S.open.push({ id: ID, number: number, width: div.offsetWidth, height: div.offsetHeight });
    S.menuActive[number] = true;
    S.activeMenu[number] = ID;
    if (S.hideWindowed) E.showWindowedObjects(false);
    if (S.fadeSteps > 0) {
      E.fade(div, true, S.fadeSteps);
    } else {
      setOpacity(div, 100);
      div.style.visibility = 'visible';
    }
  };

  var closeMenu = function (m) {
    var div = byId(m.id);
    S.open = S.open.filter(function (x) { return x !== m; });
    S.menuActive[m.number] = false;
    if (div) {
      if (S.fadeSteps > 0) E.fade(div, false, S.fadeSteps);
      else div.style.visibility = 'hidden';
    }
    // The row that opened a submenu loses its hover look; a root cell
    // keeps its own until the bar is left.
    if (m.id.split('_').length > 2) look(m.id, false);
    E.showWindowedObjects(true, m.id);
  };

  E.hideAllMenus = function (ID) {
    S.open.slice().forEach(function (m) { if (m.id !== ID) closeMenu(m); });
  };

  E.hideAllMenusTier = function (tierNum, ID) {
    tierNum = parseInt(tierNum, 10) || 0;
    S.open.slice().forEach(function (m) { if (m.id !== ID && tierOf(m) > tierNum) closeMenu(m); });
  };

  var place = function (ID, left, top) {
    var div = byId(ID);
    if (!div) return false;
    div.style.left = Math.round(left) + 'px';
    div.style.top = Math.round(top) + 'px';
    return true;
  };

  // How far a menu whose box is r moves up to end inside the window: as far
  // as needed, never past the window's top. A menu of a bar (the bar's
  // element given) never moves onto the bar, so that its roots stay in
  // sight and no item comes under the pointer: one below the bar stops at
  // it, and a drop-down with no room below opens above the bar when it fits
  // there; one above the bar ends at its top.
  var rise = function (r, bar, dropDown) {
    var h = document.documentElement.clientHeight;
    var up = r.bottom > h ? Math.max(h - r.bottom, -r.top) : 0;
    var b = bar ? bar.getBoundingClientRect() : null;
    if (!b || r.left >= b.right || r.right <= b.left) return up;
    if (r.top > (b.top + b.bottom) / 2) {
      if (dropDown && r.bottom > h && r.height <= b.top) return b.top - r.height - r.top;
      return Math.max(up, Math.min(0, b.bottom - r.top));
    }
    return Math.min(up, Math.max(b.top - r.bottom, -r.top));
  };

  // A menu that would pass the window's right or bottom edge moves back
  // inside it: to the other side of what opened it when it fits there
  // (flipAt, the window x its right edge then meets), else along the edge;
  // never past the left or top edge, nor onto the bar it hangs from (bar).
  var keepInside = function (ID, flipAt, bar, dropDown) {
    var div = byId(ID), root = document.documentElement;
    if (!div) return;
    var r = div.getBoundingClientRect(), dx = 0;
    if (r.right > root.clientWidth)
      dx = typeof flipAt === 'number' && flipAt >= r.width ? flipAt - r.width - r.left
        : Math.max(root.clientWidth - r.right, -r.left);
    var dy = rise({ left: r.left + dx, right: r.right + dx, top: r.top, bottom: r.bottom, height: r.height }, bar,
                  dropDown);
    if (dx) div.style.left = Math.round(parseFloat(div.style.left) + dx) + 'px';
    if (dy) div.style.top = Math.round(parseFloat(div.style.top) + dy) + 'px';
  };
  // The main menu's bar: its control's box.
  var barOf = function (ID) { return P ? null : byId(menuOf(ID)); };


  E.showMenu = function (menuNumber, eventObj, align, ID, icount) {
    var label = byId('lb' + ID);
    if (S.rootMenu && S.rootMenu !== label) E.normalButton(S.rootMenu);
    E.pressedButton(label);
    S.rootMenu = label;
    S.idName = menuOf(ID);
    E.hideAllMenus(ID);
    var lbl = byId('lbl' + ID) || label;
    if (!lbl || !place(ID, getElementLeft(lbl, S.frameworkMode, ID),
                       1 + getElementTop(lbl, S.frameworkMode, ID) + getElementHeight(lbl) + 2 * S.rootBorderWidth))
      return;
    keepInside(ID, undefined, barOf(ID), true);
    openMenu(ID, parseInt(menuNumber, 10));
  };

  // With open on click: a root cell raises, unless its bar is in use.
  E.openMenu = function (menuNumber, eventObj, align, ID, icount) {
    if (S.idName === menuOf(ID)) return E.showMenu(menuNumber, eventObj, align, ID, icount);
    var label = byId('lb' + ID);
    if (S.rootMenu && S.rootMenu !== label) E.normalButton(S.rootMenu);
    S.rootMenu = label;
    E.raiseButton(label);
  };

  E.showMenuBlank = function (menuNumber, eventObj, ID) {
    var label = byId('lb' + ID);
    if (S.rootMenu && S.rootMenu !== label) E.normalButton(S.rootMenu);
    E.hideAllMenus();
    S.rootMenu = label;
    E.pressedButton(label);
  };

  E.openMenuBlank = function (ID) {
    if (S.idName === menuOf(ID)) return E.showMenuBlank(0, null, ID);
    var label = byId('lb' + ID);
    if (S.rootMenu && S.rootMenu !== label) E.normalButton(S.rootMenu);
    S.rootMenu = label;
    E.raiseButton(label);
  };

  E.showSubMenu = function (menuNumber, eventObj, tier, myAlign, ID) {
    cancelTimers();
    E.hideAllMenusTier(tier, ID);
    look(ID, true);
    var arrow = byId('l' + ID);
    if (!arrow || !place(ID, getElementLeft(arrow, S.frameworkMode, ID) + 2 * S.itemSpacing + 22,
                         getElementTop(arrow, S.frameworkMode, ID)))
      return;
    var parent = arrow.closest('.myMenu');
    keepInside(ID, parent ? parent.getBoundingClientRect().left : undefined, barOf(ID));
    openMenu(ID, parseInt(menuNumber, 10));
  };

  // The popup: beside the button, or the menu's label without one.
  E.popupShowMenu = function (menuNumber, eventObj, align, ID) {
    cancelTimers();
    E.hideAllMenus(ID);
    var menu = menuOf(ID);
    var anchor = byId('button' + menu) || byId(menu + 'Label');
    if (!anchor || !place(ID, getElementLeft(anchor, true, ID) + getElementWidth(anchor),
                          1 + getElementTop(anchor, true, ID)))
      return;
    keepInside(ID, anchor.getBoundingClientRect().left);
    openMenu(ID, parseInt(menuNumber, 10));
    // Opened from the keyboard: at its first item.
    if (eventObj && eventObj.type === 'click' && eventObj.detail === 0) focusFirst(ID);
  };

  // ---- Keyboard, Escape and clicks elsewhere ----

  var ownMenu = function (el) {
    var m = el && el.closest ? el.closest('.myMenu') : null;
    return m && m.getAttribute('data-qvokind') === kind ? m : null;
  };
  var ownOpener = function (el) {
    if (!el || !el.closest) return null;
    var root = el.closest('[data-qvoopen],[data-qvokey]');
    if (root && !P && /root$/.test(root.className)) return root;
    var button = el.closest('input[data-qvopopup]');
    return button && P ? button : null;
  };
  var itemsOf = function (menu) {
    return Array.prototype.filter.call(menu.querySelectorAll('[data-qvoitem]'), function (x) {
      return x.closest('.myMenu') === menu;
    });
  };
  var focusFirst = function (ID) {
    var menu = byId(ID);
    var items = menu ? itemsOf(menu) : [];
    if (items.length) items[0].focus();
  };
  // Where focus goes back when the menus close: the opener of the first
  // open menu.
  var opener = function () {
    if (!S.open.length) return null;
    var id = S.open[0].id;
    // A popup's own bar label is no stop: its button is the opener.
    var button = P ? byId('button' + menuOf(id)) : null;
    return button || byId('lb' + id) || byId('button' + menuOf(id));
  };
  var closeAll = function (refocus) {
    var back = opener();
    cancelTimers();
    E.hideAllMenus();
    E.mOut();
    if (refocus && back && back.focus) back.focus();
  };
  E.focusFirst = focusFirst;
  var openRoot = function (root) {
    var ID = root.id.substring(2);
    // As the pointer's arrival: the bar's settings, and the menu where
    // it opens on hover.
    root.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
    if (!isOpen(ID)) E.showMenu(root.getAttribute('data-qvoopen'), null, root.getAttribute('data-qvoalign'), ID, 0);
    focusFirst(ID);
  };
  // Left and Right go along the main menu's bar, from a root or from an
  // open menu's item; an open menu moves along with them.
  var stepRoot = function (from, step) {
    var bar = menuOf(from.id.substring(2));
    var roots = Array.prototype.filter.call(document.querySelectorAll('[data-qvoopen],[data-qvokey]'), function (x) {
      return /root$/.test(x.className) && x.id.substring(0, 2) === 'lb' && menuOf(x.id.substring(2)) === bar;
    });
    var at = roots.indexOf(from);
    if (at < 0 || roots.length < 2) return false;
    var next = roots[(at + step + roots.length) % roots.length], wasOpen = S.open.length > 0;
    closeAll(false);
    next.focus();
    if (wasOpen && next.hasAttribute('data-qvoopen')) openRoot(next);
    return true;
  };
  var isRight = function (key) { return key === 'ArrowRight' || key === 'Right'; };
  var isLeft = function (key) { return key === 'ArrowLeft' || key === 'Left'; };

  document.addEventListener('keydown', function (e) {
    var t = e.target, key = e.key;
    if (key === 'Escape' || key === 'Esc') {
      if (!S.open.length) return;
      closeAll(!!(ownMenu(t) || ownOpener(t)));
      return;
    }
    var root = ownOpener(t);
    if (root && !P && (isLeft(key) || isRight(key)) && /root$/.test(root.className)) {
      if (stepRoot(root, isRight(key) ? 1 : -1)) e.preventDefault();
      return;
    }
    if (root && root.hasAttribute('data-qvoopen') &&
        (key === 'Enter' || key === ' ' || key === 'Spacebar' || key === 'ArrowDown' || key === 'Down')) {
      e.preventDefault();
      openRoot(root);
      return;
    }
    var menu = ownMenu(t);
    if (!menu || !t.hasAttribute('data-qvoitem')) return;
    var barRoot = !P && S.open.length ? opener() : null;
    if (barRoot && barRoot.id.substring(0, 2) === 'lb' && barRoot.id.substring(2) === S.open[0].id &&
        ((isLeft(key) && !byId(menu.id + 'l')) || (isRight(key) && !t.getAttribute('data-qvosub')))) {
      if (stepRoot(barRoot, isRight(key) ? 1 : -1)) e.preventDefault();
      return;
    }
    var items = itemsOf(menu), at = items.indexOf(t);
    var sub = t.getAttribute('data-qvosub');
    if (key === 'ArrowDown' || key === 'Down' || key === 'ArrowUp' || key === 'Up') {
      e.preventDefault();
      var step = key === 'ArrowDown' || key === 'Down' ? 1 : -1;
      items[(at + step + items.length) % items.length].focus();
    } else if (sub && (key === 'Enter' || key === ' ' || key === 'Spacebar' || key === 'ArrowRight' ||
                       key === 'Right')) {
      e.preventDefault();
      t.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
      focusFirst(sub);
    } else if (key === 'ArrowLeft' || key === 'Left') {
      // Back to the row that opened this submenu.
      var row = byId(menu.id + 'l');
      if (!row) return;
      e.preventDefault();
      S.open.slice().forEach(function (m) { if (m.id === menu.id) closeMenu(m); });
      row.focus();
    } else if (!sub && (key === 'Enter' || key === ' ' || key === 'Spacebar')) {
      e.preventDefault();
      if (e.repeat) return;
      // The text cell holds a client event's click; a click there reaches
      // the row's own.
      var text = byId(t.id + 't'), back = opener();
      var returnTo = typeof IWFocusReturnTo === 'function' ? IWFocusReturnTo : function () {};
      // A submit the item makes brings the page back with the focus there.
      returnTo(back);
      try {
        (text || t).click();
      } finally {
        returnTo(null);
      }
      // The item ran and the menus closed: back to where they were opened.
      var now = document.activeElement;
      if (back && back.focus && !S.open.length && (!now || now === document.body || ownMenu(now))) back.focus();
    }
  });

  document.addEventListener('focusin', function (e) {
    var t = e.target;
    if (ownMenu(t) && t.hasAttribute('data-qvoitem')) {
      cancelTimers();
      E.hideAllMenusTier(parseInt(t.getAttribute('data-qvoitem'), 10) || 0, t.getAttribute('data-qvosub'));
      look(t.getAttribute('data-qvosub') || t.id, true);
      return;
    }
    // Focus that leaves the menus and their openers closes them.
    if (S.open.length && !ownOpener(t)) closeAll(false);
  });

  document.addEventListener('focusout', function (e) {
    var t = e.target;
    if (!ownMenu(t) || !t.hasAttribute('data-qvoitem')) return;
    // A submenu's row keeps its look while the submenu is open.
    var sub = t.getAttribute('data-qvosub');
    if (!sub || !isOpen(sub)) look(sub || t.id, false);
  });

  // A press anywhere but on the menus or their openers closes them.
  document.addEventListener('mousedown', function (e) {
    if (!S.open.length || ownMenu(e.target) || ownOpener(e.target)) return;
    closeAll(false);
  });

  return E;
}

// Each menu script lists the global names of its functions (qvoMenuKinds:
// the engine's getter and a map from global name to method); they are bound
// once this text has loaded, as it loads after them.
(window.qvoMenuKinds || []).forEach(function (kind) {
  Object.keys(kind.names).forEach(function (n) {
    window[n] = function () {
      var e = kind.get();
      return e[kind.names[n]].apply(e, arguments);
    };
  });
});
