/*
 * Builds a modal message dialog as script, style sheet and HTML, and takes the clicked button and
 * typed values back on the server. In the browser a hidden input holds either a one-field mark
 * that the dialog was shut or the six fields of a click. SetValue checks and stores that text;
 * Submit or DoOnAsyncButtonClick then uses up the click flag, calls the event and settles whether
 * the dialog stays open. RenderHTML writes the whole dialog, while RenderAsync resends its
 * variables and body to a page that already has the functions. Element ids start with HTMLName, so
 * several dialogs can share a page.
 */
#include "controls/panels/MessageDialog.h"

#include <array>
#include <utility>
#include <vector>

#include "controls/panels/Common.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

using namespace msgdlg;

// The click call written into the page and the handler registered in RenderHTML both use this
// constant; if the two names differed, a click would find no handler.
constexpr std::string_view kDialogAsyncHandler = "DoOnAsyncButtonClick";
// Where the content region waits, off the page, while the dialog is shut.
constexpr int kParkedRegionPos = -1000;

// Captions by enumeration order; only read.
constexpr std::array<std::string_view, 6> kCommonButtonCaptions = {"OK", "Yes", "No", "Cancel", "Retry", "Close"};
// The common buttons by their index (the order in which they are written).
constexpr std::array<TIWCommonButton, 6> kButtonsByIndex = {cbOK, cbYes, cbNo, cbCancel, cbClose, cbRetry};

// The two forms of the posted state.
constexpr std::array<std::string_view, 6> kClickKeys = {"index", "input1", "input2", "inputC", "isvisible", "cb"};
// Sent alone, this key means the dialog was shut without a button. The same key also stands fifth
// in a click, so SetValue tells the two forms apart by the number of fields, not by the key.
constexpr std::string_view kHideKey = "isvisible";

// Starts with a space, so it can be appended straight to a tag that is still open. Only the value
// goes through AppendHTMLAttr; the name is written as it stands and has to be a plain attribute
// name.
void AppendAttr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendHTMLAttr(out, value);
    out += '"';
}

// Throws and so never returns, which lets SetValue go on after each check as if the check had
// passed.
[[noreturn]] void BadDialogState() { throw EIWInvalidValue("The posted dialog state is not valid."); }

// "", "true" or "false"; anything else is refused.
bool ParseFlag(std::string_view s, bool allowEmpty, bool& present, bool& value) {
    // Separates "not sent" from "false": the page sends an empty flag when the dialog has no such
    // checkbox. For empty text `value` stays untouched, so a caller that allows it must look at
    // `present` first.
    present = !s.empty();
    if (s.empty()) return allowEmpty;
    if (s == "true")
        value = true;
    else if (s == "false")
        value = false;
    else
        return false;
    // Reached only for the exact words "true" and "false"; "True" or "1" has already been refused.
    return true;
}

// Functions of one dialog; "$N" stands for its HTML name. The viewport,
// number and drag helpers are shared by every dialog of the page, each of
// which defines them identically.
constexpr std::string_view kScriptFunctions = R"JS(function $NInit() {
  var r = $NContentRegionID ? document.getElementById($NContentRegionID) : null;
  var p = document.getElementById("$NContentRegion");
  if (!r || !p) return;
  if ($NContentRegionEL != null && $NContentRegionEL != r) {
    $NContentRegionEL.style.visibility = "hidden";
    var t = document.getElementById("$NTemp");
    if (t) t.appendChild($NContentRegionEL);
  }
  $NContentRegionEL = r;
  if (r.parentNode != p) p.appendChild(r);
  r.style.top = "0px";
  r.style.left = "0px";
  r.style.visibility = $NIsVisible ? "visible" : "hidden";
}
function $NInitAsync() {
  var p = document.getElementById("$NContentRegion");
  if ($NContentRegionEL && p) {
    if ($NContentRegionEL.parentNode != p) p.appendChild($NContentRegionEL);
    $NContentRegionEL.style.visibility = $NIsVisible ? "visible" : "hidden";
  }
}
function $NDetails() {
  var e = document.getElementById("$NExpandedText");
  if (e) e.style.display = e.style.display == "none" ? "" : "none";
  $NInitAsync();
  if ($NPositionControlID) $NatControl();
  var x = document.getElementById("$NExpanded"), c = document.getElementById("$NCollapsed");
  if (x && c) {
    var collapsedShown = c.style.display != "none";
    c.style.display = collapsedShown ? "none" : "";
    x.style.display = collapsedShown ? "" : "none";
    // The toggle that was clicked is hidden now; its twin takes the focus,
    // so the keys still reach the dialog.
    var b = (collapsedShown ? x : c).getElementsByTagName("input")[0];
    if (b) b.focus();
  }
}
function vpWidth() {
  return window.innerWidth || (document.documentElement && document.documentElement.clientWidth) || document.body.clientWidth;
}
function vpHeight() {
  return window.innerHeight || (document.documentElement && document.documentElement.clientHeight) || document.body.clientHeight;
}
function $NResize() {
  var o = document.getElementById("$N");
  if (!o || o.style.display != "") return;
  var ov = document.getElementById("$NOverlay"), de = document.documentElement;
  // The overlay covers the whole document, not only the part in view.
  ov.style.width = "0px";
  ov.style.height = "0px";
  ov.style.width = Math.max(de.clientWidth || vpWidth(), de.scrollWidth) + "px";
  ov.style.height = Math.max(de.clientHeight || vpHeight(), de.scrollHeight) + "px";
  if ($NCentered) {
    var w = document.getElementById("$NWrapper");
    var c = $Ncenter(w.offsetWidth, w.offsetHeight);
    w.style.top = c.y + "px";
    w.style.left = c.x + "px";
    setTimeout($NInitAsync, 250);
  }
}
if (window.addEventListener) window.addEventListener("resize", $NResize);
else if (window.attachEvent) window.attachEvent("onresize", $NResize);
function $NFocus() {
  var i = document.getElementById("$NInput1");
  if (i && $NDefaultValue == "") i.focus();
  else {
    var b = document.getElementById("$Nb" + $NDefaultButton);
    if (b) b.focus();
    else { var d = document.getElementById("$NDialog"); if (d) d.focus(); }
  }
  setTimeout($NInitAsync, 250);
}
function $NIsParent(el) {
  for (; el; el = el.parentNode)
    if (el.id && (el.id == "$N" || el.id == $NContentRegionID)) return false;
  return true;
}
// An element out of the tab order counts the open dialogs that took it
// out and keeps its own setting until the last gives it back; one inside
// the dialog opened last has its own setting while that dialog is open.
function QorDialogTabOut(el, counted) {
  var radio = el.tagName == "INPUT" && el.type == "radio";
  if (counted) {
    if (!el.qorTabOut) el.qorTabHome = radio ? el.disabled : el.getAttribute("tabindex");
    el.qorTabOut = (el.qorTabOut || 0) + 1;
  }
  if (radio) el.disabled = true; else el.setAttribute("tabindex", "-1");
}
function QorDialogTabHome(el) {
  var h = el.qorTabHome;
  if (el.tagName == "INPUT" && el.type == "radio") el.disabled = h;
  else if (h === null || h === undefined) el.removeAttribute("tabindex");
  else el.setAttribute("tabindex", h);
}
function $NDisableTab() {
  var groups = ["INPUT", "DIV", "A", "TEXTAREA", "SELECT", "SPAN"], all = [];
  for (var g = 0; g < groups.length; g++) {
    var list = document.getElementsByTagName(groups[g]);
    for (var i = 0; i < list.length; i++) all.push(list[i]);
  }
  $NInputControls = [];
  $NInputControlIDs = [];
  for (var k = 0; k < all.length; k++) {
    var el = all[k];
    if ($NIsParent(el)) {
      QorDialogTabOut(el, true);
      $NInputControlIDs.push(el);
    } else if (el.qorTabOut) {
      QorDialogTabHome(el);
      $NInputControls.push(el);
    }
  }
}
function $NRePosition() {
  var d = document.getElementById("$NDialog"), w = document.getElementById("$NWrapper");
  // A dialog opens where it is set to, not where it was dragged last.
  if (w && d) w.style.left = w.style.top = w.style.right = w.style.bottom = d.style.left = d.style.top = "";
  if (d && $NPositionTop && $NPositionLeft) {
    d.style.top = $NPositionTop + "px";
    d.style.left = $NPositionLeft + "px";
  }
  if ($NPositionControlID) $NatControl();
  $NResize();
}
function $NInitHidden() {
  if (!containsName("$N")) window.ChangedControls += "$N,";
  $NInit();
}
function $NShow() {
  if (!containsName("$N")) window.ChangedControls += "$N,";
  document.getElementById("$N").style.display = "";
  if (navigator.userAgent.indexOf("MSIE") > 0) setTimeout($NInit, 150); else $NInit();
  setTimeout($NRePosition, 0);
  if (!$NIsVisible) {
    $NIsVisible = true;
    // A mark of an earlier closing would shut it on the server.
    var h = FindElem("$N");
    if (h) h.value = "";
    $NDisableTab();
    // The page behind stays out of reach until the dialog closes; then the
    // focus goes back where it was, else to the control the dialog is at.
    IWModalOpen(document.getElementById("$N"), $NPositionControlID ? document.getElementById($NPositionControlID) : null);
  }
  $NFocus();
}
function $NHide() {
  if ($NInputControlIDs) {
    for (var k = 0; k < $NInputControlIDs.length; k++) {
      var el = $NInputControlIDs[k];
      if (el.qorTabOut > 1) el.qorTabOut--;
      else { el.qorTabOut = 0; QorDialogTabHome(el); }
    }
  }
  // Another dialog still open keeps this one's controls out of the tab order.
  if ($NInputControls)
    for (var k = 0; k < $NInputControls.length; k++)
      if ($NInputControls[k].qorTabOut) QorDialogTabOut($NInputControls[k], false);
  $NInputControls = null;
  $NInputControlIDs = null;
  $NIsVisible = false;
  document.getElementById("$N").style.display = "none";
  var h = FindElem("$N");
  if (h) h.value = "^isvisible:" + $NIsVisible;
  IWModalClose(document.getElementById("$N"));
}
function $NState(index) {
  var s = "^index:" + index + "^input1:";
  var i1 = document.getElementById("$NInput1");
  if (i1 && i1.value != $NDefaultValue) s += QorPanelEnc(i1.value);
  s += "^input2:";
  var i2 = document.getElementById("$NInput2");
  if (i2) s += QorPanelEnc(i2.value);
  s += "^inputC:";
  var c = document.getElementById("$NInputC");
  if (c) s += c.checked;
  s += "^isvisible:" + $NIsVisible + "^cb:";
  var cb = document.getElementById("$Ncb");
  if (cb) s += cb.checked;
  return s;
}
function $NKeyPress(e) {
  e = e || window.event;
  var k = e.keyCode || e.which;
  if (k == 27) { $NHide(); return false; }
  if (k == 13) {
    // Enter in a field of the dialog clicks its default button.
    var t = e.target || e.srcElement;
    var b = document.getElementById("$Nb" + $NDefaultButton);
    if (t && b && (t.id == "$NInput1" || t.id == "$NInput2")) { b.click(); return false; }
  }
  return true;
}
function $NInteger(e) {
  e = e || window.event;
  var k = e.which != null ? e.which : e.keyCode;
  if (k == 13) return true;
  if (k < 48 || k > 57) {
    e.returnValue = false;
    return false;
  }
  return true;
}
function $NEmptyText(fld, focussed) {
  if (focussed) {
    if (fld.value == $NDefaultValue) {
      fld.className = "$NInputF";
      fld.value = "";
    }
  } else if (fld.value == "") {
    fld.className = "$NInput";
    fld.value = $NDefaultValue;
  }
}
window.size = function () {
  if (typeof window.innerWidth == "number") return { width: window.innerWidth, height: window.innerHeight };
  var de = document.documentElement;
  if (de && de.clientWidth) return { width: de.clientWidth, height: de.clientHeight };
  return { width: document.body.clientWidth, height: document.body.clientHeight };
};
function $Ncenter(ctrlwidth, ctrlheight) {
  var x = 0, y = 0, de = document.documentElement;
  if (window.pageYOffset) { x = window.pageXOffset; y = window.pageYOffset; }
  else if (de && de.scrollTop) { x = de.scrollLeft; y = de.scrollTop; }
  else if (document.body) { x = document.body.scrollLeft; y = document.body.scrollTop; }
  var s = window.size();
  return { x: Math.max(0, Math.round((s.width - ctrlwidth) / 2 + x)),
           y: Math.max(0, Math.round((s.height - ctrlheight) / 2 + y)) };
}
function $NgetScroll() {
  if (document.all && typeof document.body.scrollTop != "undefined") {
    var b = document.compatMode == "CSS1Compat" ? document.documentElement : document.body;
    return { left: b.scrollLeft, top: b.scrollTop, width: b.clientWidth, height: b.clientHeight };
  }
  return { left: window.pageXOffset, top: window.pageYOffset, width: window.innerWidth, height: window.innerHeight };
}
function $NatControl() {
  var s = $NgetScroll(), d = document.getElementById("$NDialog");
  var c = $NPositionControlID ? document.getElementById($NPositionControlID) : null;
  if (!c || !d) return;
  var l = 0, t = 0;
  for (var e = c; e; e = e.offsetParent) { l += e.offsetLeft; t += e.offsetTop; }
  var x = l + c.offsetWidth, y = t;
  if (x - s.left + d.offsetWidth > s.width) x = l - d.offsetWidth;
  if (y - s.top + d.offsetHeight > s.height) y = t + c.offsetHeight - d.offsetHeight;
  // Too wide or tall for either side: kept in view.
  d.style.left = Math.max(x, s.left) + "px";
  d.style.top = Math.max(y, s.top) + "px";
}
var _startX = 0, _startY = 0, _offsetX = 0, _offsetY = 0, _dragElement, _dragDialog, _oldZIndex = 0;
var _oldMouseMove = null, _oldMouseUp = null;
function ExtractNumber(value) {
  var n = parseInt(value, 10);
  return n == null || isNaN(n) ? 0 : n;
}
function $NOnMouseDown(e) {
  e = e || window.event;
  var target = e.target || e.srcElement;
  if (target && target.id == "$NClose") return false;
  var w = document.getElementById("$NWrapper"), d = document.getElementById("$NDialog");
  var primary = e.target ? e.button == 0 : e.button == 1;
  if (primary && w.className == "drag") {
    _startX = e.clientX;
    _startY = e.clientY;
    // The dialog's own offset joins the wrapper's, so the box does not jump.
    _offsetX = ExtractNumber(w.offsetLeft) + ExtractNumber(d.offsetLeft);
    _offsetY = ExtractNumber(w.offsetTop) + ExtractNumber(d.offsetTop);
    _oldZIndex = w.style.zIndex;
    w.style.zIndex = 10000;
    _dragElement = w;
    _dragDialog = d;
    _oldMouseMove = document.onmousemove;
    _oldMouseUp = document.onmouseup;
    document.onmousemove = $NOnMouseMove;
    document.onmouseup = $NOnMouseUp;
    document.body.focus();
    document.onselectstart = function () { return false; };
    w.ondragstart = function () { return false; };
    return false;
  }
  return true;
}
function $NOnMouseMove(e) {
  e = e || window.event;
  if (!_dragElement) return;
  var l = Math.max(0, _offsetX + e.clientX - _startX), t = Math.max(0, _offsetY + e.clientY - _startY);
  _dragElement.style.left = l + "px";
  _dragElement.style.top = t + "px";
  _dragDialog.style.top = "0px";
  _dragDialog.style.left = "0px";
  _dragElement.style.right = "auto";
  _dragElement.style.bottom = "auto";
  $NInitAsync();
}
function $NOnMouseUp(e) {
  if (_dragElement != null) {
    _dragElement.style.zIndex = _oldZIndex;
    document.onmousemove = _oldMouseMove;
    document.onmouseup = _oldMouseUp;
    document.onselectstart = null;
    _dragElement.ondragstart = null;
    _dragElement = null;
    _dragDialog = null;
    $NFocus();
  }
}
)JS";

}  // namespace

// The reverse of kButtonsByIndex: cbClose gives 4 and cbRetry gives 5. The result is the number
// used in the button's element id and in the posted state, and it is not the enumerator's own
// value.
int CommonButtonIndex(TIWCommonButton button) {
    for (std::size_t i = 0; i < kButtonsByIndex.size(); ++i)
        if (kButtonsByIndex[i] == button) return static_cast<int>(i);
    // No common button has this index, and ButtonShown refuses it as well.
    return -1;
}

// ---------------------------------------------------------------------------
// Construction and properties

TQorAdvMessageDialog::TQorAdvMessageDialog()
    : FButtonBarFont(std::make_unique<TIWFont>()),
      FCaptionFont(std::make_unique<TIWFont>()),
      FCustomButtons(std::make_unique<TStringList>()) {
    FButtonBarFont->SetFontName("Helvetica");
    FCaptionFont->SetFontName("Helvetica");
    FCaptionFont->SetBold(true);
    Font().SetColor(0x993300);
    Font().SetSize(12);
    Font().SetFontName("Helvetica");
    SetWidth(140);
    SetHeight(25);
    SetZIndex(1001);
    // The outer element spans the page (see RenderHTML); the framework
    // writes no size of its own for it.
    SetRenderSize(false);
}

TQorAdvMessageDialog::~TQorAdvMessageDialog() = default;

// The constructor does not call this, so a dialog created in code starts without these texts.
void TQorAdvMessageDialog::SetDesignDefaults() {
    SetCaption("Caption");
    SetCloseButtonHint("Close");
    SetExpandControlHint("Hide details");
    SetExpandControlText("Hide details");
    SetNotes("Notes");
}

// Climbs the owner chain to the nearest form. PlaceRegion makes the content region invisible while
// the dialog is shut, yet the page script has to find the region's element by its id, so the form
// must render invisible controls too. Without an owning form nothing is set.
void TQorAdvMessageDialog::Loaded() {
    for (TIWComponent* c = Owner(); c; c = c->Owner())
        if (auto* form = dynamic_cast<TIWAppForm*>(c)) {
            form->SetRenderInvisibleControls(true);
            return;
        }
}

// Shared by the text properties: an equal value returns early and causes no redraw. The text is
// taken by value, so it can be moved into the field after the comparison.
void TQorAdvMessageDialog::SetString(std::string& field, std::string v) {
    if (field == v) return;
    field = std::move(v);
    Invalidate();
}

void TQorAdvMessageDialog::SetBool(bool& field, bool v) {
    if (field == v) return;
    field = v;
    Invalidate();
}

void TQorAdvMessageDialog::SetInt(int& field, int v) {
    if (field == v) return;
    field = v;
    Invalidate();
}

void TQorAdvMessageDialog::SetCommonButtons(TIWCommonButtons v) {
    if (FCommonButtons == v) return;
    FCommonButtons = v;
    Invalidate();
}

// Copies the captions instead of keeping the caller's list, and does so without comparing. The
// position of a caption in the list decides the number its button posts, so reordering the list
// changes what a click means.
void TQorAdvMessageDialog::SetCustomButtons(const TStringList& v) {
    FCustomButtons->Assign(v);
    Invalidate();
}

void TQorAdvMessageDialog::SetInputType(TIWInputType v) {
    if (FInputType == v) return;
    FInputType = v;
    Invalidate();
}

// The click handling leaves the posted password in FInputPassword after the event has run; it
// stays until this call or until the next click overwrites it.
void TQorAdvMessageDialog::ClearInputPassword() {
    FInputPassword.clear();
    Invalidate();
}

// A value outside 0 to kMaxOverlayOpacity is dropped and the old one stays, without an error. The
// dialog is invalidated in either case.
void TQorAdvMessageDialog::SetOverlayOpacity(int v) {
    if (v >= 0 && v <= kMaxOverlayOpacity) FOverlayOpacity = v;
    Invalidate();
}

// Tells whether a remembered control still belongs to the form. The pointer is only compared with
// the form's present controls and is not dereferenced, so a control destroyed in the meantime
// comes back as null instead of being used.
TIWControl* TQorAdvMessageDialog::LiveControl(TIWControl* c) const {
    if (!c) return nullptr;
    for (const TIWComponent* o = Owner(); o; o = o->Owner())
        if (const auto* form = dynamic_cast<const TIWAppForm*>(o)) {
            // The search ends at the first form found up the owner chain; a control that lives on
            // another form therefore counts as gone.
            for (TIWControl* live : form->AllControls())
                if (live == c) return c;
            return nullptr;
        }
    // Without an owning form there is no list to check against, so the pointer is returned
    // unchecked.
    return c;
}

// Rendering code goes through these two getters and not the fields, because the fields may still
// point to a control that has left the form.
TIWControl* TQorAdvMessageDialog::ContentRegion() const { return LiveControl(FContentRegion); }
TIWControl* TQorAdvMessageDialog::PositionControl() const { return LiveControl(FPositionControl); }

void TQorAdvMessageDialog::SetContentRegion(TIWControl* v) {
    // A dialog cannot hold itself; the script would have to move an element into its own
    // descendant. The request is treated as clearing the region.
    if (v == this) v = nullptr;
    // Setting the same region again must stop here. Its position may by now be the parked or
    // in-dialog one, and reading it again would overwrite the place saved in FRegionPlace. Null
    // goes on, so that a pointer to a vanished control is cleared too.
    if (LiveControl(FContentRegion) == v && v) return;
    // The old region has to go back first, because the saved place it needs is overwritten two
    // lines further down.
    ReturnRegion();
    FContentRegion = v;
    if (v) FRegionPlace = {v->Left(), v->Top(), v->Visible()};
    Invalidate();
}

void TQorAdvMessageDialog::SetPositionControl(TIWControl* v) {
    if (FPositionControl == v) return;
    FPositionControl = v;
    Invalidate();
}

// Uses one number for both coordinates: kParkedRegionPos for a full page, where the script then
// moves the element into the dialog, and 0 for an asynchronous reply. Visibility follows
// FShowDialog, so the flag must be settled before rendering starts.
void TQorAdvMessageDialog::PlaceRegion(TIWControl* region, int pos) {
    region->SetLeft(pos);
    region->SetTop(pos);
    region->SetVisible(FShowDialog);
}

// Undoes PlaceRegion with the values saved by SetContentRegion. The pointer is cleared even when
// the control no longer exists, in which case there is nothing to restore.
void TQorAdvMessageDialog::ReturnRegion() {
    if (TIWControl* region = LiveControl(FContentRegion)) {
        region->SetLeft(FRegionPlace.Left);
        region->SetTop(FRegionPlace.Top);
        region->SetVisible(FRegionPlace.Visible);
    }
    FContentRegion = nullptr;
}

void TQorAdvMessageDialog::Show() {
    FShowDialog = true;
    Invalidate();
}

// Answers whether the dialog really offers the button with this number. Numbers 0 to 5 are looked
// up in the set of common buttons and numbers from kCustomButtonBase on are counted against the
// custom captions. With two captions, kCustomButtonBase + 1 is shown and kCustomButtonBase + 2 is
// not; whatever lies between the two ranges is refused.
bool TQorAdvMessageDialog::ButtonShown(int index) const {
    if (index >= 0 && index < static_cast<int>(kButtonsByIndex.size()))
        return FCommonButtons.Contains(kButtonsByIndex[static_cast<std::size_t>(index)]);
    return index >= kCustomButtonBase && index - kCustomButtonBase < FCustomButtons->Count();
}

// ---------------------------------------------------------------------------
// Posted state and events

void TQorAdvMessageDialog::SetValue(const std::string& AValue) {
    // An empty input means that nothing happened to the dialog since the page was drawn or the
    // last click was applied, so the server's state stays.
    if (AValue.empty()) return;
    // Each field starts with "^", the first one included. The loop below therefore works on the
    // text behind that mark and treats further marks as separators.
    if (AValue[0] != '^') BadDialogState();
    // The views point into AValue and stay valid for the whole call, so nothing is copied until
    // the checks have passed.
    std::vector<std::pair<std::string_view, std::string_view>> fields;
    std::string_view rest = std::string_view(AValue).substr(1);
    for (;;) {
        // Checked before parsing, so a seventh field is refused at once and a long text cannot
        // make the list grow.
        if (fields.size() == kClickKeys.size()) BadDialogState();
        // "^isvisible:false" has no further mark: `end` is npos, substr takes the whole rest and
        // the loop stops after one field. A mark at the very end leaves an empty last field, which
        // has no colon and is refused.
        const std::size_t end = rest.find('^');
        const std::string_view field = rest.substr(0, end);
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) BadDialogState();
        // Splits at the first colon only; a later one would belong to the value.
        fields.emplace_back(field.substr(0, colon), field.substr(colon + 1));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    bool present = false, flag = false;
    if (fields.size() == 1) {
        // The dialog was hidden in the browser.
        if (fields[0].first != kHideKey || !ParseFlag(fields[0].second, false, present, flag)) BadDialogState();
        // Shutting the dialog in the browser counts as no click: FClickPosted stays as it was and
        // the stored inputs are kept.
        FShowDialog = false;
        return;
    }
    if (fields.size() != kClickKeys.size()) BadDialogState();
    // The keys must come in the order of kClickKeys, which is the order in which the page's State
    // function writes them. A new field has to be added to both in the same place, and to the
    // numbered accesses below.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].first != kClickKeys[i]) BadDialogState();

    // The range check keeps the number small enough for the cast to int, and ButtonShown then
    // refuses numbers of buttons the dialog does not offer, for example 3 when Cancel is not among
    // the common buttons.
    std::int64_t index = 0;
    if (!ParsePostedInt(fields[0].second, 0, kCustomButtonBase + FCustomButtons->Count(), index) ||
        !ButtonShown(static_cast<int>(index)))
        BadDialogState();
    std::string input1, input2;
    if (!DecodePanelValue(fields[1].second, input1) || !DecodePanelValue(fields[2].second, input2)) BadDialogState();
    // The fifth flag must be present and well formed, but its value is not used: a click closes
    // the dialog on the server whatever it says, and the event decides afterwards whether it opens
    // again.
    bool checkPresent = false, check = false, cbPresent = false, cb = false;
    if (!ParseFlag(fields[3].second, true, checkPresent, check) || !ParseFlag(fields[4].second, false, present, flag) ||
        !ParseFlag(fields[5].second, true, cbPresent, cb))
        BadDialogState();

    // No member is written above this point in a click, so a refused state leaves the dialog
    // exactly as it was.
    FButtonIndex = static_cast<int>(index);
    FInputString = std::move(input1);
    FInputPassword = std::move(input2);
    // Without a checkbox in the dialog the flag comes empty, and the property keeps its server
    // value instead of turning false.
    if (checkPresent) SetInputCheck(check);
    FShowDialog = false;
    if (cbPresent) SetVerificationCheckBoxChecked(cb);
    FClickPosted = true;
    // A click is applied once: the reply of a callback empties the field so
    // that later requests of the page do not post it again.
    if (TIWApplication* app = WebApplication()) {
        // The script runs inside a function of its own, so its variable `e` does not become a
        // global of the page. The name is escaped because it stands inside a script string.
        std::string clear = "(function () { var e = FindElem(\"";
        AppendJSString(clear, HTMLName());
        clear += "\"); if (e) e.value = \"\"; })();";
        app->CallBackResponse().AddJavaScriptToExecute(clear);
    }
}

void TQorAdvMessageDialog::Submit(const std::string& AValue) {
    TIWControl::Submit(AValue);
    // Only a click the browser posted with this request fires the event.
    if (!OnButtonClick || !std::exchange(FClickPosted, false)) return;
    // The event starts with permission to close. A handler that sets Allow to false keeps the
    // dialog open, and it is drawn open again with the page.
    bool Allow = true;
    OnButtonClick(*this, FButtonIndex, FInputString, FInputPassword, FInputCheck, Allow);
    FShowDialog = !Allow;
}

void TQorAdvMessageDialog::DoOnAsyncButtonClick(TStringList& EventParams) {
    // Takes the flag and clears it in one step, so one posted click is handled once; a callback
    // that arrives without a click in its state does nothing.
    if (!std::exchange(FClickPosted, false)) return;
    // Stays true when no event is assigned, and then the click simply closes the dialog.
    bool Allow = true;
    if (OnAsyncButtonClick)
        OnAsyncButtonClick(*this, EventParams, FButtonIndex, FInputString, FInputPassword, FInputCheck, Allow);
    // Hide is queued after the script from SetValue that empties the hidden input. In that order
    // the input ends up with the closing mark, which agrees with FShowDialog being false here.
    if (Allow) {
        if (TIWApplication* app = WebApplication())
            app->CallBackResponse().AddJavaScriptToExecute(HTMLName() + "Hide();");
        FShowDialog = false;
    } else {
        // SetValue has already marked the dialog as closed, so a refusal has to open it again on
        // the server as well as in the page.
        ShowAsync();
        FShowDialog = true;
    }
}

// ---------------------------------------------------------------------------
// Rendering

std::string TQorAdvMessageDialog::InputFields() const {
    const std::string& n = HTMLName();
    // An empty input shows FEmptyText as a grey prompt in the "Input" class. The page's EmptyText
    // function removes it on focus and restores it on blur, and State posts an empty text while
    // the field still equals the prompt. The prompt itself therefore never arrives as something
    // the user typed.
    const bool empty = FInputString.empty();
    std::string text = "<input type=\"text\" id=\"" + n + "Input1\" class=\"" + n + (empty ? "Input" : "InputF") + "\"";
    AppendAttr(text, "value", empty ? FEmptyText : FInputString);
    if (FInputType == itInteger) text += " onKeyPress=\"return " + n + "Integer(event);\"";
    text += " onFocus=\"" + n + "EmptyText(this,1);\" onBlur=\"" + n + "EmptyText(this,0);\">";
    // A posted password never goes back into the page.
    const std::string password =
        "<input type=\"password\" id=\"" + n + "Input2\" class=\"" + n + "InputF\" value=\"\">";
    // Login uses both fields, a password only the second, so its first value is posted empty. For
    // itCheck nothing is returned, since DialogBody writes that box ahead of the notes.
    switch (FInputType) {
        case itString:
        case itInteger:
            return "<br>" + text;
        case itLogin:
            return "<br>Login: " + text + "<br>Password: " + password;
        case itPassword:
            return "<br>Password: " + password;
        case itNone:
        case itCheck:
            break;
    }
    return {};
}

std::string TQorAdvMessageDialog::ButtonBar() const {
    const std::string& n = HTMLName();
    std::string s = "<td id=\"" + n + "Buttons\"><table cellspacing=0 cellpadding=0 border=0 width=\"100%\"><tr>\r<td>";
    if (!FExpandedText.empty()) {
        s += "<div id=\"" + n + "Details\">";
        // One of the two toggles is visible at a time, and the page's Details function swaps them.
        // Each describes the state in which it is seen: the Expand texts appear while the details
        // are open, which is why the design default for them is "Hide details". "Collapsed" starts
        // visible to match the hidden details text in DialogBody.
        const struct {
            const char* suffix;
            const char* display;
            const std::string& hint;
            const char* arrow;
            const std::string& text;
        } toggles[] = {{"Collapsed", "display:;", FCollapseControlHint, "&#709;", FCollapseControlText},
                       {"Expanded", "display:none;", FExpandControlHint, "&#708;", FExpandControlText}};
        for (const auto& t : toggles) {
            s += "<div id=\"" + n + t.suffix + "\" style=\"" + t.display + "\"><input type=\"button\"";
            AppendAttr(s, "title", t.hint);
            s += " style=\"width:25px;\" value=\"";
            s += t.arrow;
            s += "\" onclick=\"" + n + "Details();\">&nbsp;" + t.text + "</div>";
        }
        s += "</div>";
    }
    s += "</td>\r<td align=\"right\">";
    // Plain buttons: a submit button would become the page form's default
    // button, which Enter in any edit of the page clicks.
    for (std::size_t i = 0; i < kButtonsByIndex.size(); ++i) {
        // The number i makes up the element id as well as the argument of Click. The page's Focus
        // and KeyPress functions find the default button by that id, so a FDefaultButton that
        // names an absent button gives the focus to the dialog itself.
        if (!FCommonButtons.Contains(kButtonsByIndex[i])) continue;
        s += "<input type=\"button\" id=\"" + n + "b" + std::to_string(i) + "\"";
        // The caption is looked up by the enumerator and not by i, because the two orders differ:
        // index 4 is cbClose, while the caption at position 4 is "Retry".
        AppendAttr(s, "value", kCommonButtonCaptions[kButtonsByIndex[i]]);
        s += " onclick=\"" + n + "Click(" + std::to_string(i) + ");\">";
    }
    for (int i = 0; i < FCustomButtons->Count(); ++i) {
        // Custom buttons get no id, so the default button lookup cannot find them; Enter and the
        // first focus work with the common buttons only.
        s += "<input type=\"button\"";
        AppendAttr(s, "value", (*FCustomButtons)[i]);
        s += " onclick=\"" + n + "Click(" + std::to_string(kCustomButtonBase + i) + ");\">";
    }
    s += "</td></tr>\r";
    if (FShowVerificationCheckBox) {
        s += "<tr><td colspan=\"2\"><input type=\"checkbox\" style=\"height:auto;width:auto;\" id=\"" + n + "cb\"";
        if (FVerificationCheckBoxChecked) s += " checked";
        s += "><label for=\"" + n + "cb\">" + FVerificationText + "</label></td></tr>\r";
    }
    s += "</table></td>";
    return s;
}

// Writes all that stands inside the dialog element. RenderHTML puts it into the first page and
// RenderAsync uses the same text to replace the content later, so both ways show the same dialog.
std::string TQorAdvMessageDialog::DialogBody() const {
    const std::string& n = HTMLName();
    std::string s = "<table cellpadding=0 cellspacing=0 border=0 id=\"" + n + "Table\">\r";
    // Caption bar.
    s += "<tr><td valign=\"top\"><div id=\"" + n + "Caption\"";
    if (FEnableDragging) s += " onmousedown=\"return " + n + "OnMouseDown(event);\"";
    s += "><table cellpadding=0 cellspacing=0><tr><td>" + FCaption + "</td><td>";
    // The close mark calls Hide directly. That leaves the one-field mark in the hidden input, and
    // neither click event fires.
    if (FShowCloseButton) {
        // The close mark is a button to the keyboard too.
        s += "<div id=\"" + n + "Close\" onclick=\"" + n + "Hide();\"" + PanelKeyAttributes(n + "Hide()") +
             " aria-label=\"" + HTMLAttr(FCloseButtonHint.empty() ? std::string("Close") : FCloseButtonHint) + "\"";
        AppendAttr(s, "title", FCloseButtonHint);
        s += ">x</div>";
    }
    s += "</td></tr></table></div></td></tr>\r";
    // Content.
    s += "<tr><td valign=\"top\" height=\"100%\" id=\"" + n + "Content\">";
    if (FInputType == itCheck) {
        s += "<br><input type=\"checkbox\" id=\"" + n + "InputC\" style=\"height:auto;width:auto;\"";
        if (FInputCheck) s += " checked";
        s += '>';
    }
    s += FNotes;
    // Only an empty holder of the region's size is written. The region is rendered as a control of
    // its own, and the page's Init function moves its element into this holder.
    if (const TIWControl* region = ContentRegion()) {
        s += "<table id=\"" + n +
             "Region\" cellpadding=0 cellspacing=0 style=\"width:" + std::to_string(region->Width()) +
             "px;height:" + std::to_string(region->Height()) + "px;\"><tr><td valign=\"top\"><div id=\"" + n +
             "ContentRegion\"></div></td></tr></table>";
    }
    s += InputFields();
    if (!FExpandedText.empty())
        s += "<div id=\"" + n + "ExpandedText\" style=\"display:none;\">" + FExpandedText + "</div>";
    s += "</td></tr>\r";
    // Button bar.
    s += "<tr>" + ButtonBar() + "</tr>\r</table>";
    return s;
}

// Writes the variables and functions of this dialog, then the Click function that the buttons
// call. At most one of the two calls passed in by RenderHTML has text. Besides returning text this
// method moves the content region, which is why it is not const.
std::string TQorAdvMessageDialog::Script(const std::string& asyncCall, const std::string& submitCall) {
    const std::string& n = HTMLName();
    std::string s = "<script>\r";
    // The value is written as a script expression, so texts have to be quoted by the caller, as
    // with JSQuoted below.
    auto var = [&](std::string_view suffix, const std::string& value) {
        s += "var " + n;
        s += suffix;
        s += " = " + value + ";\r";
    };
    const bool absolute = FPositionType == ptAbsolute;
    const TIWControl* anchor = PositionControl();
    // Starts as false even for a dialog that is to be open. Show takes the other controls out of
    // the tab order and opens the modal state only when it finds this false, so starting with true
    // would skip both.
    var("IsVisible", "false");
    var("DefaultValue", JSQuoted(FEmptyText));
    var("InputControls", "null");
    var("InputControlIDs", "null");
    // "null" makes RePosition leave the dialog's coordinates empty, so the placement from the
    // style sheet applies.
    var("PositionTop", absolute ? std::to_string(FPositionTop) : "null");
    var("PositionLeft", absolute ? std::to_string(FPositionLeft) : "null");
    TIWControl* region = ContentRegion();
    // Parks the region off the page until Init has moved its element, so it does not flash up at
    // its designed place.
    if (region) PlaceRegion(region, kParkedRegionPos);
    var("ContentRegionID", JSQuoted(region ? region->HTMLName() : ""));
    var("ContentRegionEL", "null");
    // An empty id means the dialog is not tied to a control. That is also the result when the
    // control has left the form, since PositionControl then returns null.
    var("PositionControlID", JSQuoted(FPositionType == ptAtControl && anchor ? anchor->HTMLName() : ""));
    var("Centered", FPositionType == ptDefault && FPosition == pCentered ? "true" : "false");
    var("DefaultButton", std::to_string(FDefaultButton));
    s += InstanceScript(kScriptFunctions, n);
    s += "function " + n + "Click(index) {\r";
    // With no event to decide about closing, the browser shuts the dialog itself. Hide must come
    // before the state is written: it puts its own short mark into the same hidden input, and
    // running it last would wipe out the click.
    if (!OnButtonClick && !OnAsyncButtonClick) s += "  " + n + "Hide();\r";
    s += "  var h = FindElem(\"" + n + "\");\r  if (h) h.value = " + n + "State(index);\r";
    s += "  " + asyncCall + "\r  " + submitCall + "\r}\r</script>\r";
    return s;
}

std::string TQorAdvMessageDialog::StyleSheet(TIWBaseHTMLComponentContext& AContext) const {
    const std::string& n = HTMLName();
    const bool ie = IsIEBrowser(AContext);
    const TIWBrowser browser = AContext.Browser();
    const std::string r = std::to_string(FRoundedBorderRadius);
    // One digit of opacity becomes a decimal fraction: 7 gives "0.7" here and "70" for the
    // percentage in `y`. The maximum is handled apart, because digits behind "0." cannot express
    // full opacity.
    const std::string x = FOverlayOpacity >= kMaxOverlayOpacity ? "1.0" : "0." + std::to_string(FOverlayOpacity);
    const std::string y = std::to_string(FOverlayOpacity * 10);
    auto gradient = [&](TColor from, TColor to, TQorGradientDirection dir) {
        return GetGradientStyle(from, from, to, clNone, dir, AContext, true) + "\r";
    };
    std::string s = "<style>\r";
    // Skips empty declarations, which lets callers pass "" for a browser or setting that needs
    // none. The line end is added only where a declaration does not bring its own.
    auto rule = [&](const std::string& selector, std::initializer_list<std::string> declarations) {
        s += selector + " {\r";
        for (const std::string& d : declarations)
            if (!d.empty()) s += d + (d.back() == '\r' ? "" : "\r");
        s += "}\r";
    };
    // Returns nothing for the browsers IsIEBrowser recognises, so the table, caption and button
    // bar have no rounded corners there.
    auto radius = [&](std::initializer_list<const char*> props, const std::string& value) {
        std::string out;
        if (ie) return out;
        for (const char* p : props) out += std::string(p) + ": " + value + "px;\r";
        return out;
    };
    rule("#" + n, {});
    rule("#" + n + ", #" + n + " table", {"outline:none;"});
    rule("#" + n + "Overlay",
         {"position:absolute;", "top:0px;", "left:0px;", "-moz-opacity: " + x + ";", "-webkit-opacity: " + x + ";",
          ie ? "-ms-filter:\"progid:DXImageTransform.Microsoft.Alpha(Opacity=" + y + ")\";" : "",
          ie ? "filter: alpha(opacity=" + y + ");" : "", "opacity: " + x + ";",
          "background-color:" + ColorToHTML(FOverlayColor) + ";"});
    rule("#" + n + "Wrapper, #" + n + "Dialog", {});

    // Placement by Position, unless the dialog is placed by coordinates or
    // beside a control.
    std::string wrapperPos, dialogPos;
    // A control placement whose control has left the form falls back to the position table, so the
    // dialog still gets a defined place.
    if (FPositionType != ptAbsolute && !(FPositionType == ptAtControl && PositionControl())) {
        // Indexed by FPosition, so the rows must follow that enumeration. The right:50% and
        // left:50% pair centres without knowing the width: on a page 1000px wide a 300px wrapper
        // ends at 500 and covers 200 to 500, then the dialog shifts by half the wrapper, 150, and
        // covers 350 to 650.
        static const struct {
            const char* wrapper;
            const char* dialog;
        } kPositions[] = {
            {"", ""},
            {"", "top:5px;\rleft:5px;\r"},
            {"right:50%;\r", "top:5px;\rleft:50%;\r"},
            {"right:10px;\r", "top:5px;\r"},
            {"bottom:50%;\r", "top:50%;\rleft:5px;\r"},
            {"bottom:50%;\rright:10px;\r", "top:50%;\r"},
            {"bottom:10px;\r", "left:5px;\r"},
            {"bottom:5px;\rright:50%;\r", "left:50%;\r"},
            {"bottom:10px;\rright:10px;\r", ""},
        };
        wrapperPos = kPositions[FPosition].wrapper;
        dialogPos = kPositions[FPosition].dialog;
    }
    rule("#" + n + "Wrapper", {wrapperPos, "position:absolute;"});
    rule("#" + n + "Dialog", {"position:relative;", dialogPos, "-webkit-border-radius: " + r + "px;",
                              "-moz-border-radius: " + r + "px;", "border-radius: " + r + "px;", "outline:none;"});
    const std::string shadow = "0 0 10px 1px #555;";
    rule("#" + n + "Table",
         {FShowShadow ? "box-shadow: " + shadow + "\r-moz-box-shadow: " + shadow + "\r-webkit-box-shadow: " + shadow
                      : "",
          "border:" + std::to_string(FBorderWidth) + "px solid " + ColorToHTML(FBorderColor) + ";",
          radius({"-webkit-border-radius", "-moz-border-radius", "border-radius"}, r)});
    // The caption lies inside the table's border, so its corners are 3 less than the outer radius:
    // 8 outside gives 5 here.
    rule("#" + n + "Caption",
         {radius({"-webkit-border-top-left-radius", "-webkit-border-top-right-radius", "-moz-border-radius-topleft",
                  "-moz-border-radius-topright", "border-top-left-radius", "border-top-right-radius"},
                 std::to_string(FRoundedBorderRadius - 3)),
          "padding:7px;", "height:20px;", gradient(FCaptionBGColor, FCaptionBGColorTo, FCaptionGradientDirection),
          "border-bottom:1px solid " + ColorToHTML(FCaptionBorderColor) + ";", "cursor:default;"});
    rule("#" + n + "Content", {"padding:8px;", gradient(FBGColor, FBGColorTo, FBGGradientDirection),
                               Font().FontToStringStyle(browser) + "\r"});
    rule("#" + n + "Buttons", {gradient(FButtonBarBGColor, FButtonBarBGColorTo, FButtonBarGradientDirection),
                               FButtonBarFont->FontToStringStyle(browser) + "\r", "padding:10px;",
                               "border-top:1px solid " + ColorToHTML(FButtonBarBorderColor) + ";",
                               radius({"-webkit-border-bottom-left-radius", "-webkit-border-bottom-right-radius",
                                       "-moz-border-radius-bottomleft", "-moz-border-radius-bottomright",
                                       "border-bottom-left-radius", "border-bottom-right-radius"},
                                      r)});
    // The font is set once more for the inner table, because in quirks mode a table does not
    // inherit its font size and colour from the element around it.
    rule("#" + n + "Buttons table", {FButtonBarFont->FontToStringStyle(browser) + "\r"});
    rule("#" + n + "Buttons input", {"width:85px;", "height:24px;"});
    rule("#" + n + "Caption table", {"width:100%;", FCaptionFont->FontToStringStyle(browser) + "\r"});
    rule("#" + n + "Close",
         {"display:inline;", "top:0px;", "float:right;", "color:" + ColorToHTML(FCloseButtonColor) + ";",
          "font-size:12pt;", "font-family:\"Helvetica\";", "font-weight:bold;",
          ie ? "cursor:hand;" : "cursor:pointer;"});
    // Border and padding inside the width, so the fields stay in the box.
    rule("." + n + "Input", {"width:100%;", "box-sizing:border-box;", "color:#999;"});
    // Differs from the class above only in colour. The page's EmptyText function switches a field
    // between the two names, so neither can be renamed here alone.
    rule("." + n + "InputF", {"width:100%;", "box-sizing:border-box;", "color:black;"});
    // Being positioned, the holder is what an absolutely placed region measures its top and left
    // from; the 0px offsets set by Init then mean the holder's corner.
    rule("#" + n + "ContentRegion", {"position:relative;", "width:100%;", "height:100%;"});
    s += "</style>\r";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorAdvMessageDialog::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    AddPanelKeyboardSupport(AContext);
    // The outer element sits at the page's corner; its own style (below)
    // makes it span the page, so that the placements by page edge hold.
    SetBounds(0, 0, 0, 0);
    // Runs once the page is ready. InitHidden also moves the region into the shut dialog, so it is
    // in place when the dialog is opened later.
    AContext.AddToInitProc(n + (FShowDialog ? "Show();" : "InitHidden();"));
    // The State function calls QorPanelEnc for typed text, which keeps characters such as "^" from
    // being read as field marks when SetValue splits the state.
    AddPanelEncodeScript(AContext);
    std::string asyncCall, submitCall;
    // The asynchronous event takes precedence: with both events assigned, a click starts the
    // callback and no page submit is written. With neither, both texts stay empty and Click only
    // hides the dialog and records the state.
    if (OnAsyncButtonClick)
        asyncCall = AsyncCall("onButtonClick", kDialogAsyncHandler);
    else if (OnButtonClick)
        submitCall = "SubmitClick('" + JSString(n) + "','',false);";
    RegisterAsync(AContext, kDialogAsyncHandler, [this](TStringList& params) { DoOnAsyncButtonClick(params); });

    std::string text = Script(asyncCall, submitCall);
    text += StyleSheet(AContext);
    // A click beside the dialog does not close it; it brings the focus back to the dialog.
    text += "<div id=\"" + n + "Overlay\" onclick=\"" + n + "Focus();\"></div>\r";
    // Parking place for the region's element while the body is replaced, or after another region
    // has taken its place.
    text += "<div id=\"" + n + "Temp\" style=\"display:none;\"></div>\r";
    // The page's OnMouseDown starts a drag only if the class is exactly "drag", so a second class
    // name here would stop dragging. The tabindex of -1 lets script focus the dialog when it has
    // no default button.
    text += "<div id=\"" + n + "Wrapper\" class=\"drag\"><div id=\"" + n +
            "Dialog\" tabindex=\"-1\" onkeydown=\"return " + n + "KeyPress(event);\">\r";
    text += DialogBody();
    text += "\r</div></div>\r";

    // The open state sets no display value on purpose: the page's Resize function takes an empty
    // style.display as "open" and does nothing for any other value.
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->AddStringParam(
        "style", std::string("width:100%;height:100%;") + (FShowDialog ? "visibility:visible;" : "display:none;"));
    div->Contents().AddText(text);
    // Carries the posted state under the dialog's name. It is written without a value, so a page
    // that was just loaded posts nothing for SetValue to apply.
    TIWHTMLTag* hidden = div->Contents().AddTag("INPUT");
    hidden->AddStringParam("type", "hidden");
    hidden->AddStringParam("name", n);
    hidden->AddStringParam("id", n + "_INPUT");
    return div;
}

std::unique_ptr<TIWXMLTag> TQorAdvMessageDialog::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", n);
    tag->AddStringParam("type", "TQORADVMESSAGEDIALOG");
    // The dialog's font belongs to its content area, which styles itself;
    // and the page's enabling of inner fields would reach the controls of a
    // content region.
    RenderAsyncCommonProperties(AContext, *tag, acpAll & ~AsyncProp(acpFont) & ~AsyncProp(acpEnabled));

    // Assigns the variables declared by Script in the first page, without `var`. The prompt must
    // be renewed together with the body: if the two differed, State would post the new prompt as
    // typed text.
    std::string js = n + "DefaultValue = " + JSQuoted(FEmptyText) + ";\r";
    if (FPositionType == ptAbsolute) {
        js += n + "PositionTop = " + std::to_string(FPositionTop) + ";\r";
        js += n + "PositionLeft = " + std::to_string(FPositionLeft) + ";\r";
    } else {
        // Clears coordinates left from an earlier absolute placement, which RePosition would
        // otherwise still apply.
        js += n + "PositionTop = null;\r" + n + "PositionLeft = null;\r";
    }
    if (TIWControl* region = ContentRegion()) {
        // Position 0 and not the parked one: in a callback the page already has the dialog, and
        // the region belongs at the corner of its holder.
        PlaceRegion(region, 0);
        js += n + "ContentRegionID = " + JSQuoted(region->HTMLName()) + ";\r";
    } else {
        js += n + "ContentRegionID = \"\";\r";
    }
    const TIWControl* anchor = PositionControl();
    if (FPositionType == ptAtControl && anchor) {
        js += n + "PositionControlID = " + JSQuoted(anchor->HTMLName()) + ";\r";
        js += n + "atControl();\r";
    } else {
        js += n + "PositionControlID = \"\";\r";
    }
    js += n + "Centered = " + (FPositionType == ptDefault && FPosition == pCentered ? "true" : "false") + ";\r";
    js += n + "DefaultButton = " + std::to_string(FDefaultButton) + ";\r";

    std::string body = DialogBody();
    // Removes the line ends between the tags, and those within the texts too, before the body
    // becomes one script string.
    std::erase(body, '\r');
    // The region waits in the parking place while the body is replaced.
    js += InstanceScript(
        "(function () {\n"
        "  var d = document.getElementById(\"$NDialog\"), t = document.getElementById(\"$NTemp\");\n"
        "  if (!d) return;\n"
        "  if (t && $NContentRegionEL) t.appendChild($NContentRegionEL);\n"
        "  d.innerHTML = ",
        n);
    // Completes the assignment begun above. Setting innerHTML discards the dialog's old elements;
    // the region's element was moved out just before, so it survives with what the user has
    // entered in it.
    js += JSQuoted(body);
    js += ";\r})();\r";
    // Show places the dialog only after a timeout, so RePosition is called here to do it at once.
    // If the dialog was already open, Show skips its opening steps. Focus is needed because the
    // element that had it may have gone with the old body.
    if (FShowDialog) js += n + "Show();\r" + n + "RePosition();\r" + n + "Focus();\r";
    // Runs for a shut dialog as well, since the region was parked in either case and has to return
    // to the new holder.
    js += n + "InitAsync();\r";
    // The context's application comes first and the control's own is the fallback; with neither,
    // the script is dropped and only the tag is returned.
    if (TIWApplication* app = AContext.WebApplication() ? AContext.WebApplication() : WebApplication())
        app->CallBackResponse().AddJavaScriptToExecute(js);
    return tag;
}

}  // namespace qor
