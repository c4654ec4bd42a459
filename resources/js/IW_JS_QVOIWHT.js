// Help tip: a floating box of rich text opened by a click on its link (or
// Enter on it) and closed when the link loses the focus or on Escape. One
// box at a time; a closed box leaves the document. The box lets presses
// through to what lies under it (its own links excepted), so another help
// link under an open box takes the first click.

function showHelpTip(uniqueId, e, sHtml, bHideSelects) {
  e = e || window.event;
  var el = e.target || e.srcElement;
  while (el && (!el.tagName || el.tagName.toUpperCase() !== "A")) el = el.parentNode;
  if (!el) return;
  if (el._helpTip) helpTipHandler.hideHelpTip(el);
  var open = helpTipHandler.helpTip;
  if (open && open._boundAnchor) helpTipHandler.hideHelpTip(open._boundAnchor);
  helpTipHandler.hideSelects = Boolean(bHideSelects);
  helpTipHandler.createHelpTip(uniqueId, el, sHtml);
  helpTipHandler.positionToolTip(e);
  el.onblur = helpTipHandler.anchorBlur;
  el.onkeydown = helpTipHandler.anchorKeyDown;
}

var helpTipHandler = {
  hideSelects: false,
  helpTip: null,

  showSelects: function (bVisible) {
    if (!this.hideSelects || navigator.appName.indexOf("Microsoft") === -1 ||
        navigator.userAgent.indexOf("MSIE 7") !== -1) return;
    var tags = ["SELECT", "OBJECT", "APPLET", "EMBED"];
    var tip = this.helpTip;
    for (var t = 0; t < tags.length; t++) {
      var list = document.getElementsByTagName(tags[t]);
      for (var i = 0; i < list.length; i++) {
        var s = list[i];
        if (bVisible) {
          s.style.visibility = "visible";
          continue;
        }
        if (!tip) continue;
        var left = 0, top = 0;
        for (var p = s; p; p = p.offsetParent) {
          left += p.offsetLeft;
          top += p.offsetTop;
        }
        if (s.id) s = document.getElementById(s.id) || s;
        var right = left + s.offsetWidth, bottom = top + s.offsetHeight;
        var tl = tip.offsetLeft, tt = tip.offsetTop;
        var tr = tl + tip.offsetWidth, tb = tt + tip.offsetHeight;
        var xOverlap = (left >= tl && left <= tr) || (right >= tl && right <= tr) || (left <= tl && right >= tl);
        var yOverlap = (top >= tt && top <= tb) || (bottom >= tt && bottom <= tb);
        if (xOverlap && yOverlap) s.style.visibility = "hidden";
      }
    }
  },

  create: function (uniqueId) {
    var d = document.createElement("DIV");
    d.className = uniqueId + "help-tooltip";
    d.onmousedown = this.helpTipMouseDown;
    d.onmouseup = this.helpTipMouseUp;
    document.body.appendChild(d);
    this.helpTip = d;
    return d;
  },

  createHelpTip: function (uniqueId, el, sHtml) {
    var d = this.create(uniqueId);
    d.innerHTML = sHtml;
    d._boundAnchor = el;
    el._helpTip = d;
    return d;
  },

  // A press on a link inside the tip must not close the tip first.
  helpTipMouseDown: function (e) {
    e = e || window.event;
    var el = e.target || e.srcElement;
    var box = this;
    while (el && el !== box) {
      if (el.tagName && el.tagName.toUpperCase() === "A") {
        var a = box._boundAnchor;
        if (a) {
          a._onblur = a.onblur;
          a.onblur = null;
        }
        return;
      }
      el = el.parentNode;
    }
  },

  helpTipMouseUp: function () {
    var a = this._boundAnchor;
    if (!a) return;
    if (a._onblur) a.onblur = a._onblur;
    a._onblur = null;
    a.focus();
  },

  anchorBlur: function () {
    helpTipHandler.hideHelpTip(this);
  },

  anchorKeyDown: function (e) {
    e = e || window.event;
    if (e.keyCode === 27) helpTipHandler.hideHelpTip(this);
  },

  removeHelpTip: function (d) {
    d._boundAnchor = null;
    d.style.filter = "none";
    d.innerHTML = "";
    d.onmousedown = null;
    d.onmouseup = null;
    if (d.parentNode) d.parentNode.removeChild(d);
  },

  hideHelpTip: function (el) {
    var d = el._helpTip;
    if (d) {
      d.style.visibility = "hidden";
      this.removeHelpTip(d);
      if (this.helpTip === d) this.helpTip = null;
    }
    el.onblur = null;
    el._onblur = null;
    el._helpTip = null;
    el.onkeydown = null;
    this.showSelects(true);
  },

  positionToolTip: function (e) {
    var sc = this.getScroll();
    var d = this.helpTip;
    if (!d) return;
    if (d.offsetWidth >= sc.width) d.style.width = (sc.width - 10) + "px";
    else d.style.width = "";
    var x = e.clientX, y = e.clientY;
    // Opened from the keyboard: beside the link rather than at the corner.
    var a = d._boundAnchor;
    if (a && a.getBoundingClientRect && (e.detail === 0 || (!x && !y))) {
      var r = a.getBoundingClientRect();
      x = Math.round(r.left) + 20;
      y = Math.round(r.bottom) - 12;
    }
    var left;
    if (x > sc.width - d.offsetWidth) left = sc.width - d.offsetWidth + sc.left;
    else left = x - 2 + sc.left;
    if (navigator.appName.indexOf("Microsoft") === -1) left -= 18;
    if (left < sc.left) left = sc.left;
    var top;
    if (y + d.offsetHeight + 18 < sc.height) top = y + 18 + sc.top;
    else if (y - d.offsetHeight > 0) top = y + sc.top - d.offsetHeight;
    else top = sc.top + 5;
    d.style.left = left + "px";
    d.style.top = top + "px";
    d.style.visibility = "visible";
    this.showSelects(false);
  },

  getScroll: function () {
    if (document.all && typeof document.body.scrollTop !== "undefined") {
      var b = document.compatMode === "CSS1Compat" ? document.documentElement : document.body;
      return { left: b.scrollLeft, top: b.scrollTop, width: b.clientWidth, height: b.clientHeight };
    }
    return { left: window.pageXOffset, top: window.pageYOffset, width: window.innerWidth, height: window.innerHeight };
  }
};
