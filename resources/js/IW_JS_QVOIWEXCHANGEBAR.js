// Exchange bar: builds the bar from the calls of the server's start script
// (caption band, item area, splitter, button list, icon strip), switches
// the active panel, moves the splitter, scrolls the icon strip, opens tree
// nodes, places controls hosted in panels and keeps the posted state text.
// One bar per page; its object is document.exchangebarObj.

var exchangebar_generator = 'QorServerForm';
var exchangebar_drag = null;

function exchangebar_el(obj, suffix) { return document.getElementById(obj.UniqueID + suffix); }
function exchangebar_cancelEvent(e) { e = e || window.event; if (e && e.preventDefault) e.preventDefault(); return false; }
function SetEBObj(obj) { document.exchangebarObj = obj; }

function EBFindElemEx(id, input) {
  var e = typeof FindElem === 'function' ? FindElem(id) : null;
  return e || document.getElementById(input ? id + '_INPUT' : id);
}

function EBSetHiddenInput(obj) {
  if (obj.Generator !== exchangebar_generator) return;
  var v = function (s) { var e = exchangebar_el(obj, s); return e ? e.value : ''; };
  var text = parseInt(v('VP'), 10) + '|' + v('SI') + '|' + v('AP') + '|';
  for (var i = 0; i < obj.PanelCount; i++) text += v('HT_' + i) + '#';
  var field = EBFindElemEx(obj.UniqueID, true);
  if (field) field.value = text + '|';
}

function exchangebar_setSelectedItem(obj, item) {
  exchangebar_el(obj, 'SI').value = String(item);
  EBSetHiddenInput(obj);
}

function exchangebar_font(bold, italic, underline, size, family) {
  return 'font-weight:' + (bold ? 'bold' : 'normal') + ';font-style:' + (italic ? 'italic' : 'normal') +
    ';text-decoration:' + (underline ? 'underline' : 'none') + ';font-size:' + size + 'pt;' +
    (family ? 'font-family:' + family + ';' : '');
}

function exchangebar_areaHeight(obj, visible) {
  return Math.max(0, obj.Height - (visible + 2) * obj.ButtonHeight - obj.SplitterHeight - 2 * obj.BorderSize);
}

function exchangebar_start(obj) {
  var n = obj.UniqueID;
  obj.frames = [];
  obj.itemCounter = 0;
  var bf = exchangebar_font(obj.ButtonFontBold, obj.ButtonFontItalic, obj.ButtonFontUnderline,
    obj.ButtonFontSize, obj.ButtonFontFamily);
  var lf = exchangebar_font(obj.LabelFontBold, obj.LabelFontItalic, obj.LabelFontUnderline,
    obj.LabelFontSize, obj.LabelFontFamily);
  var css = '#' + n + '_outbar{position:relative;box-sizing:border-box;width:' + obj.Width + 'px;height:' +
    obj.Height + 'px;overflow:hidden;border:' + obj.BorderSize + 'px solid ' + (obj.BorderColor || 'transparent') +
    ';' + obj.PanelColor + obj.BackgroundImage + ';z-index:3;}\n' +
    '.' + n + '_outitem,.' + n + '_outitemlist{position:relative;height:' + obj.ButtonHeight + 'px;overflow:hidden;}\n' +
    '.' + n + '_outButton,.' + n + '_outSelectButton{' + bf + 'color:' + obj.ButtonFontColor + ';display:block;height:' +
    obj.ButtonHeight + 'px;line-height:' + obj.ButtonHeight + 'px;overflow:hidden;cursor:pointer;white-space:nowrap;}\n' +
    '.' + n + '_outButton{' + obj.ButtonColor + '}\n.' + n + '_outSelectButton{' + obj.ButtonSelectColor + '}\n' +
    '.' + n + '_button{' + bf + 'color:' + obj.ButtonFontColor + ';}\n' +
    '.' + n + '_divider{' + lf + 'color:' + obj.LabelFontColor + ';}\n' +
    '.' + n + '_outcont a,.' + n + '_outcont a:visited,.' + n + '_outcont a:hover,.' + n + '_outcont a:active{' + lf +
    'color:' + obj.LabelFontColor + ';cursor:pointer;text-decoration:none;}\n' +
    '.' + n + '_splitter{height:' + obj.SplitterHeight + 'px;' + obj.SplitterColorTo + ';background-color:' +
    obj.SplitterColor + ';text-align:center;overflow:hidden;cursor:n-resize;line-height:0;}\n';
  var style = document.createElement('style');
  style.appendChild(document.createTextNode(css));
  var listHeight = obj.VisiblePanels * obj.ButtonHeight;
  var html = '<div id="' + n + '_Caption" style="height:' + obj.ButtonHeight + 'px"></div>' +
    '<div id="' + n + '_Panel" style="overflow:auto;height:' + exchangebar_areaHeight(obj, obj.VisiblePanels) + 'px"></div>' +
    (obj.SplitterHeight > 0 ? '<div id="' + n + '_Splitter" class="' + n + '_splitter">' +
      (obj.SplitterImage ? '<img src="' + obj.SplitterImage + '" alt="" ondragstart="return false;">' : '') + '</div>' : '') +
    '<div id="' + n + '_List" style="overflow:hidden;height:' + (listHeight || 1) + 'px"></div>' +
    '<div id="' + n + '_Menu" style="position:relative;overflow:hidden;height:' + obj.ButtonHeight + 'px;' +
    obj.ButtonColor + '"><table cellspacing="0" cellpadding="0" style="width:100%;height:100%"><tr>' +
    '<td id="' + n + '_MSLeft" style="width:12px;cursor:pointer;visibility:hidden"><span style="font-size:7pt">&#9668;</span></td>' +
    '<td><div id="' + n + '_MScroll" style="position:relative;overflow:hidden;height:' + obj.ButtonHeight + 'px;width:' +
    (obj.AbsWidth - 30) + 'px"><table id="' + n + '_MTable" cellspacing="0" cellpadding="0" style="position:relative;left:0;' +
    'height:100%;float:right"><tr id="' + n + '_MRow"></tr></table></div></td>' +
    '<td id="' + n + '_MSRight" style="width:12px;cursor:pointer;visibility:hidden"><span style="font-size:7pt">&#9658;</span></td>' +
    '</tr></table></div>';
  var outbar = document.createElement('div');
  outbar.id = n + '_outbar';
  outbar.innerHTML = html;
  outbar.onmousemove = function () { SetEBObj(obj); };
  var here = document.currentScript;
  var host = here && here.parentNode ? here.parentNode : document.body;
  host.insertBefore(style, here || null);
  host.insertBefore(outbar, here || null);
  var splitter = exchangebar_el(obj, '_Splitter');
  if (splitter) splitter.onmousedown = function (e) { exchangebar_MoveSplitter(obj, e || window.event); };
  qvoKeyed(exchangebar_el(obj, '_MSLeft'), 'button').onclick = function () { exchangebar_Scroll(obj, 'right'); };
  qvoKeyed(exchangebar_el(obj, '_MSRight'), 'button').onclick = function () { exchangebar_Scroll(obj, 'left'); };
}

function exchangebar_look(obj, el, active, hover) {
  if (!el) return;
  if (hover) {
    el.style.backgroundColor = active ? obj.ButtonActiveHoverColor2 : obj.ButtonHoverColor;
    el.style.backgroundImage = (active ? obj.ButtonActiveHoverColorTo : obj.ButtonHoverColorTo) || 'none';
  } else {
    el.style.backgroundColor = active ? obj.ButtonActiveColor2 : obj.ButtonColor2;
    el.style.backgroundImage = (active ? obj.ButtonActiveColorGradient : obj.ButtonColorGradient) || 'none';
  }
}

function exchangebar_tabstart(obj, panelImage, listImage, tabName, tabFunction) {
  var n = obj.UniqueID;
  var k = obj.frames.length;
  var active = k === obj.ActivePanel;
  var frame = { index: k, fn: tabFunction };
  obj.frames.push(frame);
  var tab = document.createElement('div');
  tab.id = n + '_tab' + k;
  tab.className = n + '_outitem';
  tab.style.display = active ? '' : 'none';
  tab.innerHTML = '<div class="' + n + '_outSelectButton">' + panelImage + '<span class="' + n + '_button">' + tabName +
    '</span></div>';
  exchangebar_el(obj, '_Caption').appendChild(tab);

  var click = function () {
    exchangebar_activateTab(obj, k, false);
    var m = /^JSCRIPT:([A-Za-z0-9_]+)\(\)$/i.exec(frame.fn);
    if (m && typeof window[m[1]] === 'function') return window[m[1]]();
    return false;
  };
  var list = document.createElement('div');
  list.id = n + '_list' + k;
  list.className = n + '_outitemlist';
  list.innerHTML = '<div class="' + n + '_outButton"><table id="' + n + '_table' + k + '" cellspacing="0" cellpadding="0" ' +
    'style="width:100%;height:' + obj.ButtonHeight + 'px"><tr><td style="width:30px;text-align:center">' + panelImage +
    '</td><td class="' + n + '_button">' + tabName + '</td></tr></table></div>';
  list.firstChild.onclick = click;
  qvoKeyed(list.firstChild, 'button');
  var table = list.getElementsByTagName('table')[0];
  exchangebar_look(obj, table, active, false);
  table.onmouseover = function () { exchangebar_Hovering(obj, table, true, k); };
  table.onmouseout = function () { exchangebar_Hovering(obj, table, false, k); };
  exchangebar_el(obj, '_List').appendChild(list);

  var td = document.createElement('td');
  td.id = n + '_MenuTD' + k;
  td.style.cssText = 'cursor:pointer;padding:0 3px;' + (k < obj.VisiblePanels ? 'display:none;' : '');
  td.innerHTML = listImage || '<span class="' + n + '_button">' + (k + 1) + '</span>';
  td.title = tab.textContent;
  td.onclick = click;
  qvoKeyed(td, 'button');
  exchangebar_look(obj, td, active, false);
  td.onmouseover = function () { exchangebar_Hovering(obj, td, true, k); };
  td.onmouseout = function () { exchangebar_Hovering(obj, td, false, k); };
  exchangebar_el(obj, '_MRow').appendChild(td);

  var cont = document.createElement('div');
  cont.id = n + '_cont' + k;
  cont.className = n + '_outcont';
  cont.style.display = active ? '' : 'none';
  var t = document.createElement('table');
  t.style.width = '100%';
  t.cellPadding = 1;
  t.cellSpacing = 0;
  var body = document.createElement('tbody');
  t.appendChild(body);
  cont.appendChild(t);
  frame.cont = cont;
  frame.body = body;
  obj.building = frame;
}

function exchangebar_tabadditem(obj, imgTag, itemText, itemLink, itemTarget, itemLevel, isDiv, nodeState, itemNode,
  panelNo, panelItem, panelTotal, itemImage, itemTooltip, itemFunction) {
  var n = obj.UniqueID;
  var frame = obj.building;
  var panel = parseInt(panelNo, 10), item = parseInt(panelItem, 10), level = parseInt(itemLevel, 10) || 0;
  var tr = document.createElement('tr');
  var td = document.createElement('td');
  tr.appendChild(td);
  obj.itemCounter++;
  if (isDiv !== 'false') {
    td.style.cssText = 'width:100%;' + obj.DividerColor;
    td.innerHTML = (itemImage && itemImage !== ' ' ? '<img src="' + itemImage + '" width="' + obj.ItemPicWidth +
      '" height="' + obj.ItemPicHeight + '" alt="" align="absmiddle">' : '') + '<span class="' + n + '_divider" style="height:' +
      (obj.LabelFontSize + 4) + 'px">' + itemText + '</span>';
    frame.body.appendChild(tr);
    return;
  }
  var flags = (exchangebar_el(obj, 'HT_' + panel).value || '').split(',');
  flags.pop();
  if (level !== 0 && flags[item] === '0') tr.style.display = 'none';
  tr.id = 'exchangebarRow' + panel + '_' + item;
  tr.setAttribute('level', level);
  tr.setAttribute('node', itemNode === 'True' ? 'true' : 'false');
  var html = '<span id="exchangebarItemLevel' + panel + '_' + item + '" style="display:none">' + level + '</span>' +
    '<span id="exchangebarItemNode' + panel + '_' + item + '" style="display:none">' + (itemNode === 'True') + '</span>' +
    '<div style="height:' + obj.itemSpacing + 'px"></div><table cellspacing="0" cellpadding="1"><tr>' +
    '<td style="width:' + level * 20 + 'px"></td><td style="width:10px">';
  if (itemNode === 'True') {
    var open = nodeState === 'false';
    html += obj.ItemCollapsedImage
      ? '<img id="exchangebarNode_' + item + '" src="' + (open ? obj.ItemExpandedImage : obj.ItemCollapsedImage) +
        '" alt="" style="cursor:pointer">'
      : '<span id="exchangebarNode_' + item + '" style="cursor:pointer">' + (open ? '-' : '+') + '</span>';
  }
  html += '</td>';
  if (imgTag === '1') {
    html += '<td><img src="' + itemImage + '" width="' + obj.ItemPicWidth + 'px" height="' + obj.ItemPicHeight +
      'px" style="margin:' + obj.ItemPicMarginTop + 'px ' + obj.ItemPicMarginRight + 'px ' + obj.ItemPicMarginBottom +
      'px ' + obj.ItemPicMarginLeft + 'px" alt="' + itemTooltip + '" title="' + itemTooltip + '"></td>';
  }
  html += '<td><span style="height:' + (obj.LabelFontSize + 4) + 'px"><a class="' + n + '_outopt"></a></span></td></tr></table>';
  td.innerHTML = html;
  var a = td.getElementsByTagName('a')[0];
  a.innerHTML = itemText;
  if (itemTooltip) a.title = itemTooltip;
  if (itemLink) { a.href = itemLink; if (itemTarget) a.target = itemTarget; }
  a.setAttribute('data-item', item);
  if (panel === obj.ActivePanel && String(item) === exchangebar_el(obj, 'SI').value) {
    if (obj.ColorSel) a.style.color = obj.ColorSel;
    if (obj.BackColorSel) a.style.background = obj.BackColorSel;
  }
  a.onmouseover = function () { exchangebar_ItemMO(obj, a); };
  a.onmouseout = function () { exchangebar_ItemMT(obj, a, item); };
  qvoKeyed(a, 'link');
  a.onclick = function () {
    exchangebar_ItemMC(obj, a, item, panelItem);
    return qvoBarItemClick(itemLink, itemTarget, itemFunction);
  };
  var node = qvoExpander(qvoKeyed(td.querySelector('#exchangebarNode_' + item), 'button'), nodeState === 'false',
    a.textContent.trim());
  if (node) node.onclick = function () { exchangebar_NodeClick(obj, node, panel, parseInt(panelTotal, 10), item, level); };
  frame.body.appendChild(tr);
}

function exchangebar_tabend(obj) {
  exchangebar_el(obj, '_Panel').appendChild(obj.building.cont);
  obj.building = null;
  obj.tabscount++;
  obj.itemCounter = 0;
}

function exchangebar_end(obj) { exchangebar_setArrows(obj); }

function exchangebar_setArrows(obj) {
  var frame = exchangebar_el(obj, '_MScroll'), table = exchangebar_el(obj, '_MTable');
  if (!frame || !table) return;
  obj.overflow = Math.max(0, table.offsetWidth - frame.offsetWidth);
  if (!obj.overflow) table.style.left = '0px';
  var v = obj.overflow ? 'visible' : 'hidden';
  exchangebar_el(obj, '_MSLeft').style.visibility = v;
  exchangebar_el(obj, '_MSRight').style.visibility = v;
}

function exchangebar_Scroll(obj, direction) {
  var table = exchangebar_el(obj, '_MTable');
  var left = parseInt(table.style.left, 10) || 0;
  if (direction === 'right' && left < obj.overflow) left = Math.min(obj.overflow, left + 15);
  if (direction === 'left' && left > 0) left = Math.max(0, left - 15);
  table.style.left = left + 'px';
}

function exchangebar_area(obj) {
  var area = exchangebar_el(obj, '_Panel');
  var r = area.getBoundingClientRect();
  return { top: Math.round(r.top + window.pageYOffset), left: Math.round(r.left + window.pageXOffset),
    width: Math.round(area.clientWidth), height: Math.round(r.height) };
}

function exchangebar_placed(obj, opening) {
  var a = exchangebar_area(obj);
  if (opening) obj.PanelOpen(obj, obj.ActivePanel, a.top, a.left, a.width, a.height);
  if (obj.PanelMove) obj.PanelMove(obj, obj.ActivePanel, a.top, a.left, a.width, a.height);
}

function exchangebar_init(obj) {
  document.addEventListener('mousemove', exchangebar_dragMove);
  document.addEventListener('mouseup', exchangebar_dragEnd);
  window.addEventListener('resize', function () { exchangebar_placed(obj, false); });
  exchangebar_setArrows(obj);
  if (obj.Generator === exchangebar_generator) {
    for (var k = 0; k < obj.PanelCount; k++) if (k !== obj.ActivePanel) obj.PanelClose(obj, k);
  }
  exchangebar_placed(obj, true);
}

function exchangebar_activateTab(obj, n, isinit) {
  if (n < 0 || n >= obj.frames.length) return;
  var old = obj.ActivePanel;
  obj.PanelClose(obj, old);
  obj.PanelChange(obj, old, n);
  exchangebar_el(obj, 'AP').value = String(n);
  exchangebar_el(obj, 'SI').value = '-1';
  EBSetHiddenInput(obj);
  var links = obj.frames[old] ? obj.frames[old].cont.getElementsByTagName('a') : [];
  for (var i = 0; i < links.length; i++) { links[i].style.color = ''; links[i].style.background = ''; }
  var show = function (k, on) {
    exchangebar_el(obj, '_tab' + k).style.display = on ? '' : 'none';
    exchangebar_el(obj, '_cont' + k).style.display = on ? '' : 'none';
    exchangebar_look(obj, exchangebar_el(obj, '_table' + k), on, false);
    exchangebar_look(obj, exchangebar_el(obj, '_MenuTD' + k), on, false);
  };
  if (obj.frames[old]) show(old, false);
  obj.ActivePanel = n;
  show(n, true);
  exchangebar_placed(obj, true);
}

function exchangebar_Hovering(obj, element, over, n) { exchangebar_look(obj, element, n === obj.ActivePanel, over); }

function exchangebar_ItemMO(obj, link) {
  if (obj.ColorOver) link.style.color = obj.ColorOver;
  if (obj.BackColorOver) link.style.background = obj.BackColorOver;
}

function exchangebar_ItemMT(obj, link, item) {
  var selected = String(item) === exchangebar_el(obj, 'SI').value;
  link.style.color = selected ? obj.ColorSel : '';
  link.style.background = selected ? obj.BackColorSel : '';
}

function exchangebar_ItemMC(obj, link, item, panelItem) {
  exchangebar_setSelectedItem(obj, item);
  var links = obj.frames[obj.ActivePanel].cont.getElementsByTagName('a');
  for (var i = 0; i < links.length; i++) { links[i].style.color = ''; links[i].style.background = ''; }
  if (obj.ColorSel) link.style.color = obj.ColorSel;
  if (obj.BackColorSel) link.style.background = obj.BackColorSel;
  obj.ItemClick(obj, obj.ActivePanel, item);
}

function exchangebar_NodeClick(obj, image, panel, itemCount, item, level) {
  var input = exchangebar_el(obj, 'HT_' + panel);
  var flags = (input.value || '').split(',');
  flags.pop();
  var rowOf = function (j) { return document.getElementById('exchangebarRow' + panel + '_' + j); };
  var levelOf = function (j) { var r = rowOf(j); return r ? parseInt(r.getAttribute('level'), 10) : -1; };
  var closed = image.tagName === 'IMG'
    ? image.getAttribute('src').split('/').pop() === obj.ItemCollapsedImage.split('/').pop()
    : image.textContent === '+';
  var setImage = function (el, open) {
    if (el.tagName === 'IMG') el.src = open ? obj.ItemExpandedImage : obj.ItemCollapsedImage;
    else el.textContent = open ? '-' : '+';
    qvoExpander(el, open);
  };
  var j;
  if (closed) {
    obj.NodeOpen(obj, panel, item);
    setImage(image, true);
    for (j = item + 1; j < itemCount && levelOf(j) > level; j++) {
      if (levelOf(j) === level + 1) { flags[j] = '1'; rowOf(j).style.display = ''; }
    }
  } else {
    obj.NodeClose(obj, panel, item);
    setImage(image, false);
    for (j = item + 1; j < itemCount && levelOf(j) > level; j++) {
      flags[j] = '0';
      rowOf(j).style.display = 'none';
      var sub = rowOf(j).querySelector('#exchangebarNode_' + j);
      if (sub) setImage(sub, false);
    }
  }
  input.value = flags.length ? flags.join(',') + ',' : '';
  EBSetHiddenInput(obj);
}

// ---------------------------------------------------------------------------
// Splitter

function exchangebar_MoveSplitter(obj, e) {
  exchangebar_drag = { obj: obj, y: e.screenY };
  e.preventDefault();
}

function exchangebar_visibleCount(obj) {
  return Math.round(exchangebar_el(obj, '_List').offsetHeight / obj.ButtonHeight);
}

function exchangebar_showIcons(obj, v) {
  for (var k = 0; k < obj.PanelCount; k++) exchangebar_el(obj, '_MenuTD' + k).style.display = k >= v ? '' : 'none';
  exchangebar_setArrows(obj);
}

function exchangebar_dragMove(e) {
  var d = exchangebar_drag;
  if (!d) return;
  var obj = d.obj;
  exchangebar_el(obj, '_MTable').style.left = '0px';
  var area = exchangebar_el(obj, '_Panel'), list = exchangebar_el(obj, '_List');
  var move = e.screenY - d.y;
  var ah = area.offsetHeight + move, lh = list.offsetHeight - move;
  if (ah >= 0 && lh > 0 && lh <= obj.PanelCount * obj.ButtonHeight) {
    area.style.height = ah + 'px';
    list.style.height = lh + 'px';
    obj.SplitterMove(obj, obj.ActivePanel, ah);
    d.y = e.screenY;
  }
  exchangebar_showIcons(obj, exchangebar_visibleCount(obj));
}

function exchangebar_dragEnd() {
  var d = exchangebar_drag;
  exchangebar_drag = null;
  if (!d) return;
  var obj = d.obj;
  var v = exchangebar_visibleCount(obj);
  exchangebar_el(obj, 'VP').value = String(v);
  EBSetHiddenInput(obj);
  var ah = exchangebar_areaHeight(obj, v);
  if (ah >= 0 && v * obj.ButtonHeight <= obj.PanelCount * obj.ButtonHeight) {
    exchangebar_el(obj, '_List').style.height = (v * obj.ButtonHeight || 1) + 'px';
    exchangebar_el(obj, '_Panel').style.height = ah + 'px';
    obj.SplitterMove(obj, obj.ActivePanel, ah);
  }
  exchangebar_showIcons(obj, v);
  exchangebar_placed(obj, false);
  obj.SplitterMoved(obj, v);
}

// ---------------------------------------------------------------------------
// Hosted controls

function exchangebar_place(el, left, top, width, height) {
  el.style.position = 'absolute';
  var parent = el.offsetParent, pl = 0, pt = 0;
  if (parent && parent !== document.body && parent !== document.documentElement) {
    var pr = parent.getBoundingClientRect();
    pl = pr.left + window.pageXOffset + parent.clientLeft;
    pt = pr.top + window.pageYOffset + parent.clientTop;
  }
  el.style.left = (left - pl) + 'px';
  el.style.top = (top - pt) + 'px';
  if (width >= 0) el.style.width = width + 'px';
  if (height >= 0) el.style.height = height + 'px';
}

function ExchangeBar_Show(ctrlname, visible, pTop, pLeft, pHeight, pWidth, ctrlwcl) {
  var el = document.getElementById(String(ctrlname).toUpperCase());
  if (!el) return;
  exchangebar_place(el, pLeft, pTop, pWidth, pHeight);
  el.style.zIndex = 9999;
  el.style.visibility = 'visible';
  el.style.display = '';
  if (ctrlwcl && ctrlwcl.show) ctrlwcl.show();
}

function ExchangeBar_Hide(ctrlname, ctrlwcl) {
  var el = document.getElementById(String(ctrlname).toUpperCase());
  if (!el) return;
  if (ctrlwcl && ctrlwcl.hide) ctrlwcl.hide();
  el.style.visibility = 'hidden';
}

// For the page's client events: a control of the page at a rectangle of the
// item area, or hidden.
function EBPanelControlPosition(ctrlname, left, top, width, height) {
  var el = document.getElementById(ctrlname);
  if (!el) return;
  exchangebar_place(el, left, top, width, height);
  el.style.zIndex = 9999;
  el.style.visibility = 'visible';
}

function EBPanelControlHide(ctrlname) {
  var el = document.getElementById(ctrlname);
  if (el) el.style.visibility = 'hidden';
}
