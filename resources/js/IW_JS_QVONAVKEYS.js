// Keyboard use of the navigation controls. An element marked data-qvokey is
// reached with Tab and works with Enter and Space as with a click (Space
// never scrolls the page); every element of the controls that takes focus
// shows a focus mark while the keyboard moves focus. qvoFollowLink opens an
// item's link in its target and reports the click. Served at
// /js/QVONAVKEYS.js.

(function () {
  if (window.qvoNavKeysReady) return;
  window.qvoNavKeysReady = true;

  document.addEventListener('keydown', function (e) {
    var t = e.target;
    if (!t || !t.hasAttribute || !t.hasAttribute('data-qvokey')) return;
    if (e.key !== 'Enter' && e.key !== ' ' && e.key !== 'Spacebar') return;
    e.preventDefault();
    if (!e.repeat) t.click();
  });

  // Inside the element, as controls clip what spills over their boxes; a
  // dark ring with a light one inside reads on light and dark faces alike.
  var css = '[data-qvokey]:focus-visible,[data-qvoitem]:focus-visible,[data-qvoopen]:focus-visible,' +
    '[data-qvofocus]:focus-visible{outline:2px solid #0B3D91 !important;outline-offset:-2px !important;' +
    'box-shadow:inset 0 0 0 4px #FFFFFF !important;}';
  var style = document.createElement('style');
  style.appendChild(document.createTextNode(css));
  (document.head || document.documentElement).appendChild(style);
})();

// Opens link in target and runs report (the item's click report to the
// server). A link for this window is followed once the report has gone: a
// full submit is posted into a hidden frame first, a callback's reply is
// waited for. Returns false, for a click handler.
function qvoFollowLink(link, target, report) {
  var self = !target || /^_(self|top|parent)$/i.test(target);
  if (!self) {
    var w = window.open(link, target);
    if (w) {
      try { w.opener = null; } catch (err) { /* another origin's window */ }
    }
    if (report) report();
    return false;
  }
  var go = function () {
    if (/^_(top|parent)$/i.test(target || '')) window[target.substring(1)].location.href = link;
    else window.location.href = link;
  };
  var form = typeof getSubmitForm === 'function' ? getSubmitForm() : null;
  if (!report || !form) {
    go();
    return false;
  }
  var sink = document.getElementById('qvoLinkSink');
  if (!sink) {
    sink = document.createElement('iframe');
    sink.id = sink.name = 'qvoLinkSink';
    sink.style.display = 'none';
    document.body.appendChild(sink);
  }
  var posted = false;
  var keepTarget = form.target;
  var submit = form.submit;
  form.submit = function () {
    posted = true;
    form.target = 'qvoLinkSink';
    sink.onload = go;
    submit.call(form);
  };
  try {
    report();
  } finally {
    form.submit = submit;
    form.target = keepTarget;
  }
  if (posted) return false;
  var wait = function () {
    if (typeof IWCallbackPending === 'function' && IWCallbackPending()) setTimeout(wait, 50);
    else go();
  };
  wait();
  return false;
}

// A navigation bar item's click: the item's function (its script and its
// report to the server, written as "JScript:name()") and, for a link item,
// its link in its target. For the item link's click handler.
function qvoBarItemClick(link, target, fnText) {
  var m = /^JScript:([A-Za-z0-9_]+)\(\)$/i.exec(fnText || '');
  var fn = m && typeof window[m[1]] === 'function' ? window[m[1]] : null;
  if (link) return qvoFollowLink(link, target, fn);
  return fn ? fn() : false;
}

// Makes an element of a control reachable with Tab and clickable with
// Enter and Space; role names what it is for assistive technology.
function qvoKeyed(el, role) {
  if (!el) return el;
  if (el.tabIndex < 0 || !el.hasAttribute('tabindex')) el.tabIndex = 0;
  el.setAttribute('data-qvokey', '1');
  if (role) el.setAttribute('role', role);
  return el;
}

// A bar's tree-node mark (a picture or a "+" or "-" that opens and closes
// the node): named after its item for assistive technology, "Expand Topics"
// or "Collapse Topics", with its state. The caption is given once, when the
// mark is made.
function qvoExpander(el, open, caption) {
  if (!el) return el;
  if (caption !== undefined) el.setAttribute('data-qvocaption', caption);
  var name = el.getAttribute('data-qvocaption');
  el.setAttribute('aria-label', (open ? 'Collapse' : 'Expand') + (name ? ' ' + name : ''));
  el.setAttribute('aria-expanded', String(!!open));
  return el;
}

// Keys of a tree. The tree is one Tab stop: the current node's name holds
// tabindex 0 and the others -1 (the server marks the selected node; a node
// focused by keys or pointer becomes the current one, and stays so across
// callbacks that rebuild the tree). Up and Down move between the nodes in
// view, Home and End to the first and last, Right opens a closed folder (or
// goes to its first child), Left closes an open one (or goes to its parent);
// Enter clicks the name as the mouse does; Space ticks a node's check box or
// radio button, else clicks the name. The plug-in's open and close boxes
// stay for the pointer, out of the Tab order and unnamed for assistive
// technology.
function qvoTreeKeys(tree) {
  if (!tree) return;
  var areas = tree.querySelectorAll('div.hitarea');
  for (var i = 0; i < areas.length; i++) {
    areas[i].removeAttribute('tabindex');
    areas[i].removeAttribute('data-qvokey');
    areas[i].setAttribute('aria-hidden', 'true');
  }
  tree.setAttribute('role', 'tree');
  var folders = tree.querySelectorAll('li');
  for (var k = 0; k < folders.length; k++) {
    var name = qvoTreeName(folders[k]);
    if (name && folders[k].querySelector(':scope > ul'))
      name.setAttribute('aria-expanded', String(!/(^|\s)expandable(\s|$)/.test(folders[k].className)));
  }
  // Rebuilt by a callback: the node that was current is again, unless the
  // focus is in the tree already.
  var now = document.activeElement;
  var kept = now && tree.contains(now) ? now
    : document.getElementById((tree.parentNode && tree.parentNode.getAttribute('data-qvocurrent')) || '');
  var li = kept && tree.contains(kept) ? kept.closest('li') : null;
  qvoTreeRove(tree, li ? qvoTreeName(li) : null);
  if (window.qvoTreeKeysReady) return;
  window.qvoTreeKeysReady = true;
  document.addEventListener('keydown', qvoTreeKey);
  // The plug-in opens and closes on a click; the state follows, and a
  // current node hidden in a closed folder hands its stop to the folder.
  document.addEventListener('click', function (e) {
    var t = e.target, li = t && t.closest ? t.closest('li') : null;
    var tree = li ? li.closest('[role=tree]') : null;
    if (!tree) return;
    window.setTimeout(function () {
      var name = qvoTreeName(li);
      if (name && name.hasAttribute('aria-expanded'))
        name.setAttribute('aria-expanded', String(!/(^|\s)expandable(\s|$)/.test(li.className)));
      if (tree.isConnected) qvoTreeRove(tree, null);
    }, 0);
  }, true);
  document.addEventListener('focusin', function (e) {
    var t = e.target, tree = t && t.closest ? t.closest('[role=tree]') : null;
    var li = tree ? t.closest('li') : null;
    var name = li ? qvoTreeName(li) : null;
    if (name) qvoTreeRove(tree, name);
  });
}

// The focusable name of a node's list item: its span, or its link.
function qvoTreeName(li) {
  for (var c = li.firstElementChild; c; c = c.nextElementSibling) {
    if (c.tagName === 'SPAN' && c.hasAttribute('tabindex')) return c;
    if (c.tagName === 'A' && c.hasAttribute('href')) return c;
  }
  return null;
}

// Makes want (else the name that holds the stop now) the tree's one Tab
// stop; one hidden in a closed folder hands it to its nearest shown folder,
// and a tree without one gives it to its first node.
function qvoTreeRove(tree, want) {
  var names = Array.prototype.map.call(tree.querySelectorAll('li'), qvoTreeName).filter(function (x) { return x; });
  var shown = function (x) { return x.getClientRects().length > 0; };
  var stop = want;
  for (var i = 0; !stop && i < names.length; i++) if (names[i].getAttribute('tabindex') === '0') stop = names[i];
  if (shown(tree)) {
    while (stop && !shown(stop)) {
      var up = stop.closest('li').parentNode.closest('li');
      stop = up && tree.contains(up) ? qvoTreeName(up) : null;
    }
  }
  stop = stop || names[0];
  for (var k = 0; k < names.length; k++) names[k].setAttribute('tabindex', names[k] === stop ? '0' : '-1');
  // A linked node's name holds the span with the node's id.
  var id = stop ? stop.id || (stop.querySelector('span[id]') || {}).id : '';
  if (tree.parentNode && id) tree.parentNode.setAttribute('data-qvocurrent', id);
}

function qvoTreeKey(e) {
  var t = e.target, tree = t && t.closest ? t.closest('[role=tree]') : null;
  if (!tree) return;
  var li = t.closest('li');
  if (!li || qvoTreeName(li) !== t) return;
  var names = Array.prototype.filter.call(tree.querySelectorAll('li'), function (x) {
    return x.getClientRects().length > 0;
  }).map(qvoTreeName).filter(function (x) { return x; });
  var at = names.indexOf(t), key = e.key;
  var area = li.querySelector(':scope > div.hitarea');
  var open = !!li.querySelector(':scope > ul') && !/(^|\s)expandable(\s|$)/.test(li.className);
  var go = null;
  if (key === 'ArrowDown' || key === 'Down') go = names[at + 1];
  else if (key === 'ArrowUp' || key === 'Up') go = names[at - 1];
  else if (key === 'Home') go = names[0];
  else if (key === 'End') go = names[names.length - 1];
  else if (key === 'ArrowRight' || key === 'Right') {
    if (area && !open) { area.click(); e.preventDefault(); return; }
    if (open) go = names[at + 1];
  } else if (key === 'ArrowLeft' || key === 'Left') {
    if (area && open) { area.click(); e.preventDefault(); return; }
    var up = li.parentNode && li.parentNode.closest ? li.parentNode.closest('li') : null;
    if (up && tree.contains(up)) go = qvoTreeName(up);
  } else if (key === ' ' || key === 'Spacebar' || (key === 'Enter' && t.tagName !== 'A')) {
    // A link follows Enter by itself.
    e.preventDefault();
    if (e.repeat) return;
    var box = key === 'Enter' ? null : t.querySelector('input[type=checkbox],input[type=radio]');
    (box || t).click();
    return;
  } else return;
  e.preventDefault();
  if (go) go.focus();
}
