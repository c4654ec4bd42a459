// Side navigation bar: builds the bar from the calls of the server's start
// script, opens and closes panels with an animation, tracks hover and
// selection, opens tree nodes, lets panels be dragged into a new order,
// places controls hosted in panels over their content areas and keeps the
// posted state text in step. One bar per page; its object is
// document.sidenavbarObj.

var sidenavbar_generator = 'QorServerForm';
var sidenavbar_timer = null;
var sidenavbar_anim = null;
var sidenavbar_drag = null;
var sidenavbar_resizeKept = null;

function sidenavbar_el(obj, suffix) { return document.getElementById(obj.UniqueID + suffix); }
function sidenavbar_server(obj) { return obj.Generator === sidenavbar_generator; }

function sidenavbar_cancelEvent(e) {
  e = e || window.event;
  if (e && e.preventDefault) e.preventDefault();
  return false;
}

function SetSNBObj(obj) { document.sidenavbarObj = obj; }

// ---------------------------------------------------------------------------
// State

var sidenavbar_inputs = ['PP', 'PS', 'SI', 'AP'];

function SBGetHiddenInput(obj, n) {
  if (n !== 0 && n !== 1) return '';
  var e = sidenavbar_el(obj, sidenavbar_inputs[n]);
  return e ? e.value : '';
}

function SBSetHiddenInput(obj, n, value) {
  if (n < 0 || n > 3) return;
  var e = sidenavbar_el(obj, sidenavbar_inputs[n]);
  if (e) e.value = String(value);
  sidenavbar_saveState(obj);
}

function sidenavbar_setSelectedItem(obj, item) {
  var e = sidenavbar_el(obj, 'SI');
  if (e) e.value = String(item);
}

function sidenavbar_saveState(obj) {
  if (!sidenavbar_server(obj)) return;
  var v = function (s) { var e = sidenavbar_el(obj, s); return e ? e.value : ''; };
  var text = v('PP') + '|' + v('PS') + '|' + v('SI') + '|' + v('AP') + '|';
  for (var i = 0; i < obj.PanelCount; i++) text += v('HT_' + i) + '#';
  text += '|';
  var field = (typeof FindElem === 'function' && FindElem(obj.UniqueID)) || sidenavbar_el(obj, '_INPUT');
  if (field) field.value = text;
}

function sidenavbar_list(text) {
  var parts = text.split(';');
  parts.pop();
  return parts;
}

function sidenavbar_setFlag(obj, index, open) {
  var flags = sidenavbar_list(SBGetHiddenInput(obj, 1));
  if (index < flags.length) flags[index] = open ? '1' : '0';
  SBSetHiddenInput(obj, 1, flags.length ? flags.join(';') + ';' : '');
}

// ---------------------------------------------------------------------------
// Building the bar

function sidenavbar_font(bold, italic, underline, size, family) {
  var s = 'font:' + (italic ? 'italic ' : 'normal ') + (bold ? 'bold ' : 'normal ') + size + 'pt' +
    (family ? ' ' + family : ' sans-serif') + ';';
  return s + 'text-decoration:' + (underline ? 'underline' : 'none') + ';';
}

function sidenavbar_start(obj) {
  var n = obj.UniqueID;
  obj.limWidth = obj.Width - 2 * obj.SplitterWidth;
  obj.limbrWidth = obj.Width - (2 * obj.SplitterWidth + 2);
  obj.frames = [];
  obj.itemCounter = 0;
  obj.tabscount = 0;
  var bf = sidenavbar_font(obj.ButtonFontBold, obj.ButtonFontItalic, obj.ButtonFontUnderline,
    obj.ButtonFontSize, obj.ButtonFontFamily);
  var lf = sidenavbar_font(obj.LabelFontBold, obj.LabelFontItalic, obj.LabelFontUnderline,
    obj.LabelFontSize, obj.LabelFontFamily);
  var css = '#' + n + '_outbar{width:' + obj.Width + 'px;height:' + obj.Height + 'px;overflow:hidden;' +
    'box-sizing:border-box;border:' + obj.BorderSize + 'px solid ' + (obj.BorderColor || 'transparent') + ';' +
    obj.PanelColor + obj.BackgroundImage + ';z-index:3;}\n' +
    '.' + n + '_outitem,.' + n + '_outitemlist{display:block;height:' + obj.ButtonHeight + 'px;}\n' +
    '.' + n + '_outButton{' + bf + obj.ButtonColor + ';color:' + obj.ButtonFontColor + ';display:block;height:' +
    obj.ButtonHeight + 'px;cursor:pointer;}\n' +
    '.' + n + '_button{' + bf + 'color:' + obj.ButtonFontColor + ';white-space:nowrap;overflow:hidden;}\n' +
    '.' + n + '_divider{' + lf + '}\n' +
    '.' + n + '_table a,.' + n + '_table a:visited,.' + n + '_table a:hover,.' + n + '_table a:active,' +
    '.' + n + '_outcont a,.' + n + '_outcont a:visited,.' + n + '_outcont a:hover,.' + n + '_outcont a:active{' +
    lf + 'color:' + obj.LabelFontColor + ';cursor:pointer;}\n' +
    '.' + n + '_splitter{width:' + obj.limWidth + 'px;height:' + obj.SplitterHeight + 'px;}\n' +
    (obj.SplitterHeight < 5 ? '.' + n + '_topsplitter{height:' + (5 - obj.SplitterHeight) + 'px;}\n' : '') +
    '.' + n + '_margin{height:5px;}\n';
  var style = document.createElement('style');
  style.appendChild(document.createTextNode(css));
  var measure = document.createElement('div');
  measure.id = n + '_measure';
  measure.style.cssText = 'position:absolute;visibility:hidden;left:-10000px;top:0;width:' + obj.limbrWidth + 'px;';
  var outbar = document.createElement('div');
  outbar.id = n + '_outbar';
  outbar.style.position = 'relative';
  outbar.style.overflow = 'auto';
  outbar.onscroll = function () { sidenavbar_repositionAll(obj); };
  outbar.onmousemove = function () { SetSNBObj(obj); };
  var column = document.createElement('div');
  column.id = n + '_Panel';
  column.style.margin = '0 auto';
  column.style.width = obj.limWidth + 'px';
  if (obj.SplitterHeight < 5) column.innerHTML += '<div class="' + n + '_topsplitter" id="' + n + '_topSplitter"></div>';
  if (obj.SplitterHeight > 0) column.innerHTML += '<div class="' + n + '_splitter" id="' + n + '_Splitter"></div>';
  outbar.appendChild(column);
  var here = document.currentScript;
  var host = here && here.parentNode ? here.parentNode : document.body;
  host.insertBefore(style, here || null);
  host.insertBefore(measure, here || null);
  host.insertBefore(outbar, here || null);
}

// A picture of the bar; without an alternative text of its own it is
// decoration (a node mark is named by its aria-label).
function sidenavbar_img(src, extra) {
  extra = extra || '';
  return src ? '<img src="' + src + '" border="0" ' + (/\balt=/.test(extra) ? '' : 'alt="" ') + extra + '>' : '';
}

function sidenavbar_tabstart(obj, panelNo, isAP, panelBGI, panelS, panelBC, panelHeight, panelBG, panelImage,
  listImage, tabName, tabFunction) {
  var n = obj.UniqueID;
  var pos = obj.tabscount;
  var index = parseInt(panelNo, 10);
  var open = panelS === 'true';
  var active = isAP === 'true';
  var height = parseInt(panelHeight, 10) || 0;
  var frame = { pos0: pos, index: index, height: height, fn: tabFunction };
  obj.frames.push(frame);

  var div = document.createElement('div');
  div.id = n + '_panelDiv' + pos;
  var list = document.createElement('div');
  list.id = n + '_list' + pos;
  list.className = n + '_outitemlist';
  list.style.width = obj.limWidth + 'px';
  var button = document.createElement('div');
  button.className = n + '_outButton';
  button.onclick = function () {
    if (obj.justDragged) { obj.justDragged = false; return false; }
    sidenavbar_activateFrame(obj, frame, false);
    var m = /^JSCRIPT:([A-Za-z0-9_]+)\(\)$/i.exec(frame.fn);
    if (m && typeof window[m[1]] === 'function') return window[m[1]]();
    return false;
  };
  var colour = active ? obj.ButtonActiveColor : obj.ButtonColor;
  var ceb = open ? obj.ButtonExpandedImage : obj.ButtonCollapsedImage;
  button.innerHTML =
    '<table id="' + n + '_table' + index + '" class="' + n + '_table" cellspacing="0" cellpadding="0" style="' +
    colour + ';height:' + obj.ButtonHeight + 'px;width:' + obj.limWidth + 'px;"><tr>' +
    '<td style="width:' + (panelImage ? 30 : 13) + 'px;position:relative;">' + (panelImage || '&nbsp;') + '</td>' +
    '<td><div id="' + n + '_hoverspan' + pos + '" class="' + n + '_button" style="height:' + (obj.ButtonHeight - 6) +
    'px;width:100%;text-align:' + obj.CaptionAlign + ';margin-top:2px;line-height:' + (obj.ButtonHeight - 6) + 'px;' +
    (active ? 'color:' + obj.ActiveFontColor + ';' : '') + '">' + tabName + '</div></td>' +
    '<td id="' + n + '_ceb' + pos + '" style="width:20px;">' +
    sidenavbar_img(ceb, 'alt="' + (open ? 'Collapse' : 'Expand') +
      '" ondragstart="return false;" onmousedown="event.stopPropagation();"') + '</td></tr></table>';
  var table = button.firstChild;
  table.onmouseover = function () { sidenavbar_Hovering(obj, table, true, frame.index, n + '_hoverspan' + frame.pos0); };
  table.onmouseout = function () { sidenavbar_Hovering(obj, table, false, frame.index, n + '_hoverspan' + frame.pos0); };
  table.onmousedown = function (e) { sidenavbar_MovePanel(obj, div, e || window.event); };
  qvoKeyed(button, 'button');
  button.setAttribute('aria-expanded', String(!!open));
  list.appendChild(button);
  div.appendChild(list);

  var cont = document.createElement('div');
  cont.id = n + '_cont' + pos;
  cont.className = n + '_outcont';
  cont.style.cssText = panelBG + (open ? '' : 'display:none;') + 'overflow:' + (height ? 'auto' : 'visible') + ';' +
    (height ? 'height:' + height + 'px;' : '') + 'width:' + obj.limbrWidth + 'px;border:1px solid ' +
    (panelBC || 'transparent') + ';border-top:0;';
  var t = document.createElement('table');
  t.style.width = '100%';
  t.cellSpacing = 0;
  t.cellPadding = 0;
  if (panelBGI) t.style.backgroundImage = 'url(' + panelBGI + ')';
  var body = document.createElement('tbody');
  t.appendChild(body);
  body.appendChild(sidenavbar_marginRow(obj));
  cont.appendChild(t);
  div.appendChild(cont);
  frame.div = div;
  frame.cont = cont;
  frame.body = body;
  obj.building = frame;
}

function sidenavbar_marginRow(obj) {
  var tr = document.createElement('tr');
  tr.innerHTML = '<td class="' + obj.UniqueID + '_margin"></td>';
  return tr;
}

function sidenavbar_rowFlags(obj, index) {
  var e = sidenavbar_el(obj, 'HT_' + index);
  var s = e ? e.value : '';
  var parts = s.split(',');
  parts.pop();
  return parts;
}

function sidenavbar_tabadditem(obj, imgTag, itemText, itemLink, itemTarget, itemLevel, isDiv, nodeState, itemNode,
  panelNo, panelItem, panelTotal, itemImage, itemTooltip, itemFunction, panelHeight) {
  var frame = obj.building;
  var panel = parseInt(panelNo, 10);
  var item = parseInt(panelItem, 10);
  var tr = document.createElement('tr');
  var td = document.createElement('td');
  tr.appendChild(td);
  obj.itemCounter++;
  if (isDiv !== 'false') {
    td.style.cssText = 'text-align:' + obj.ItemAlign + ';' + obj.DividerColor;
    var pic = itemImage && itemImage !== ' ' ? sidenavbar_img(itemImage, 'width="' + obj.ItemPicWidth + '" height="' +
      obj.ItemPicHeight + '" align="absmiddle"') : '';
    td.innerHTML = pic + '<span class="' + obj.UniqueID + '_divider">' + itemText + '</span>';
    frame.body.appendChild(tr);
    return;
  }
  var flags = sidenavbar_rowFlags(obj, panel);
  if (itemLevel !== '0' && flags.length && flags[flags.length - 1] === '0') tr.style.display = 'none';
  tr.id = 'sidenavbarRow' + panel + '_' + item;
  tr.setAttribute('node', itemNode === 'True' ? 'true' : 'false');
  tr.setAttribute('level', itemLevel);
  var level = parseInt(itemLevel, 10) || 0;
  var html = '<span id="sidenavbarItemLevel' + panel + '_' + item + '" style="display:none">' + level + '</span>' +
    '<span id="sidenavbarItemNode' + panel + '_' + item + '" style="display:none">' + (itemNode === 'True') + '</span>' +
    '<div style="height:' + obj.itemSpacing + 'px"></div>' +
    '<table cellspacing="0" cellpadding="0" style="text-align:' + obj.ItemAlign + '"><tr>' +
    '<td style="width:' + level * 20 + 'px"></td><td style="width:10px">';
  if (itemNode === 'True') {
    html += sidenavbar_img(nodeState === 'false' ? obj.ItemExpandedImage : obj.ItemCollapsedImage,
      'id="sidenavbarNode_' + item + '" style="cursor:pointer" data-panel="' + panel + '"') ||
      '<span id="sidenavbarNode_' + item + '" style="cursor:pointer">' + (nodeState === 'false' ? '-' : '+') + '</span>';
  } else {
    html += '&nbsp;';
  }
  html += '</td>';
  if (imgTag === '1') {
    html += '<td>' + sidenavbar_img(itemImage, 'width="' + obj.ItemPicWidth + '" height="' + obj.ItemPicHeight +
      '" style="margin:' + obj.ItemPicMarginTop + 'px ' + obj.ItemPicMarginRight + 'px ' + obj.ItemPicMarginBottom +
      'px ' + obj.ItemPicMarginLeft + 'px" alt="' + itemTooltip + '" title="' + itemTooltip + '"') + '</td>';
  }
  html += '<td><a class="sidenavbar_outopt"></a></td></tr></table>';
  td.innerHTML = html;
  var a = td.getElementsByTagName('a')[0];
  a.innerHTML = itemText;
  if (itemTooltip) a.title = itemTooltip;
  if (itemLink) {
    a.href = itemLink;
    if (itemTarget) a.target = itemTarget;
  }
  a.setAttribute('data-item', item);
  a.setAttribute('data-panel', panel);
  if (panel === obj.ActivePanel && item === parseInt(sidenavbar_el(obj, 'SI').value, 10)) {
    if (obj.BackColorSel) a.style.background = obj.BackColorSel;
    if (obj.ColorSel) a.style.color = obj.ColorSel;
  }
  a.onmouseover = function () { sidenavbar_ItemMO(obj, a); };
  a.onmouseout = function () { sidenavbar_ItemMT(obj, a, item, panel); };
  qvoKeyed(a, 'link');
  a.onclick = function () {
    sidenavbar_ItemMC(obj, a, item, panel, false, panelItem);
    return qvoBarItemClick(itemLink, itemTarget, itemFunction);
  };
  var node = td.querySelector('#sidenavbarNode_' + item);
  if (node) {
    qvoExpander(qvoKeyed(node, 'button'), nodeState === 'false', a.textContent.trim());
    node.onclick = function () {
      sidenavbar_NodeClick(obj, node, panel, parseInt(panelTotal, 10), item, level, parseInt(panelHeight, 10) || 0);
    };
  }
  frame.body.appendChild(tr);
}

function sidenavbar_tabend(obj) {
  var frame = obj.building;
  frame.body.appendChild(sidenavbar_marginRow(obj));
  if (obj.SplitterHeight > 0) {
    var s = document.createElement('div');
    s.className = obj.UniqueID + '_splitter';
    frame.div.appendChild(s);
  }
  sidenavbar_el(obj, '_Panel').appendChild(frame.div);
  obj.tabscount++;
  obj.itemCounter = 0;
  obj.building = null;
}

function sidenavbar_size(obj) {
  var outbar = sidenavbar_el(obj, '_outbar');
  if (!outbar) return;
  if (obj.Align !== 'none') {
    var top = outbar.getBoundingClientRect().top + window.pageYOffset;
    obj.Height = Math.max(0, window.innerHeight - top);
    outbar.style.height = obj.Height + 'px';
  }
  sidenavbar_repositionAll(obj);
}

function sidenavbar_init(obj) {
  SetSNBObj(obj);
  if (window.onresize !== sidenavbar_onresize) {
    sidenavbar_resizeKept = window.onresize;
    window.onresize = sidenavbar_onresize;
  }
  document.addEventListener('mousemove', sidenavbar_dragMove);
  document.addEventListener('mouseup', sidenavbar_dragEnd);
  sidenavbar_size(obj);
}

function sidenavbar_onresize(e) {
  if (document.sidenavbarObj) sidenavbar_size(document.sidenavbarObj);
  if (sidenavbar_resizeKept) sidenavbar_resizeKept(e);
}

// ---------------------------------------------------------------------------
// Panels

function sidenavbar_position(obj, frame) { return obj.frames.indexOf(frame); }

function sidenavbar_activateTab(obj, position, isinit) {
  if (position < 0 || position >= obj.frames.length) return;
  sidenavbar_activateFrame(obj, obj.frames[position], isinit);
}

function sidenavbar_naturalHeight(obj, frame) {
  var measure = sidenavbar_el(obj, '_measure');
  var copy = frame.cont.cloneNode(true);
  copy.removeAttribute('id');
  copy.style.display = 'block';
  copy.style.height = '';
  measure.appendChild(copy);
  var h = copy.offsetHeight;
  measure.removeChild(copy);
  return h;
}

function sidenavbar_activateFrame(obj, frame, isinit) {
  if (sidenavbar_timer) return;
  var cont = frame.cont;
  var full = frame.height || sidenavbar_naturalHeight(obj, frame);
  var step = Math.max(1, full / 10);
  var ceb = sidenavbar_el(obj, '_ceb' + frame.pos0);
  var setCeb = function (src) {
    var opening = src === obj.ButtonExpandedImage;
    if (ceb) ceb.innerHTML = sidenavbar_img(src, 'alt="' + (opening ? 'Collapse' : 'Expand') + '" ondragstart="return false;"');
    var button = ceb && ceb.closest ? ceb.closest('[role=button]') : null;
    if (button) button.setAttribute('aria-expanded', String(opening));
  };
  cont.style.overflow = 'hidden';
  sidenavbar_anim = frame;
  if (cont.style.display !== 'none') {
    sidenavbar_setFlag(obj, frame.index, false);
    setCeb(obj.ButtonCollapsedImage);
    obj.PanelClose(obj, frame.pos0);
    var h = full;
    sidenavbar_timer = setInterval(function () {
      h -= step;
      if (h > step) {
        cont.style.height = h + 'px';
        sidenavbar_repositionAll(obj);
        return;
      }
      clearInterval(sidenavbar_timer);
      sidenavbar_timer = null;
      sidenavbar_anim = null;
      cont.style.display = 'none';
      cont.style.height = frame.height ? frame.height + 'px' : '';
      sidenavbar_repositionAll(obj);
    }, 20);
  } else {
    sidenavbar_setFlag(obj, frame.index, true);
    setCeb(obj.ButtonExpandedImage);
    var g = 0;
    cont.style.height = '0px';
    cont.style.display = 'block';
    sidenavbar_timer = setInterval(function () {
      g += step;
      if (g < full - step) {
        cont.style.height = g + 'px';
        sidenavbar_repositionAll(obj);
        return;
      }
      clearInterval(sidenavbar_timer);
      sidenavbar_timer = null;
      sidenavbar_anim = null;
      if (frame.height) {
        cont.style.height = frame.height + 'px';
        cont.style.overflow = 'auto';
      } else {
        cont.style.height = '';
        cont.style.overflow = 'visible';
      }
      for (var i = 0; i < obj.frames.length; i++)
        sidenavbar_PanelPositionChange(obj, i, obj.frames[i] === frame);
    }, 20);
  }
}

// ---------------------------------------------------------------------------
// Hover and selection

function sidenavbar_paintButton(obj, frame, active, hover) {
  var table = sidenavbar_el(obj, '_table' + frame.index);
  var caption = sidenavbar_el(obj, '_hoverspan' + frame.pos0);
  if (!table) return;
  var colour, to, fore;
  if (hover) {
    colour = active ? obj.ButtonActiveHoverColor2 : obj.ButtonHoverColor;
    to = active ? obj.ButtonActiveHoverColorTo : obj.ButtonHoverColorTo;
    fore = obj.ButtonHoverForeColor;
  } else {
    colour = active ? obj.ButtonActiveColor2 : obj.ButtonColor2;
    to = active ? obj.ButtonActiveColorTo : obj.ButtonColorTo;
    fore = active ? obj.ActiveFontColor : obj.ButtonFontColor;
  }
  if (colour || !hover) table.style.backgroundColor = colour;
  table.style.backgroundImage = to && to.indexOf('gradient') >= 0 ? to.replace(/^-(moz|webkit)-/, '') : '';
  if (table.style.backgroundImage === '' && to) table.style.backgroundImage = to;
  if (caption && fore) caption.style.color = fore;
}

function sidenavbar_Hovering(obj, element, over, index, captionId) {
  var frame = null;
  for (var i = 0; i < obj.frames.length; i++) if (obj.frames[i].index === index) frame = obj.frames[i];
  if (!frame) return;
  element.style.cursor = 'pointer';
  sidenavbar_paintButton(obj, frame, index === obj.ActivePanel, over);
}

function sidenavbar_ItemMO(obj, link) {
  if (obj.ColorOver) link.style.color = obj.ColorOver;
  if (obj.BackColorOver) link.style.background = obj.BackColorOver;
}

function sidenavbar_isSelected(obj, item, panel) {
  return panel === obj.ActivePanel && String(item) === sidenavbar_el(obj, 'SI').value;
}

function sidenavbar_ItemMT(obj, link, item, panel) {
  if (sidenavbar_isSelected(obj, item, panel)) {
    link.style.color = obj.ColorSel || '';
    link.style.background = obj.BackColorSel || '';
  } else {
    link.style.color = obj.LabelFontColor;
    link.style.background = '';
  }
}

function sidenavbar_frameOf(obj, index) {
  for (var i = 0; i < obj.frames.length; i++) if (obj.frames[i].index === index) return obj.frames[i];
  return null;
}

function sidenavbar_clearLinks(obj, frame) {
  if (!frame) return;
  var links = frame.cont.getElementsByTagName('a');
  for (var i = 0; i < links.length; i++) {
    links[i].style.color = obj.LabelFontColor;
    links[i].style.background = '';
  }
}

function sidenavbar_ItemMC(obj, link, item, panel, isinit, panelItem) {
  var before = sidenavbar_frameOf(obj, obj.ActivePanel);
  obj.PanelChange(obj, obj.ActivePanel, panel);
  sidenavbar_setSelectedItem(obj, -1);
  sidenavbar_clearLinks(obj, before);
  if (before) sidenavbar_paintButton(obj, before, false, false);
  obj.ActivePanel = panel;
  SBSetHiddenInput(obj, 3, panel);
  var now = sidenavbar_frameOf(obj, panel);
  if (now) sidenavbar_paintButton(obj, now, true, false);
  SBSetHiddenInput(obj, 2, item);
  sidenavbar_clearLinks(obj, now);
  if (obj.ColorSel) link.style.color = obj.ColorSel;
  if (obj.BackColorSel) link.style.background = obj.BackColorSel;
  obj.ItemClick(obj, panel, item);
}

// ---------------------------------------------------------------------------
// Tree nodes

function sidenavbar_NodeClick(obj, image, panel, itemCount, item, level, panelHeight) {
  var collapsed = obj.ItemCollapsedImage.split('/').pop();
  var closed = image.tagName === 'IMG'
    ? image.getAttribute('src').split('/').pop() === collapsed
    : image.textContent === '+';
  var flagsInput = sidenavbar_el(obj, 'HT_' + panel);
  var flags = sidenavbar_rowFlags(obj, panel);
  var rowOf = function (j) { return document.getElementById('sidenavbarRow' + panel + '_' + j); };
  var levelOf = function (j) { var r = rowOf(j); return r ? parseInt(r.getAttribute('level'), 10) : -1; };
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
      if (levelOf(j) === level + 1) {
        flags[j] = '1';
        rowOf(j).style.display = '';
      }
    }
  } else {
    obj.NodeClose(obj, panel, item);
    setImage(image, false);
    for (j = item + 1; j < itemCount && levelOf(j) > level; j++) {
      flags[j] = '0';
      rowOf(j).style.display = 'none';
      if (rowOf(j).getAttribute('node') === 'true') {
        var img = rowOf(j).querySelector('#sidenavbarNode_' + j);
        if (img) setImage(img, false);
      }
    }
  }
  if (flagsInput) flagsInput.value = flags.length ? flags.join(',') + ',' : '';
  sidenavbar_saveState(obj);
  if (!panelHeight) sidenavbar_repositionAll(obj);
}

// ---------------------------------------------------------------------------
// Dragging panels

function sidenavbar_clearSelection() {
  if (window.getSelection) window.getSelection().removeAllRanges();
}

function sidenavbar_MovePanel(obj, element, event) {
  if (!obj.AllowMove || event.button !== 0) return;
  var frame = null;
  for (var i = 0; i < obj.frames.length; i++) if (obj.frames[i].div === element) frame = obj.frames[i];
  if (!frame) return;
  sidenavbar_drag = { obj: obj, frame: frame, x: event.clientX, y: event.clientY, started: false };
  event.preventDefault();
}

function sidenavbar_dragMove(e) {
  var d = sidenavbar_drag;
  if (!d) return;
  if (!d.started) {
    if (Math.abs(e.clientX - d.x) <= 6 && Math.abs(e.clientY - d.y) <= 6) return;
    d.started = true;
    sidenavbar_clearSelection();
    var shadow = sidenavbar_el(d.obj, '_shadow');
    shadow.innerHTML = d.frame.div.firstChild.outerHTML.replace(/ id="[^"]*"/g, '');
    shadow.style.width = d.obj.limWidth + 'px';
    shadow.style.display = 'block';
    shadow.style.visibility = 'visible';
    shadow.style.pointerEvents = 'none';
    shadow.style.opacity = '0.5';
  }
  var s = sidenavbar_el(d.obj, '_shadow');
  var parent = s.offsetParent || document.body;
  var pr = parent.getBoundingClientRect();
  s.style.left = (e.clientX - pr.left - d.obj.limWidth / 2) + 'px';
  s.style.top = (e.clientY - pr.top - 5) + 'px';
}

function sidenavbar_dragEnd(e) {
  var d = sidenavbar_drag;
  sidenavbar_drag = null;
  if (!d) return;
  sidenavbar_clearSelection();
  if (!d.started) return;
  var obj = d.obj;
  d.obj.justDragged = true;
  setTimeout(function () { obj.justDragged = false; }, 0);
  var shadow = sidenavbar_el(obj, '_shadow');
  shadow.style.visibility = 'hidden';
  shadow.style.display = 'none';
  var outbar = sidenavbar_el(obj, '_outbar');
  var barTop = outbar.getBoundingClientRect().top;
  var dropTop = Math.max(0, e.clientY - 5 - barTop + outbar.scrollTop);
  var from = sidenavbar_position(obj, d.frame);
  var tops = [];
  var column = sidenavbar_el(obj, '_Panel');
  var columnTop = column.getBoundingClientRect().top - barTop + outbar.scrollTop;
  for (var i = 0; i < obj.frames.length; i++)
    tops.push(obj.frames[i].div.getBoundingClientRect().top - barTop + outbar.scrollTop - columnTop);
  var to = from;
  if (dropTop > tops[from]) {
    for (to = from; to + 1 < obj.frames.length && tops[to + 1] <= dropTop; to++);
  } else {
    for (to = from; to > 0 && tops[to] > dropTop; to--);
  }
  if (to === from) return;
  obj.frames.splice(from, 1);
  obj.frames.splice(to, 0, d.frame);
  var after = obj.frames[to + 1];
  column.insertBefore(d.frame.div, after ? after.div : null);
  var order = sidenavbar_list(SBGetHiddenInput(obj, 0));
  var moved = order.splice(from, 1)[0];
  order.splice(to, 0, moved);
  SBSetHiddenInput(obj, 0, order.join(';') + ';');
  sidenavbar_repositionAll(obj);
  obj.PanelMoved(obj, d.frame.index, from, to);
}

// ---------------------------------------------------------------------------
// Controls hosted in panels

function sidenavbar_repositionAll(obj) {
  if (!obj.frames) return;
  for (var i = 0; i < obj.frames.length; i++) sidenavbar_PanelPositionChange(obj, i, false);
}

// The server's switches know panels by the place they had when the page was
// written, so that place is passed, with the collection index beside it.
function sidenavbar_PanelPositionChange(obj, position, opening) {
  var frame = obj.frames && obj.frames[position];
  if (!frame || !frame.div.parentNode || !document.body.contains(frame.div)) return;
  var outbar = sidenavbar_el(obj, '_outbar');
  var r = frame.cont.getBoundingClientRect();
  var b = outbar.getBoundingClientRect();
  var top = Math.round(r.top + window.pageYOffset);
  var left = Math.round(r.left + window.pageXOffset) + 1;
  var shown = frame.cont.style.display !== 'none';
  var height = shown ? Math.max(0, Math.round(r.height) - 1) : 0;
  var animating = sidenavbar_anim === frame;
  var p = frame.pos0;
  // Hosted controls sit at the top of the area: it counts as visible while
  // that top is inside the bar.
  if (shown && (r.top < b.top - 1 || r.top > b.bottom)) {
    obj.ControlClose(obj, p);
    obj.PanelUpdate(obj, p, top, left, obj.limbrWidth, height, frame.index, false);
    return;
  }
  if (height !== 0 && !sidenavbar_timer) obj.ControlOpen(obj, p);
  if (opening) obj.PanelOpen(obj, p, top, left, obj.limbrWidth, height, frame.index, true);
  else obj.PanelUpdate(obj, p, top, left, obj.limbrWidth, height, frame.index, !(height === 0 || animating));
}

// Places an element at a rectangle given in page coordinates.
function sidenavbar_place(el, left, top, width, height) {
  el.style.position = 'absolute';
  var parent = el.offsetParent;
  var pl = 0, pt = 0;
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

function sidenavbar_Show(ctrlname, visible, pTop, pLeft, pHeight, pWidth, ctrlwcl) {
  var el = document.getElementById(ctrlname);
  if (!el) return;
  sidenavbar_place(el, pLeft, pTop, pWidth, pHeight);
  if (pHeight <= 0) { el.style.visibility = 'hidden'; return; }
  if (visible) {
    el.style.zIndex = 9999;
    if (ctrlwcl && ctrlwcl.show) ctrlwcl.show();
    el.style.visibility = 'visible';
    el.style.display = '';
  }
}

function sidenavbar_Hide(ctrlname, ctrlwcl) {
  var el = document.getElementById(ctrlname);
  if (!el) return;
  if (ctrlwcl && ctrlwcl.hide) ctrlwcl.hide();
  el.style.visibility = 'hidden';
}

function sidenavbar_UnHide(ctrlname) {
  var el = document.getElementById(ctrlname);
  if (el) el.style.visibility = 'visible';
}

// For the page's client events: a control of the page at a rectangle of a
// panel (shown unless visible is false), or hidden.
function SBPanelControlPosition(ctrlname, left, top, width, height, visible) {
  var el = document.getElementById(ctrlname);
  if (!el) return;
  sidenavbar_place(el, left, top, width, height);
  el.style.zIndex = 9999;
  el.style.visibility = visible === false ? 'hidden' : 'visible';
}

function SBPanelControlHide(ctrlname) {
  var el = document.getElementById(ctrlname);
  if (el) el.style.visibility = 'hidden';
}
