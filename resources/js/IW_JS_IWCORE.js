// Page script of the web-form framework: full submits, asynchronous
// callbacks (queued, one at a time, in order), and one client object per
// control. Served at /js/IWCore.js.
var IWSessionURL = '';
var IWAjaxQueue = [];
var IWAjaxBusy = false;
window.ChangedControls = '';

function IWTop() { return window; }

function getSubmitForm() { return document.getElementById('SubmitForm'); }

// The form field of that NAME (not a DIV that merely has it as id), else
// the element with that id.
function FindElem(name) {
  var list = document.getElementsByName(name);
  for (var i = 0; i < list.length; i++) {
    var tag = list[i].tagName;
    if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA' || tag === 'BUTTON') return list[i];
  }
  var byId = document.getElementById(name);
  if (byId) return byId;
  return list.length ? list[0] : null;
}

function containsName(name) {
  return (',' + (window.ChangedControls || '')).indexOf(',' + name + ',') >= 0;
}

function IWTruthy(v) { return v === true || v === 'true' || v === 1 || v === '1'; }

// A message raised while a mouse button is held (a blur caused by pressing
// on another control) waits until the press is released and its click has
// run: an alert opened mid-press swallows the click, and the button or menu
// item the user pressed does nothing. A click that submits shows it first,
// so it never opens over a page that is being replaced. A press whose
// release never reaches the page lets it out after a while.
var IWPressHeld = false;
var IWPressQueue = [];
var IWPressTimer = null;
function IWRunPressQueue() {
  if (IWPressTimer !== null) { window.clearTimeout(IWPressTimer); IWPressTimer = null; }
  var queued = IWPressQueue;
  IWPressQueue = [];
  for (var i = 0; i < queued.length; i++) queued[i]();
}
function IWPressReleased() {
  IWPressHeld = false;
  if (!IWPressQueue.length) return;
  if (IWPressTimer !== null) window.clearTimeout(IWPressTimer);
  // After the release's click, which the browser sends in the same task.
  IWPressTimer = window.setTimeout(IWRunPressQueue, 0);
}
if (typeof document !== 'undefined' && document.addEventListener) {
  document.addEventListener('mousedown', function () { IWPressHeld = true; }, true);
  document.addEventListener('mouseup', IWPressReleased, true);
  document.addEventListener('dragend', IWPressReleased, true);
  window.addEventListener('blur', IWPressReleased);
}
function IWAfterPress(fn) {
  if (!IWPressHeld) { window.setTimeout(fn, 0); return; }
  IWPressQueue.push(fn);
  if (IWPressTimer === null) IWPressTimer = window.setTimeout(IWPressReleased, 3000);
}

function IWShowError(message) {
  IWAfterPress(function () { alert(message); });
}

// Set once the page is being replaced: callbacks still queued belong to a
// page that is going away and are not sent.
var IWLeaving = false;

// ---- Open editors taken into the page's state ----
// A control whose editor writes its value into the page's state only when
// left (a grid's editors) registers here; every submit and callback runs
// the hooks before it reads the form, so no key, button, link or menu sends
// the state's old value while the editor shows another.
var IWCommitHooks = window.IWCommitHooks || [];
var IWCommitting = false;
function IWOnCommit(fn) { if (IWCommitHooks.indexOf(fn) < 0) IWCommitHooks.push(fn); }
function IWCommitEditors() {
  // A hook's own callback (an edit-done event) must not run the hooks again.
  if (IWCommitting) return;
  IWCommitting = true;
  try {
    for (var i = 0; i < IWCommitHooks.length; i++) IWCommitHooks[i]();
  } finally {
    IWCommitting = false;
  }
}

// ---- Typed values not yet taken ----
// A field holds typing while it differs from what was drawn into it (the
// browser keeps that for every field: the default value, the default
// checked state, the default selected options). It stops counting once the
// server has taken it: a reply that wrote it, or one that answered a
// request carrying it unchanged since. While any field counts, leaving the
// page (reload, Back, an address, a link, a control in a part marked
// data-iw-leaves) asks first. Hidden fields are the page's own state.
function IWTypedKind(f) {
  if (!f || !f.matches || !f.matches('input,textarea,select') || f.type === 'hidden') return false;
  if (/^(button|submit|reset|image|file)$/.test(f.type)) return false;
  // A box nobody can type into that the form never posts only shows what
  // other fields hold (a check list's summary): those fields count.
  if (f.readOnly && !f.name) return false;
  return !(f.closest && f.closest('[data-iw-leaves]'));
}
// The option a single-line list shows when none was drawn selected.
function IWDrawnIndex(f) {
  for (var i = 0; i < f.options.length; i++) if (f.options[i].defaultSelected) return i;
  return f.multiple || f.size > 1 ? -1 : (f.options.length ? 0 : -1);
}
// A script whose page state (a hidden field) carries typed values until the
// server takes them names a test here: the field counts while one says so.
var IWStateTyped = [];
function IWFieldTyped(f) {
  if (f && f.type === 'hidden') {
    for (var s = 0; s < IWStateTyped.length; s++) if (IWStateTyped[s](f)) return true;
    return false;
  }
  if (!IWTypedKind(f)) return false;
  // The editor of a record the server holds changed but not saved.
  if (f.hasAttribute('data-iw-unsaved')) return true;
  if (f.type === 'checkbox' || f.type === 'radio') return f.checked !== f.defaultChecked;
  if (f.tagName === 'SELECT') {
    // Nobody can choose "none" in a one-line list: only a script shows it.
    if (!f.multiple) return f.selectedIndex !== -1 && f.selectedIndex !== IWDrawnIndex(f);
    for (var i = 0; i < f.options.length; i++) if (f.options[i].selected !== f.options[i].defaultSelected) return true;
    return false;
  }
  return IWLines(f.value) !== IWDrawnValue(f);
}
// What a field shows untouched: a one-line box drops the line breaks of
// the value it was drawn with. A field that names what the record holds
// saved counts against that.
function IWDrawnValue(f) {
  var drawn = f.hasAttribute('data-iw-saved') ? f.getAttribute('data-iw-saved') : f.defaultValue;
  return f.tagName === 'TEXTAREA' ? IWLines(drawn) : String(drawn).replace(/[\r\n]/g, '');
}
function IWLines(v) { return String(v).replace(/\r\n?/g, '\n'); }
// What a field holds now, to tell whether it changed while a request was
// under way.
function IWFieldState(f) {
  if (f.type === 'checkbox' || f.type === 'radio') return f.checked ? '1' : '0';
  if (f.tagName === 'SELECT') {
    var out = [];
    for (var i = 0; i < f.options.length; i++) if (f.options[i].selected) out.push(i);
    return out.join(',');
  }
  return IWLines(f.value);
}
// The server holds what the field shows: it is drawn so.
function IWTakeField(f) {
  if (f.type === 'checkbox' || f.type === 'radio') { f.defaultChecked = f.checked; return; }
  if (f.tagName === 'SELECT') {
    for (var i = 0; i < f.options.length; i++) f.options[i].defaultSelected = f.options[i].selected;
    return;
  }
  var v = f.value, drawn = v;
  // A field the reply left to keys typed since counts against what the
  // reply would have written.
  for (var h = 0; h < IWReplyHeld.length; h++) if (IWReplyHeld[h].el === f) drawn = IWReplyHeld[h].value;
  // A record's field in an edit counts against what the record holds saved.
  f.defaultValue = f.hasAttribute('data-iw-saved') ? f.getAttribute('data-iw-saved') : drawn;
  if (f.value !== v) f.value = v;
}
function IWTypedFields() {
  var out = [], list = document.querySelectorAll('input,textarea,select');
  for (var i = 0; i < list.length; i++) if (IWFieldTyped(list[i])) out.push(list[i]);
  return out;
}
function IWAnyTyped() { return IWTypedFields().length > 0; }
// The fields as a request leaves: those still so when its reply came the
// server took (unless the reply refused them).
function IWFieldSnapshot() {
  var out = [], list = document.querySelectorAll('input,textarea,select');
  for (var i = 0; i < list.length; i++)
    if (IWTypedKind(list[i])) out.push({ el: list[i], state: IWFieldState(list[i]) });
  return out;
}
function IWTakeSnapshot(snap) {
  for (var i = 0; i < snap.length; i++) {
    var f = snap[i].el;
    if (f.isConnected && IWFieldState(f) === snap[i].state) IWTakeField(f);
  }
}
// A control that holds a value the server has not saved yet (a record's
// field while its edit runs) names what it holds saved (null: what it
// shows): the field counts as typed against that until the record is saved
// or its edit ends. In a reply it applies after the reply's own taking.
var IWSavedNotes = null;
function IWDrawnSaved(id, saved) {
  if (IWSavedNotes) { IWSavedNotes.push({ id: id, saved: saved }); return; }
  var f = document.getElementById(id);
  if (!f || !('defaultValue' in f)) return;
  if (saved === null) f.removeAttribute('data-iw-saved');
  else f.setAttribute('data-iw-saved', saved);
  IWTakeField(f);
}
// Keys typed into a field while a request was under way that the reply
// drew over (the field disabled, or showing another record): the field
// shows what the server holds, and the user is told.
var IWTypedLostText = 'What you typed was not saved: the record it was typed for changed before it was sent.';
var IWLeaveQuestion = 'Leave this page? What you typed here has not been saved.';
function IWLeavesPage(name) {
  var e = document.getElementById(name) || FindElem(name);
  return !!(e && e.closest && e.closest('[data-iw-leaves]'));
}
if (typeof window !== 'undefined' && window.addEventListener) {
  // A page the browser kept and shows again (Back, Forward) holds editors
  // whose values its state never took, and the server may have moved on:
  // drawn afresh, as the server has it.
  window.addEventListener('pageshow', function (e) { if (e.persisted) IWReload(); });
  window.addEventListener('beforeunload', function (e) {
    if (IWLeaving || !IWAnyTyped()) return;
    e.preventDefault();
    e.returnValue = '';
  });
}
function IWReload() {
  IWLeaving = true;
  IWAjaxQueue.length = 0;
  window.location.replace(IWSessionURL);
}

// ---- Focus kept across replies and pages ----
// A reply that rebuilds a control's markup, or a submit that brings a new
// page, would leave the keyboard user on the page body. The element that had
// the focus is noted by its id, else by what tells it from its neighbours
// inside the nearest element with an id (tag, name, value of a box, text,
// position), and is looked up again afterwards. When it is gone or can no
// longer take the focus (a button the page disabled, a row's Edit that gave
// way to its editors, a cell rebuilt as an editor), the focus goes to the
// nearest control that can: one inside its place, else the editor a control
// opened (IWFocusHint), else the next stop after its place, else the one
// before.
function IWFocusText(e) {
  var t = e.getAttribute('aria-label') || e.getAttribute('title') || e.getAttribute('alt') || e.textContent || '';
  return String(t).replace(/\s+/g, ' ').trim().substring(0, 80);
}
function IWBoxValue(e) { return e.type === 'radio' || e.type === 'checkbox' ? String(e.value) : ''; }
// An id that names e alone (some controls repeat one id in their cells).
function IWOwnId(e) { return e.id && document.getElementById(e.id) === e ? e.id : ''; }
// Shown: an image map's area is shown with its image.
function IWShown(e) {
  if (e.tagName === 'AREA') {
    var map = e.closest('map');
    var name = map ? map.getAttribute('name') : '';
    var img = name ? document.querySelector('img[usemap="#' + name.replace(/["\\]/g, '\\$&') + '"]') : null;
    return !!img && IWShown(img);
  }
  return e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
}
// Still on the page, enabled, shown and outside any inert part.
function IWUsable(e) {
  if (!e || !e.isConnected || e.disabled === true || (e.matches && e.matches(':disabled'))) return false;
  if (e.closest && e.closest('[inert]')) return false;
  return IWShown(e);
}
var IWTabbable = 'a[href],area[href],button,input,select,textarea,iframe,[tabindex],[contenteditable="true"]';
function IWIsStop(e) { return e.tabIndex >= 0 && e.type !== 'hidden' && IWUsable(e); }
function IWTabStops(box) { return Array.prototype.filter.call(box.querySelectorAll(IWTabbable), IWIsStop); }
function IWStopIn(box) {
  var list = box.querySelectorAll(IWTabbable);
  for (var i = 0; i < list.length; i++) if (IWIsStop(list[i])) return list[i];
  return null;
}
// The first tab stop after e (outside it), or the last one before it.
function IWStopBeside(e, forward) {
  var list = document.querySelectorAll(IWTabbable);
  for (var k = 0; k < list.length; k++) {
    var c = list[forward ? k : list.length - 1 - k];
    var at = e.compareDocumentPosition(c);
    var beside = forward ? (at & Node.DOCUMENT_POSITION_FOLLOWING) && !e.contains(c) : at & Node.DOCUMENT_POSITION_PRECEDING;
    if (beside && IWIsStop(c)) return c;
  }
  return null;
}
// Lost: on the page body, or on an element the page has since disabled,
// hidden or taken away (the browser moves the focus off it later, if at all).
function IWFocusLost() {
  var a = document.activeElement;
  return !a || a === document.body || a === document.documentElement || !IWUsable(a);
}
function IWFocusKey(e) {
  if (!e || !e.tagName || e === document.body || e === document.documentElement) return null;
  var key = { id: IWOwnId(e), tag: e.tagName, name: e.getAttribute('name') || '', value: IWBoxValue(e),
              text: IWFocusText(e), anc: '', idx: -1 };
  var anc = e.parentNode;
  while (anc && anc.nodeType === 1 && !IWOwnId(anc)) anc = anc.parentNode;
  if (anc && anc.nodeType === 1) key.anc = anc.id;
  var root = key.anc ? anc : document.body;
  key.idx = Array.prototype.indexOf.call(root.getElementsByTagName(key.tag), e);
  return key;
}
// The element the key names; of several alike, one that can take the focus.
function IWFindFocusKey(key) {
  if (!key) return null;
  var byId = key.id ? document.getElementById(key.id) : null;
  if (byId) return byId;
  var root = key.anc ? document.getElementById(key.anc) : document.body;
  if (!root) return null;
  var list = root.getElementsByTagName(key.tag), best = null, bestDistance = Infinity;
  for (var i = 0; i < list.length; i++) {
    var c = list[i];
    if ((c.getAttribute('name') || '') !== key.name || IWBoxValue(c) !== key.value || IWFocusText(c) !== key.text)
      continue;
    var d = Math.abs(i - key.idx) + (IWUsable(c) ? 0 : list.length);
    if (d < bestDistance) { best = c; bestDistance = d; }
  }
  return best || (key.id ? null : list[key.idx]) || null;
}
// The element that last had the focus, and its key taken then: when the
// page takes it away, its key still names its place.
var IWLastFocus = null;
var IWLastFocusKey = null;
function IWNoteFocus(e) {
  IWLastFocus = e.target;
  IWLastFocusKey = IWFocusKey(e.target);
}
// Where the keyboard user is: the focused element, or the one the page took
// the focus from. Focus that a click moved to the page body is left there.
function IWCurrentFocusKey() {
  var a = document.activeElement;
  if (a && a !== document.body && a !== document.documentElement) return IWFocusKey(a);
  if (!IWLastFocus || IWUsable(IWLastFocus)) return null;
  return IWLastFocus.isConnected ? IWFocusKey(IWLastFocus) : IWLastFocusKey;
}
// A control that opened an editor for the user (a grid row put in edit) names
// its first field here, for a control used that gave way to it.
var IWFocusHintId = null;
function IWFocusHint(id) { IWFocusHintId = id; }
function IWHintStop() {
  var e = IWFocusHintId ? document.getElementById(IWFocusHintId) : null;
  return !e ? null : IWIsStop(e) ? e : IWStopIn(e);
}
function IWFocusOn(e, keepScroll) {
  if (keepScroll) e.focus({ preventScroll: true }); else e.focus();
  return document.activeElement === e;
}
// Focuses what the key names, or (unless exact) its nearest successor;
// keepScroll leaves the page where it is instead of bringing the element
// into view.
function IWFocusByKey(key, keepScroll, exact) {
  if (!key) return false;
  var e = IWFindFocusKey(key);
  if (e && IWUsable(e) && IWFocusOn(e, keepScroll)) return true;
  if (exact) return false;
  var next = (e && IWStopIn(e)) || IWHintStop();
  var place = e || (key.anc ? document.getElementById(key.anc) : null);
  if (!next && place) next = (e ? null : IWStopIn(place)) || IWStopBeside(place, true) || IWStopBeside(place, false);
  return !!next && IWFocusOn(next, keepScroll);
}
// After a key or a click whose handling hid, disabled or rebuilt the focused
// control on the page itself, the focus moves on as after a reply.
function IWKeepFocus() {
  if (IWLeaving || !IWLastFocus || IWUsable(IWLastFocus) || !IWFocusLost()) return;
  IWFocusByKey(IWCurrentFocusKey());
}
function IWAfterAction() { window.setTimeout(IWKeepFocus, 0); }
var IWFocusStoreKey = 'IWFocus';
function IWPageId() { var f = FindElem('IW_PageID'); return f ? f.value : ''; }
// Noted when a submit is made: a control's own click handling may move the
// focus (to a grid's anchor, say) while the reply is awaited.
var IWSubmitFocusKey = null;
// A control whose own part took the focus for a moment (a menu's item,
// hidden again as the menu closes) names where the focus belongs after the
// submit that part makes: the bar item the menu was opened from.
var IWFocusReturn = null;
function IWFocusReturnTo(e) { IWFocusReturn = e || null; }
function IWStoreFocus() {
  try {
    var key = IWSubmitFocusKey || IWCurrentFocusKey();
    if (key) {
      var note = { url: IWSessionURL, page: IWPageId(), key: key };
      window.sessionStorage.setItem(IWFocusStoreKey, JSON.stringify(note));
    }
  } catch (e) { /* no storage: the focus starts at the top */ }
}
// The control used on the page before, taken when the page starts: a dialog
// the page opens at once gives the focus back to it.
var IWStoredFocusKey = null;
var IWStoredFocusSamePage = false;
function IWTakeStoredFocus() {
  try {
    var stored = JSON.parse(window.sessionStorage.getItem(IWFocusStoreKey) || 'null');
    window.sessionStorage.removeItem(IWFocusStoreKey);
    if (!stored || stored.url !== IWSessionURL) return;
    IWStoredFocusKey = stored.key;
    IWStoredFocusSamePage = stored.page === IWPageId();
  } catch (e) { /* no storage: the focus starts at the top */ }
}
// After the page's own start-up: a page that set the focus itself keeps it.
// A new page opens at its top, as it always has: a menu item used far down
// must not scroll the page it brings; and the control used, when another
// page has none like it, has no successor there.
function IWRestoreStoredFocus() {
  var key = IWStoredFocusKey;
  IWStoredFocusKey = null;
  if (key && IWFocusLost()) IWFocusByKey(key, true, !IWStoredFocusSamePage);
}

// ---- Links that only run script ----
// A link to "#", or to a fragment that names nothing on the page, is a
// control's button: followed, each click would add a history entry (Back
// would walk through them before leaving) and scroll the page to its top.
function IWScriptLink(a) {
  var href = a.getAttribute('href');
  if (href === null || href.charAt(0) !== '#') return false;
  var name = href.substring(1);
  return !name || (!document.getElementById(name) && !document.getElementsByName(name).length);
}
// After the link's own handlers, which may have cancelled it already.
function IWLinkGuard(e) {
  var a = e.target && e.target.closest ? e.target.closest('a[href],area[href]') : null;
  if (a && IWScriptLink(a)) e.preventDefault();
}

if (typeof document !== 'undefined' && document.addEventListener) {
  document.addEventListener('focusin', IWNoteFocus, true);
  document.addEventListener('keydown', IWAfterAction, true);
  document.addEventListener('click', IWAfterAction, true);
  document.addEventListener('click', IWLinkGuard);
}

// ---- Modal boxes ----
// While a modal box is open, the rest of the page is inert (no clicks, no
// focus, hidden from assistive technology) and Tab cycles inside the box.
// Boxes stack: the one opened last is live, the others wait behind it and
// are live again when it closes. Closing gives the focus back to where it
// was when the box opened, or, when nothing had it, to the control used on
// the page before (a box the page opens as it starts), else to the opener
// given.
var IWModals = [], IWModalInerted = [];
function IWIsField(e) {
  return !!e && !!e.matches && e.matches('textarea,select,input:not([type=button]):not([type=submit]):not([type=reset])' +
    ':not([type=image]):not([type=hidden]):not([type=checkbox]):not([type=radio])');
}
function IWModalOpen(box, opener) {
  if (!box) return;
  for (var i = 0; i < IWModals.length; i++) if (IWModals[i].box === box) return;
  var key = null;
  // A box about a field's value (raised by the field's own event, or put
  // at the field) gives the focus back to the field, not to the control
  // the focus had moved on to as the field was left.
  var field = [IWReplySource, opener].filter(function (e) {
    return IWIsField(e) && IWUsable(e) && !box.contains(e);
  })[0];
  if (field) key = IWFocusKey(field);
  else if (!IWFocusLost() && !box.contains(document.activeElement)) key = IWFocusKey(document.activeElement);
  // A box the page opens as it starts: the control used on the page before.
  else if (IWStoredFocusKey && IWStoredFocusSamePage) key = IWStoredFocusKey;
  else if (opener && opener.matches && opener.matches(IWTabbable) && !box.contains(opener)) key = IWFocusKey(opener);
  IWModals.push({ box: box, opener: key });
  IWModalInertAround();
}
// Everything but the last box open (and what the page made inert itself) is inert.
function IWModalInertAround() {
  for (var k = 0; k < IWModalInerted.length; k++) IWModalInerted[k].removeAttribute('inert');
  IWModalInerted = [];
  if (!IWModals.length) return;
  for (var n = IWModals[IWModals.length - 1].box; n.parentNode && n !== document.body; n = n.parentNode)
    for (var s = n.parentNode.firstElementChild; s; s = s.nextElementSibling)
      if (s !== n && !s.hasAttribute('inert') && s.tagName !== 'SCRIPT') {
        s.setAttribute('inert', '');
        IWModalInerted.push(s);
      }
}
function IWModalClose(box) {
  for (var i = IWModals.length - 1; i >= 0; i--) {
    var m = IWModals[i];
    if (m.box !== box) continue;
    IWModals.splice(i, 1);
    IWModalInertAround();
    if (m.opener && (IWFocusLost() || box.contains(document.activeElement))) IWFocusByKey(m.opener);
    return;
  }
}
function IWModalTab(e) {
  if (!IWModals.length || e.key !== 'Tab') return;
  var box = IWModals[IWModals.length - 1].box, stops = IWTabStops(box);
  var at = stops.indexOf(document.activeElement);
  e.preventDefault();
  if (!stops.length) return;
  var next = at < 0 ? (e.shiftKey ? stops.length - 1 : 0) : (at + (e.shiftKey ? -1 : 1) + stops.length) % stops.length;
  stops[next].focus();
}
if (typeof document !== 'undefined' && document.addEventListener) document.addEventListener('keydown', IWModalTab, true);

// Client object of a control: the element with the control's HTML name.
function IWCLObject(name) { this.name = name; this.id = name; }
IWCLObject.prototype.element = function () { return document.getElementById(this.name); };
IWCLObject.prototype.show = function () {
  var e = this.element(); if (e) { e.style.visibility = 'visible'; e.style.display = ''; }
};
IWCLObject.prototype.hide = function () {
  var e = this.element(); if (e) e.style.visibility = 'hidden';
};
IWCLObject.prototype.setVisible = function (v) { if (v) this.show(); else this.hide(); };
IWCLObject.prototype.setLeft = function (v) { var e = this.element(); if (e) e.style.left = v + 'px'; };
IWCLObject.prototype.setTop = function (v) { var e = this.element(); if (e) e.style.top = v + 'px'; };
IWCLObject.prototype.setWidth = function (v) { var e = this.element(); if (e) e.style.width = v + 'px'; };
IWCLObject.prototype.setHeight = function (v) { var e = this.element(); if (e) e.style.height = v + 'px'; };
IWCLObject.prototype.setPosition = function (l, t) { this.setLeft(l); this.setTop(t); };
IWCLObject.prototype.setSize = function (w, h) { this.setWidth(w); this.setHeight(h); };
IWCLObject.prototype.setZIndex = function (z) { var e = this.element(); if (e) e.style.zIndex = z; };
IWCLObject.prototype.setEnabled = function (v) {
  var e = this.element(); if (!e) return;
  if ('disabled' in e) e.disabled = !v;
  var inner = e.querySelectorAll('input,select,textarea,button');
  for (var i = 0; i < inner.length; i++) inner[i].disabled = !v;
};
IWCLObject.prototype.setHint = function (v) { var e = this.element(); if (e) e.title = v; };

function IWInitPage(sessionURL, names) {
  IWSessionURL = sessionURL;
  IWTakeStoredFocus();
  for (var i = 0; i < names.length; i++) window[names[i] + 'IWCL'] = new IWCLObject(names[i]);
  var form = getSubmitForm();
  if (form && window.fetch) form.submit = IWSubmitInPlace;
  // After every load handler, the page's start-up code included.
  window.addEventListener('load', function () { window.setTimeout(IWRestoreStoredFocus, 0); });
}

function IWOnLoad(fn) {
  if (document.readyState === 'complete') fn();
  else window.addEventListener('load', fn);
}

// Attaches a page function to the DOM event of the element with that id.
// When the function answers true, the element's own handler (a button's
// submit, say) runs after it.
function IWHookEvent(id, eventName, fn) {
  var e = document.getElementById(id);
  if (!e) return;
  var target = FindElem(id);
  if (target && target.id === id) e = target;
  var own = e[eventName];
  e[eventName] = typeof own !== 'function' ? fn : function (event) {
    var r = fn.call(this, event);
    return r === true ? own.call(this, event) : r;
  };
}

function IWGlobalEval(code) {
  if (code) (0, eval)(code);
}

function SubmitClick(name, param, validate) {
  IWCommitEditors();
  if (IWLeavesPage(name) && IWAnyTyped() && !window.confirm(IWLeaveQuestion)) return false;
  if (IWTruthy(validate) && typeof IW_Validate === 'function' && !IW_Validate()) return false;
  var form = getSubmitForm();
  IWSubmitFocusKey = IWFocusReturn && IWFocusReturn.isConnected ? IWFocusKey(IWFocusReturn) : IWCurrentFocusKey();
  FindElem('IW_Action').value = name;
  FindElem('IW_ActionParam').value = (param === undefined || param === null) ? '' : String(param);
  // A file input's file goes only in a multipart body.
  if (form.querySelector('input[type=file]')) form.enctype = 'multipart/form-data';
  IWRunPressQueue();
  form.submit();
  return false;
}

// A full submit that keeps the page's history entry: every page of a
// session has the same address, so an entry per submit would only make Back
// show the current page again, and one Back now leaves the application. The
// server names where to go next in X-IW-Location (the session's page, or an
// address the page sends the browser to); a file comes as the reply itself
// and the page stays. A submit into another frame goes as the browser's own.
function IWSubmitInPlace() {
  var form = this;
  IWCommitEditors();
  if (form.target && form.target !== '_self') return HTMLFormElement.prototype.submit.call(form);
  var data = new FormData(form);
  var snap = IWFieldSnapshot();
  fetch(form.action, {
    method: 'POST',
    body: form.enctype === 'multipart/form-data' ? data : new URLSearchParams(data),
    headers: { 'X-IW-Submit': 'in-place' },
    redirect: 'manual',
    credentials: 'same-origin',
    referrerPolicy: 'no-referrer'
  }).then(function (r) {
    var to = r.type === 'opaqueredirect' ? IWSessionURL : r.headers.get('X-IW-Location');
    if (to !== null) return IWLeaveTo(to);
    var disposition = r.headers.get('Content-Disposition');
    // A file: the page stays, its values taken.
    if (disposition) {
      IWTakeSnapshot(snap);
      return r.blob().then(function (b) { IWSaveFile(b, disposition); });
    }
    // An error or expired-session page: shown as the browser would have.
    return r.text().then(function (html) {
      IWLeaving = true;
      document.open();
      document.write(html);
      document.close();
    });
  }).catch(function (err) {
    if (typeof ReleaseLock === 'function') ReleaseLock();
    IWShowError('The server could not be reached (' + String(err && err.message || err) + ').');
  });
}

function IWLeaveTo(url) {
  IWLeaving = true;
  IWAjaxQueue.length = 0;
  // The session's page, with the key of the notes a submit left it or not.
  if (url.split('?')[0] !== IWSessionURL) { window.location.assign(url); return; }
  IWStoreFocus();
  window.location.replace(url);
}

// The file name of a Content-Disposition value: filename* (UTF-8) first.
function IWDispositionName(value) {
  var m = /filename\*\s*=\s*UTF-8''([^;]+)/i.exec(value);
  if (m) { try { return decodeURIComponent(m[1]); } catch (e) { /* the plain name below */ } }
  m = /filename\s*=\s*"([^"]*)"/i.exec(value) || /filename\s*=\s*([^;]+)/i.exec(value);
  return m ? m[1].trim() : 'download';
}

function IWSaveFile(blob, disposition) {
  var a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = IWDispositionName(disposition);
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  window.setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 60000);
}

function SubmitClickConfirm(name, param, validate, message) {
  if (message && !window.confirm(message)) return false;
  return SubmitClick(name, param, validate);
}

// A click on an image: submits the click position "x,y" within the image.
function ImageClick(name, event, validate, message) {
  if (message && !window.confirm(message)) return false;
  var x = 0, y = 0;
  if (event) {
    var t = event.target || event.srcElement;
    var r = t && t.getBoundingClientRect ? t.getBoundingClientRect() : { left: 0, top: 0 };
    x = Math.round(event.clientX - r.left);
    y = Math.round(event.clientY - r.top);
  }
  return SubmitClick(name, x + ',' + y, validate);
}

function ImageSetEvent(element, name, validate, message) {
  element.onmousedown = function (e) { return ImageClick(name, e || window.event, validate, message); };
  return true;
}

// Raises an asynchronous callback. The form's fields are taken now; the
// requests go out one at a time, in the order they were raised.
// The control whose event the reply being applied answers, and the fields
// its request carried.
var IWReplySource = null;
var IWReplySent = null;
var IWReplySnap = null;
function processAjaxEvent(eventName, clientObject, callbackName, doValidation, param, lock) {
  IWCommitEditors();
  var form = getSubmitForm();
  var data = new URLSearchParams(new FormData(form));
  // What each field held as the request left, before the event's own
  // parameters: its reply does not overwrite a field typed into since.
  var sent = new URLSearchParams(data);
  data.set('IW_Event', eventName || '');
  if (param !== undefined && param !== null) data.set('IW_Param', String(param));
  window.ChangedControls = '';
  IWAjaxQueue.push({
    url: IWSessionURL + 'callback?callback=' + encodeURIComponent(callbackName),
    body: data.toString(),
    sent: sent,
    snap: IWFieldSnapshot(),
    source: clientObject && clientObject.element ? clientObject.element() : null
  });
  IWAjaxNext();
  return false;
}

// True while a callback is under way or waiting to be sent.
function IWCallbackPending() { return IWAjaxBusy || IWAjaxQueue.length > 0; }

function IWAjaxNext() {
  if (IWLeaving || IWAjaxBusy || IWAjaxQueue.length === 0) return;
  IWAjaxBusy = true;
  var item = IWAjaxQueue.shift();
  var done = function () { IWAjaxBusy = false; IWAjaxNext(); };
  fetch(item.url, {
    method: 'POST',
    body: item.body,
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    credentials: 'same-origin',
    referrerPolicy: 'no-referrer'
  }).then(function (r) {
    if (r.status === 404) { IWReload(); throw null; }
    if (!r.ok) throw new Error('The server answered ' + r.status + '.');
    return r.text();
  }).then(function (text) {
    IWReplySource = item.source && item.source.isConnected ? item.source : null;
    IWReplySent = item.sent;
    IWReplySnap = item.snap;
    try {
      IWApplyReply(text);
    } finally {
      IWReplySource = null;
      IWReplySent = null;
      IWReplySnap = null;
    }
  }).catch(function (err) {
    if (err) IWShowError(String(err.message || err));
  }).then(done);
}

function IWChildText(parent, name) {
  for (var n = parent.firstChild; n; n = n.nextSibling)
    if (n.nodeType === 1 && n.nodeName === name) return n.textContent;
  return null;
}

// The font of a control comes as its inline style text; only font
// properties are taken from it, and those it leaves out are reset.
var IWFontProps = ['font-family', 'font-size', 'color', 'font-weight', 'font-style', 'text-decoration'];
function IWApplyFont(e, css) {
  var i;
  for (i = 0; i < IWFontProps.length; i++) e.style.removeProperty(IWFontProps[i]);
  var parts = css.split(';');
  for (i = 0; i < parts.length; i++) {
    var colon = parts[i].indexOf(':');
    if (colon <= 0) continue;
    var name = parts[i].substring(0, colon).trim().toLowerCase();
    if (IWFontProps.indexOf(name) >= 0) e.style.setProperty(name, parts[i].substring(colon + 1).trim());
  }
}

function IWApplyControl(node) {
  var id = node.getAttribute('id');
  var e = id ? document.getElementById(id) : null;
  var obj = id ? window[id + 'IWCL'] : null;
  if (e) {
    var px = function (a, prop) {
      if (node.hasAttribute(a)) e.style[prop] = node.getAttribute(a) + 'px';
    };
    px('left', 'left'); px('top', 'top'); px('width', 'width'); px('height', 'height');
    if (node.hasAttribute('zindex')) e.style.zIndex = node.getAttribute('zindex');
    if (node.hasAttribute('visible')) e.style.visibility = node.getAttribute('visible') === 'true' ? 'visible' : 'hidden';
    if (node.hasAttribute('hint')) e.title = node.getAttribute('hint');
    if (node.hasAttribute('css')) e.className = node.getAttribute('css');
    if (node.hasAttribute('font')) IWApplyFont(e, node.getAttribute('font'));
    if (node.hasAttribute('enabled') && obj) obj.setEnabled(node.getAttribute('enabled') === 'true');
    var html = IWChildText(node, 'html');
    if (html !== null) e.innerHTML = html;
  }
  var value = IWChildText(node, 'value');
  if (value !== null && id) {
    var f = FindElem(id);
    if (f && 'value' in f) {
      if (!IWTypedSince(f)) f.value = value;
      else IWReplyHeld.push({ el: f, value: value });
    }
  }
}
// The fields a reply left to typing done since its request left, with what
// it would have written.
var IWReplyHeld = [];
// A field the reply left to keys typed since, and then disabled or drew
// over another record (IWDrawnOver), shows what the server holds.
var IWDrawnOverIds = [];
function IWDrawnOver(id) { IWDrawnOverIds.push(id); }
function IWDropHeldTyping(notes, inflight) {
  var lost = false;
  // A field a reply's script wrote over keys typed in flight.
  for (var d = 0; d < IWDrawnOverIds.length; d++) {
    var over = document.getElementById(IWDrawnOverIds[d]);
    for (var t = 0; t < inflight.length; t++)
      if (inflight[t].el === over && IWFieldState(over) !== inflight[t].state) lost = true;
  }
  for (var i = 0; i < IWReplyHeld.length; i++) {
    var h = IWReplyHeld[i], f = h.el;
    if (!f.isConnected || (IWUsable(f) && IWDrawnOverIds.indexOf(f.id) < 0)) continue;
    if (f.value !== h.value) { f.value = h.value; lost = true; }
    IWTakeField(f);
    for (var j = notes.length - 1; j >= 0; j--) if (notes[j].el === f) notes.splice(j, 1);
  }
  if (lost) IWShowError(IWTypedLostText);
}

// A text field the user changed after the reply's request left keeps what
// was typed: the reply answers the value sent, and the next request carries
// the new one. A field the request did not carry, or one left as it was
// sent, takes what the reply says (a value the server put back or set).
function IWTypedSince(f) {
  if (!IWReplySent || !f.name || !IWReplySent.has(f.name) || !IWIsField(f) || f.tagName === 'SELECT') return false;
  var sent = IWReplySent.getAll(f.name);
  // FormData sends a text area's line breaks as CR LF.
  var now = String(f.value).replace(/\r?\n/g, '\r\n');
  return sent.length === 1 && sent[0].replace(/\r?\n/g, '\r\n') !== now;
}

// A reply may rebuild a control's markup (or its script rewrite a field)
// around a text field typed into since the request left: noted before the
// reply is applied, put back after into the field of the same id or name,
// with the focus and caret where the user was typing.
function IWNoteTypedFields() {
  var out = [];
  if (!IWReplySent) return out;
  var list = document.querySelectorAll('input,textarea');
  var active = document.activeElement;
  for (var i = 0; i < list.length; i++) {
    var f = list[i];
    if (!IWTypedSince(f)) continue;
    var note = { el: f, id: IWOwnId(f), name: f.name, value: f.value, focused: f === active, start: null, end: null };
    try { note.start = f.selectionStart; note.end = f.selectionEnd; } catch (e) { /* no caret in this kind */ }
    out.push(note);
  }
  return out;
}
// A field the reply hid or disabled (an editor closed by a post) is left as
// the reply made it.
function IWTypedFieldNow(note) {
  var f = note.el.isConnected ? note.el : note.id ? document.getElementById(note.id) : null;
  if (!f) {
    var same = document.getElementsByName(note.name);
    if (same.length === 1) f = same[0];
  }
  return f && f.name === note.name && IWIsField(f) && f.tagName !== 'SELECT' && IWUsable(f) ? f : null;
}
function IWPutTypedBack(notes) {
  for (var i = 0; i < notes.length; i++) {
    var note = notes[i], f = IWTypedFieldNow(note);
    if (!f) continue;
    var differs = f.value !== note.value;
    if (f === note.el && !differs) continue;
    if (differs) f.value = note.value;
    if (note.focused && (f === document.activeElement || IWFocusLost())) {
      if (f !== document.activeElement) IWFocusOn(f, true);
      try { if (note.start !== null) f.setSelectionRange(note.start, note.end); } catch (e) { /* no caret */ }
    } else if (!note.focused && differs) {
      // Left before the reply came: its own change handling takes the value
      // again, as when the user left it (a grid's editor writes its state).
      f.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }
}

function IWApplyReply(text) {
  if (IWLeaving) return;
  var doc = new DOMParser().parseFromString(text, 'text/xml');
  var root = doc.documentElement;
  if (!root || root.nodeName !== 'response' || doc.getElementsByTagName('parsererror').length) {
    IWShowError('The server sent an invalid reply.');
    return;
  }
  var error = IWChildText(root, 'error');
  if (error !== null) { IWShowError(error); return; }
  var focusKey = IWCurrentFocusKey();
  var typed = IWNoteTypedFields();
  IWReplyHeld = [];
  // Nobody types while a reply is applied: what changes meanwhile the
  // server wrote. What is as the request left the server took.
  var before = IWFieldSnapshot();
  var carried = [], inflight = [];
  if (IWReplySnap)
    for (var b = 0; b < IWReplySnap.length; b++) {
      var sent = IWReplySnap[b], now = sent.el.isConnected ? IWFieldState(sent.el) : null;
      if (now === sent.state) carried.push(sent);
      else if (now !== null) inflight.push({ el: sent.el, state: now });
    }
  IWDrawnOverIds = [];
  IWSavedNotes = [];
  // Only an editor this reply opens is a place for the focus to go on to.
  IWFocusHintId = null;
  try {
    for (var n = root.firstChild; n; n = n.nextSibling) {
      if (n.nodeType === 1 && n.nodeName === 'update') {
        for (var c = n.firstChild; c; c = c.nextSibling)
          if (c.nodeType === 1 && c.nodeName === 'control') IWApplyControl(c);
      }
    }
    IWGlobalEval(IWChildText(root, 'execute'));
    IWGlobalEval(IWChildText(root, 'updateinit'));
    IWDropHeldTyping(typed, inflight);
  } finally {
    var saved = IWSavedNotes;
    IWSavedNotes = null;
    // What the server wrote it holds; what the request carried it took,
    // unless the reply refused a posted value.
    var written = [];
    for (var a = 0; a < before.length; a++)
      if (before[a].el.isConnected && IWFieldState(before[a].el) !== before[a].state) written.push(before[a]);
    if (IWChildText(root, 'message') === null) IWTakeSnapshot(carried);
    for (var w = 0; w < written.length; w++) IWTakeField(written[w].el);
    for (var k = 0; k < saved.length; k++) IWDrawnSaved(saved[k].id, saved[k].saved);
  }
  IWPutTypedBack(typed);
  IWReplyHeld = [];
  // Markup the reply rebuilt took the focus with it: back to its successor.
  if (focusKey && IWFocusLost()) IWFocusByKey(focusKey);
  // Posted values the server refused: the request ended before its events,
  // and the refused controls show again the values they kept.
  var message = IWChildText(root, 'message');
  if (message !== null) IWShowError(message);
}
