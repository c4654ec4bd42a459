// Day arithmetic of the date controls' page scripts (calendar, date picker).
// Served at /js/QVOCAL.js.

// Days of month m (0 to 11) of year y.
function QVOCalDaysIn(m, y) {
  if (m == 1) return (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 29 : 28;
  return [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m];
}

// Weekday of a date (month 0 to 11), 0 = Sunday; years below 100 are taken
// as written.
function QVOCalWeekday(y, m, d) {
  var t = new Date(2000, 0, 1);
  t.setFullYear(y, m, d);
  return t.getDay();
}

// Keyboard use of a month drawn into box (a calendar's own element or a
// picker's drop-down). Its arrows (data-qvocalnav) are buttons for Enter and
// Space; its days (data-qvoday) are one tab stop: the arrow keys move among
// them (past the month's ends into the next or previous month), Home and End
// go to its first and last day, Page Up and Page Down change the month, and
// Enter or Space picks the day as a click does. The month is drawn anew on
// each of these; the focus stays on the arrow or goes to the day it was on,
// or to back() when the box has closed.
function QVOCalKeys(box, back) {
  if (!box || box.qvoCalKeys) return;
  box.qvoCalKeys = true;
  var days = function () { return box.querySelectorAll('[data-qvoday]'); };
  var focusDay = function (d) {
    var all = days(), hit = null;
    for (var i = 0; i < all.length; i++) {
      var own = parseInt(all[i].getAttribute('data-qvoday'), 10) == d;
      all[i].setAttribute('tabindex', own ? '0' : '-1');
      if (own) hit = all[i];
    }
    if (hit) hit.focus();
  };
  var shown = function () { return box.offsetParent !== null || box.getClientRects().length > 0; };
  var step = function (nav) {
    var arrow = box.querySelector('[data-qvocalnav="' + nav + '"]');
    if (!arrow) return false;
    arrow.click();
    return true;
  };
  box.addEventListener('keydown', function (e) {
    var t = e.target;
    if (!t || !t.getAttribute) return;
    var nav = t.getAttribute('data-qvocalnav');
    var day = t.getAttribute('data-qvoday');
    if (!nav && !day) return;
    var k = e.key;
    if (k == 'Enter' || k == ' ' || k == 'Spacebar') {
      e.preventDefault();
      if (e.repeat) return;
      t.click();
      if (!shown()) {
        if (back) back();
      } else if (nav) {
        var again = box.querySelector('[data-qvocalnav="' + nav + '"]');
        if (again) again.focus();
      } else if (!box.contains(document.activeElement)) {
        var picked = box.querySelector('[data-qvoday][tabindex="0"]');
        if (picked) picked.focus();
      }
      return;
    }
    if (!day) return;
    var d = parseInt(day, 10), n = days().length;
    var moves = { ArrowLeft: -1, Left: -1, ArrowRight: 1, Right: 1, ArrowUp: -7, Up: -7, ArrowDown: 7, Down: 7 };
    var to;
    if (moves[k] !== undefined) to = d + moves[k];
    else if (k == 'Home') to = 1;
    else if (k == 'End') to = n;
    else if (k == 'PageUp' || k == 'PageDown') {
      e.preventDefault();
      if (step(k == 'PageUp' ? 'pm' : 'nm')) focusDay(Math.min(d, days().length));
      return;
    } else return;
    e.preventDefault();
    if (to < 1) {
      if (step('pm')) focusDay(days().length + to);
    } else if (to > n) {
      if (step('nm')) focusDay(to - n);
    } else focusDay(to);
  });
}

// Keyboard use of date picker name's drop-down: Escape closes it (the focus
// back on the button, or the picture that serves as one, when it was
// inside), and so does the focus leaving the control. hide closes it.
function QVOCalPickerKeys(name, hide) {
  var root = document.getElementById(name), cal = document.getElementById(name + 'myCal');
  if (!root || !cal) return;
  var back = function () {
    var ids = ['button', 'image', 'calvalue'];
    for (var i = 0; i < ids.length; i++) {
      var b = document.getElementById(name + ids[i]);
      if (b && !b.disabled && b.getClientRects().length) { b.focus(); return; }
    }
  };
  QVOCalKeys(cal, back);
  var open = function () { return cal.style.display != 'none'; };
  root.addEventListener('keydown', function (e) {
    if ((e.key != 'Escape' && e.key != 'Esc') || !open()) return;
    var inside = cal.contains(document.activeElement);
    e.preventDefault();
    e.stopPropagation();
    hide();
    if (inside) back();
  });
  root.addEventListener('focusout', function (e) {
    var to = e.relatedTarget;
    if (to && !root.contains(to) && open()) hide();
  });
}

// The picker's drop-down has opened from the keyboard: the focus goes onto
// its chosen day.
function QVOCalFocusDay(box) {
  var d = box ? box.querySelector('[data-qvoday][tabindex="0"]') : null;
  if (d) d.focus();
}

// A picker's drop-down floats over the page, fixed to the window below its
// edit (above it when the window has no room below), so that a region or a
// dialog that clips its content does not cut it off and a click on a day
// reaches the day. It follows the edit while the page or a box scrolls.
function QVOCalFloat(cal, anchor) {
  if (cal.qvoPlace) {
    window.removeEventListener('scroll', cal.qvoPlace, true);
    window.removeEventListener('resize', cal.qvoPlace);
  }
  var place = function () {
    if (cal.style.display == 'none' || !document.contains(cal) || !document.contains(anchor)) {
      window.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
      if (cal.qvoPlace === place) cal.qvoPlace = null;
      return;
    }
    cal.style.position = 'fixed';
    cal.style.left = '0px';
    cal.style.top = '0px';
    // Where (0, 0) lands: a transformed box around the picker moves it.
    var origin = cal.getBoundingClientRect();
    var a = anchor.getBoundingClientRect();
    var w = cal.offsetWidth, h = cal.offsetHeight;
    var top = a.bottom;
    if (top + h > window.innerHeight && a.top - h >= 0) top = a.top - h;
    var left = Math.max(0, Math.min(a.left, window.innerWidth - w));
    cal.style.left = (left - origin.left) + 'px';
    cal.style.top = (top - origin.top) + 'px';
  };
  cal.qvoPlace = place;
  window.addEventListener('scroll', place, true);
  window.addEventListener('resize', place);
  place();
}
