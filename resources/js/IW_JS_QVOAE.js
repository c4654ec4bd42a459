// Client half of the advanced edits: key filters by edit type, repair of
// misplaced minus signs, focus movement on Return and the arrow keys, and
// submit on Return. No per-control state: every call brings the input and
// its settings. Served at /js/QVOAE.js.
//
// Edit types: 0 text, 1 numeric, 2 decimal, 3 upper case, 4 mixed case,
// 5 lower case, 6 hexadecimal.
var dm = document.getElementById ? 1 : 0;
var op = (dm && navigator.userAgent.indexOf('Opera') != -1) ? 1 : 0;
var ie = (document.all && !op) ? 1 : 0;
var ns = (dm && !op && !ie) ? 1 : 0;
var isIE = navigator.appName.indexOf('Microsoft') != -1;
var AEtempval = '';

function AEKeyCode(e) {
  if (isIE && window.event) return window.event.keyCode;
  return e ? (e.which !== undefined ? e.which : e.keyCode) : 0;
}

function AERefuse(e) {
  if (isIE && window.event) window.event.returnValue = false;
  else if (e && e.preventDefault) e.preventDefault();
  return false;
}

// Length of the selected text of the input.
function AEGetSelText(ctrl) {
  if ((ie || op) && document.selection && document.selection.createRange)
    return document.selection.createRange().text.length;
  if (typeof ctrl.selectionStart === 'number') return ctrl.selectionEnd - ctrl.selectionStart;
  return 0;
}

function AEWhollySelected(ctrl) {
  return ctrl.value.length > 0 && AEGetSelText(ctrl) == ctrl.value.length;
}

// Toggles the leading minus of a signed value.
function AEHandleMin(ctrl, sgn) {
  if (!sgn) return;
  var v = AEWhollySelected(ctrl) ? '' : ctrl.value;
  if (v.indexOf('-') == -1) ctrl.value = '-' + v;
  else ctrl.value = v.substring(1);
}

// Puts ch in place of the selection, the caret after it.
function AEReplaceSelection(ctrl, ch) {
  if (typeof ctrl.selectionStart === 'number') {
    var s = ctrl.selectionStart, en = ctrl.selectionEnd, v = ctrl.value;
    if (ctrl.maxLength > 0 && v.length - (en - s) + ch.length > ctrl.maxLength) return;
    ctrl.value = v.substring(0, s) + ch + v.substring(en);
    ctrl.selectionStart = ctrl.selectionEnd = s + ch.length;
  } else if (document.selection && document.selection.createRange) {
    document.selection.createRange().text = ch;
  }
}

// The minus key of the numeric types.
function AEMinus(ctrl, e, sgn) {
  if (isIE) {
    if (ctrl.value.length > 0) {
      if (!AEWhollySelected(ctrl)) AEHandleMin(ctrl, sgn);
      return AERefuse(e);
    }
    return sgn ? true : AERefuse(e);
  }
  // Elsewhere AEKeyUp undoes a minus typed after the first place.
  return sgn ? true : AERefuse(e);
}

function AEKeyPress(ctrl, edittype, e, sgn, decp, prec, editable, aor) {
  var key = AEKeyCode(e);
  AEtempval = ctrl.value;
  if (op && aor) return AEKeyReturn(ctrl, e);
  if (key == 8 || key == 0 || key == 13) return true;
  // Keys with a control or command modifier are shortcuts, never text.
  if (e && (e.ctrlKey || e.metaKey)) return true;
  if (editable == 0 || editable == '0') return AERefuse(e);
  var ch = key > 0xFFFF && key <= 0x10FFFF && String.fromCodePoint ? String.fromCodePoint(key) : String.fromCharCode(key);
  switch (Number(edittype)) {
    case 1:
      if (key == 45) return AEMinus(ctrl, e, sgn);
      if (key < 48 || key > 57) return AERefuse(e);
      break;
    case 2:
      if (key == 45) return AEMinus(ctrl, e, sgn);
      if (ch == decp) {
        if (ctrl.value.indexOf(decp) != -1) return AERefuse(e);
        break;
      }
      if (key < 48 || key > 57) return AERefuse(e);
      if (prec > 0) {
        var at = ctrl.value.indexOf(decp);
        if (at != -1 && ctrl.value.length - at - 1 >= prec) return AERefuse(e);
      }
      break;
    case 3:
    case 5:
      // Every letter, not only a to z: the case mapping of the text.
      var cased = AECased(edittype, ch);
      if (cased !== ch) {
        if (ie && window.event && cased.length == 1) { window.event.keyCode = cased.charCodeAt(0); return true; }
        AEReplaceSelection(ctrl, cased);
        return AERefuse(e);
      }
      break;
    case 6:
      if (!((key >= 48 && key <= 57) || (key >= 65 && key <= 70) || (key >= 97 && key <= 102))) return AERefuse(e);
      break;
    default:
      break;
  }
  return true;
}

// The text in the case of an upper- or lower-case edit.
function AECased(edittype, text) {
  var t = Number(edittype);
  return t == 3 ? text.toUpperCase() : t == 5 ? text.toLowerCase() : text;
}

// Text that arrived without a key press (pasted, composed, dropped) takes
// the edit's case; the caret stays after the same characters.
function AEInput(ctrl, edittype, e) {
  if (e && e.isComposing) {
    if (!ctrl.AEComposing && ctrl.addEventListener) {
      ctrl.AEComposing = true;
      ctrl.addEventListener('compositionend', function () {
        ctrl.AEComposing = false;
        AEInput(ctrl, edittype);
      }, { once: true });
    }
    return true;
  }
  var v = ctrl.value, w = AECased(edittype, v);
  if (w === v || (ctrl.maxLength > 0 && w.length > ctrl.maxLength)) return true;
  var hasCaret = typeof ctrl.selectionStart === 'number';
  var s = hasCaret ? AECased(edittype, v.substring(0, ctrl.selectionStart)).length : 0;
  var en = hasCaret ? AECased(edittype, v.substring(0, ctrl.selectionEnd)).length : 0;
  ctrl.value = w;
  if (hasCaret) ctrl.setSelectionRange(s, en);
  return true;
}

function AEKeyUp(ctrl, e, updown, edittype, sgn) {
  var key = AEKeyCode(e);
  var t = Number(edittype);
  if (!isIE && (t == 1 || t == 2)) {
    var at = ctrl.value.indexOf('-');
    if ((sgn && ctrl.value.lastIndexOf('-') > 0) || (!sgn && at != -1)) ctrl.value = AEtempval;
  }
  if (updown) {
    if (key == 40) return SelectNextControl(ctrl);
    if (key == 38) return SelectPreviousControl(ctrl);
  }
  return true;
}

function AEKeyReturn(ctrl, e) {
  if (AEKeyCode(e) == 13) {
    SelectNextControl(ctrl);
    if (e && e.preventDefault) e.preventDefault();
    return false;
  }
  return true;
}

function AEKeySubmitReturn(ctrl, e, name) {
  if (AEKeyCode(e) == 13) {
    var t = (e && (e.target || e.srcElement)) || ctrl;
    return SubmitClick(name, t.value, false);
  }
  return true;
}

// Whether the element can take the focus.
function CheckFocus(el) {
  if (!el || el.type == 'hidden' || el.disabled) return false;
  if (el.style && (el.style.visibility == 'hidden' || el.style.display == 'none')) return false;
  return typeof el.focus === 'function';
}

function AETabIndex(el) {
  return el.tabIndex === undefined ? 0 : el.tabIndex;
}

// Whether a tab index counts as "no tab index" in this browser.
function AEUnindexed(ti) {
  return ti == 0 || (!isIE && ti == -1);
}

function AEFocus(el) {
  if (el) el.focus();
  return false;
}

function SelectNextControl(ctrl) {
  var f = ctrl.form;
  if (!f) return false;
  var els = f.elements, n = els.length, i, ti = AETabIndex(ctrl), best = null;
  if (ti > 0) {
    for (i = 0; i < n; i++) {
      var t = AETabIndex(els[i]);
      if (t > ti && CheckFocus(els[i]) && (!best || t < AETabIndex(best))) best = els[i];
    }
    if (!best)
      for (i = 0; i < n; i++)
        if (AEUnindexed(AETabIndex(els[i])) && CheckFocus(els[i])) { best = els[i]; break; }
    if (!best)
      for (i = 0; i < n; i++) {
        var p = AETabIndex(els[i]);
        if (p > 0 && CheckFocus(els[i]) && (!best || p < AETabIndex(best))) best = els[i];
      }
    return AEFocus(best);
  }
  var me = -1;
  for (i = 0; i < n; i++) if (els[i] == ctrl) { me = i; break; }
  for (i = me + 1; i < n; i++)
    if ((isIE ? AETabIndex(els[i]) == 0 : AETabIndex(els[i]) <= 0) && CheckFocus(els[i])) return AEFocus(els[i]);
  for (i = 0; i < n; i++)
    if (CheckFocus(els[i])) return AEFocus(els[i]);
  return false;
}

function SelectPreviousControl(ctrl) {
  var f = ctrl.form;
  if (!f) return false;
  var els = f.elements, n = els.length, i, ti = AETabIndex(ctrl), best = null;
  var largest = function (below) {
    var b = null;
    for (var k = 0; k < n; k++) {
      var t = AETabIndex(els[k]);
      if ((below === undefined || t < below) && t > 0 && CheckFocus(els[k]) && (!b || t > AETabIndex(b))) b = els[k];
    }
    return b;
  };
  if (ti == 1) return AEFocus(largest());
  if (ti > 1) {
    best = largest(ti);
    if (!best)
      for (i = 0; i < n; i++)
        if (AEUnindexed(AETabIndex(els[i])) && CheckFocus(els[i])) { best = els[i]; break; }
    if (best && AETabIndex(best) == -1) return false;
    return AEFocus(best);
  }
  var me = -1;
  for (i = 0; i < n; i++) if (els[i] == ctrl) { me = i; break; }
  for (i = me - 1; i >= 0; i--) {
    if ((isIE ? AETabIndex(els[i]) == 0 : AETabIndex(els[i]) <= 0) && CheckFocus(els[i])) {
      best = els[i];
      break;
    }
  }
  if (!best) {
    for (i = n - 1; i >= 1; i--)
      if (CheckFocus(els[i])) return AEFocus(els[i]);
    return false;
  }
  if (!AEUnindexed(AETabIndex(best))) best = largest() || best;
  return AEFocus(best);
}
