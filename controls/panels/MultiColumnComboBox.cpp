/*
 * Draws a text edit with a drop-down table of rows and keeps the server's item index and text in
 * step with what is typed or picked in the browser. RenderHTML writes the control's script, the
 * edit, the opener, the hidden list and a hidden field. The script keeps "index~text" in that
 * field. On the way back SetValue checks and stores this pair, after which Submit or DoAsyncChange
 * raises the event. RenderAsync refreshes the list, the script's row data and the values without
 * redrawing the frame around them. Changes to the rows invalidate the owning control.
 */
#include "controls/panels/MultiColumnComboBox.h"

#include <string>

#include "controls/panels/Common.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

// RenderHTML registers the callback under this name and ControlScript has the browser call it, so
// both must use the same constant.
constexpr std::string_view kComboAsyncHandler = "DoAsyncChange";

// Raised by SetValue for a posted value it cannot accept. Because it never returns, the code after
// a failed check can rely on the check having passed.
[[noreturn]] void BadComboState() { throw EIWInvalidValue("Invalid state of the multi-column combo box."); }

// Every line end of a script written as a carriage return alone.
std::string CrLines(std::string_view s) {
    // Works on a copy, since the source is a constant. A lone carriage return still ends a line in
    // JavaScript, so the "//" comments inside the templates do not swallow the code that follows
    // them.
    std::string out(s);
    for (char& c : out)
        if (c == '\n') c = '\r';
    return out;
}

// The drop-down's shared functions. Rows are N + "RowNo" + i; the row one
// past the last is the filter's no-match row.
constexpr std::string_view kSharedScript = R"JS(
var displayRowCount = 0;
function CCRow(CName, i) { return document.getElementById(CName + "RowNo" + i); }
function CCRowIndex(id) { var at = String(id).lastIndexOf("RowNo"); return at < 0 ? -1 : parseInt(String(id).substring(at + 5), 10); }
function CCShown(row) { return !!row && row.style.display != "none"; }
function CCgetPositionDiv(divObject, obj) {
  var left = 0, top = 0, e = divObject;
  while (e) { left += e.offsetLeft; top += e.offsetTop; e = e.offsetParent; }
  obj.DivStartLeft = left;
  obj.DivStartTop = top;
  obj.DivEndLeft = left + divObject.offsetWidth;
  obj.DivEndTop = top + divObject.offsetHeight;
}
function CCDisplayAllRows(CCount, CName) {
  for (var i = 0; i < CCount; i++) { var r = CCRow(CName, i); if (r) r.style.display = ""; }
}
function CCNormalAllRows(CCount, CName) {
  for (var i = 0; i < CCount; i++) { var r = CCRow(CName, i); if (r) r.style.backgroundColor = ""; }
}
function CCShowUnHighLighted(id, CCount, obj) {
  if (id == obj.ID + "RowNo" + obj.RCount) return;
  var row = document.getElementById(id);
  if (row) {
    row.style.backgroundColor = "";
    for (var j = 0; j <= CCount && j < row.cells.length; j++) row.cells[j].style.color = obj.ForeColor;
  }
  if (obj.HighLightedRow == id) obj.HighLightedRow = "";
}
function CCShowHighLighted(id, obj, CCount) {
  if (obj.HighLightedRow != "" && obj.HighLightedRow != id) CCShowUnHighLighted(obj.HighLightedRow, CCount, obj);
  obj.HighLightedRow = id;
  if (id == obj.ID + "RowNo" + obj.RCount) return;
  var row = document.getElementById(id);
  if (!row) return;
  row.style.backgroundColor = obj.ClrSel;
  for (var j = 0; j <= CCount && j < row.cells.length; j++) row.cells[j].style.color = obj.ClrTextSel;
}
// Scrolls the list just enough to show the row.
function CCScrollTo(CName, row) {
  var list = document.getElementById(CName + "popup");
  if (!list || !row) return;
  var top = row.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
  if (top < list.scrollTop) list.scrollTop = top;
  else if (top + row.offsetHeight > list.scrollTop + list.clientHeight) list.scrollTop = top + row.offsetHeight - list.clientHeight;
}
function CCHighLightSelected(CName, obj, DoCase) {
  var index = -1;
  if (obj.ItemIndex >= 0 && !obj.UsedKeyb) {
    index = obj.ItemIndex;
  } else {
    var edit = document.getElementById(CName);
    var key = edit ? edit.value : "";
    if (key != "") index = CCBinary(obj, DoCase ? key : key.toUpperCase());
  }
  if (index < 0 || index >= obj.RCount) return;
  var row = CCRow(CName, index);
  if (!CCShown(row)) return;
  CCShowHighLighted(row.id, obj, obj.CCount);
  CCScrollTo(CName, row);
}
function CCHighLightNext(CName, obj, special) {
  var last = obj.RCount - 1;
  if (last < 0) return;
  var target;
  var r = obj.HighLightedRow == "" ? -1 : CCRowIndex(obj.HighLightedRow);
  if (r < 0 || r > last) {
    target = 0;
  } else {
    target = special == "pgdn" ? r + 10 : r + 1;
    if (target > last || special == "end") target = last;
  }
  var t = target;
  while (t <= last && !CCShown(CCRow(CName, t))) t++;
  if (t > last) { t = target; while (t > r && t >= 0 && !CCShown(CCRow(CName, t))) t--; }
  if (t < 0 || t == r || !CCShown(CCRow(CName, t))) return;
  var row = CCRow(CName, t);
  CCShowHighLighted(row.id, obj, obj.CCount);
  var list = document.getElementById(CName + "popup");
  if (special == "end" && list) list.scrollTop = list.scrollHeight;
  else CCScrollTo(CName, row);
}
function CCHighLightPrevious(CName, obj, special) {
  var last = obj.RCount - 1;
  if (last < 0) return;
  var r = obj.HighLightedRow == "" ? -1 : CCRowIndex(obj.HighLightedRow);
  if (r <= 0 || r > last) { if (r < 0) CCHighLightNext(CName, obj, ""); return; }
  var target = special == "pgup" ? r - 10 : r - 1;
  if (target < 0 || special == "home") target = 0;
  var t = target;
  while (t >= 0 && !CCShown(CCRow(CName, t))) t--;
  if (t < 0) { t = target; while (t < r && !CCShown(CCRow(CName, t))) t++; }
  if (t >= r || !CCShown(CCRow(CName, t))) return;
  var row = CCRow(CName, t);
  CCShowHighLighted(row.id, obj, obj.CCount);
  var list = document.getElementById(CName + "popup");
  if (special == "home" && list) list.scrollTop = 0;
  else CCScrollTo(CName, row);
}
// The first row whose key text begins with key (the items sorted).
function CCBinary(obj, key) {
  var lo = 0, hi = obj.Item.length - 1, n = key.length;
  var norm = function (s) { s = String(s).substring(0, n); return obj.CaseSensitive ? s : s.toUpperCase(); };
  while (lo <= hi) {
    var mid = Math.floor((lo + hi) / 2);
    var v = norm(obj.Item[mid]);
    if (v == key) {
      while (mid > 0 && norm(obj.Item[mid - 1]) == key) mid--;
      return mid;
    }
    if (v < key) lo = mid + 1; else hi = mid - 1;
  }
  return -1;
}
)JS";

// The control's own script; $N is the HTML name, $F the "true"/"false"
// flag of the filter, $R the no-match row flag, $O "true" for ddOnFocus,
// $C the case flag, $E the event call of a pick.
constexpr std::string_view kControlScript = R"JS(
var $Ndohide = 0;
var $Ndosubmit = true;
var $Nobj = new Object();
function $NEl(id) { return document.getElementById(id); }
function $NFrame() { return $NEl("$Nchecklist"); }
function $NShown() { var f = $NFrame(); return !!f && f.style.display != "none"; }
function $NNoMatch() { return $NEl("$NRowNo" + $Nobj.RCount); }
function $Nshowdivonclick() {
  if ($F && $R) { var nm = $NNoMatch(); if (nm) nm.style.display = "none"; }
  if ($Nobj.HighLightedRow == "") $NShowLookUp(null);
  $NFrame().style.display = "none";
  $Nshowdiv($Nobj);
}
function $Nshowdiv(obj) {
  var tbl = $NEl("$Ntbl");
  if (tbl) tbl.style.borderCollapse = "collapse";
  var frame = $NFrame();
  var edit = $NEl("$N");
  if (frame.style.display == "none") {
    if (obj.HighLightedRow != "") CCShowUnHighLighted(obj.HighLightedRow, obj.CCount, obj);
    if ($F && $R) {
      var nm = $NNoMatch();
      if (nm && obj.SelectedRow == -1 && edit && edit.value != "") nm.style.display = "";
    }
    frame.style.display = "";
    CCHighLightSelected("$N", obj, $C);
    CCgetPositionDiv(frame, obj);
    if (edit && !edit.disabled) edit.focus();
  } else {
    var list = $NEl("$Npopup");
    if (list) list.scrollTop = 0;
    frame.style.display = "none";
  }
}
function $NdocMouseUp() {
  if ($Ndohide == 0) {
    var list = $NEl("$Npopup");
    if (list) list.scrollTop = 0;
    var frame = $NFrame();
    if (frame) frame.style.display = "none";
  } else {
    $Ndohide = 0;
  }
}
// A press outside the drop-down closes it when the button is let go (a
// listener of its own, so that other controls' handlers leave it alone);
// Escape closes it wherever the focus is.
(function () {
  document.addEventListener("mouseup", function () { if ($NShown()) $NdocMouseUp(); else $Ndohide = 0; });
  document.addEventListener("keydown", function (e) {
    if ((e.key == "Escape" || e.key == "Esc") && $NShown()) {
      var list = $NEl("$Npopup");
      if (list) list.scrollTop = 0;
      $NFrame().style.display = "none";
      e.preventDefault();
    }
  });
})();
function $Nresetdoc() { $Ndohide = 1; }
function $NFocus(ctrl, event) {
  ctrl.style.backgroundColor = $Nobj.FocusColor;
  if ($Nobj.SelectAll && document.selection && ctrl.createTextRange) ctrl.createTextRange().select();
}
// The item last picked (or drawn) holds however the edit is left while the
// edit shows its text; other text is no item.
function $NBlur(ctrl, obj) {
  var h = $NEl("$N_INPUT");
  var index = obj.ItemIndex;
  if (!(index >= 0 && index < obj.Item.length && String(obj.Item[index]) === ctrl.value)) index = -1;
  if (h) h.value = index + "~" + QorPanelEnc(ctrl.value);
  obj.ItemSel = false;
  ctrl.style.backgroundColor = obj.BackColor;
}
function $NChangeEditValue(EDId, id, index) {
  if (id == "" || index < 0 || index >= $Nobj.RCount) return;
  var key = $NEl("val" + id);
  var edit = $NEl(EDId);
  if (key && edit) edit.value = key.textContent;
  $NdocMouseUp();
  $Nobj.ItemIndex = index;
  $Nobj.ItemSel = true;
  var h = $NEl("$N_INPUT");
  if (h) h.value = index + "~" + QorPanelEnc(edit ? edit.value : "");
  $E
}
function $NSelectHighLighted(obj) {
  var id = obj.HighLightedRow;
  if (id != "" && CCShown($NEl(id))) {
    // The pick sends what it must; the same Return then submits nothing.
    obj.Picked = true;
    $NChangeEditValue("$N", id, CCRowIndex(id));
  }
  $Ndosubmit = true;
}
function $Nnoenter(event) {
  var key = event ? (event.keyCode || event.which) : 0;
  var picked = $Nobj.Picked;
  $Nobj.Picked = false;
  if ((!$Ndosubmit || picked) && key == 13) return false;
  return true;
}
function $NShowLookUp(event) {
  $Ndosubmit = false;
  var key = event ? (event.keyCode || event.which) : null;
  displayRowCount = 0;
  var obj = $Nobj;
  // Escape closed the list on its key-down: its key-up opens nothing.
  if (key === 27) return;
  if (!$O && (key === 9 || key === 0 || key === 13)) return;
  if ($NShown() && (key === 40 || key === 38 || key === 13 || key === 33 || key === 34 || key === 35 || key === 36)) return;
  if ($F) CCDisplayAllRows(obj.RCount, "$N");
  var edit = $NEl("$N");
  var text = edit ? edit.value : "";
  if (text == "") {
    $Nshowdiv(obj);
    return;
  }
  obj.SelectedRow = -1;
  var key2 = $C ? text : text.toUpperCase();
  if ($S) {
    var found = CCBinary(obj, key2);
    if (found >= 0) { obj.SelectedRow = "$NRowNo" + found; displayRowCount = 1; }
  } else {
    for (var i = 0; i < obj.RCount; i++) {
      var v = String(obj.Item[i]).substring(0, text.length);
      if (!$C) v = v.toUpperCase();
      var row = CCRow("$N", i);
      if (v != key2) {
        if ($F && row) row.style.display = "none";
      } else {
        displayRowCount++;
        if (obj.SelectedRow == -1) obj.SelectedRow = "$NRowNo" + i;
        if ($F && row) row.style.display = "";
      }
    }
  }
  if ($F && $R) {
    if (!$NShown()) $Nshowdiv(obj);
    var nm = $NNoMatch();
    if (nm) nm.style.display = displayRowCount == 0 ? "" : "none";
  } else if (!$NShown() && displayRowCount > 0) {
    $Nshowdiv(obj);
  } else if ($NShown() && displayRowCount == 0) {
    $Nshowdiv(obj);
  }
  if ($F) CCNormalAllRows(obj.RCount, "$N");
  // A row the text no longer finds stays neither lit nor picked by Return.
  if (obj.HighLightedRow != "" && obj.HighLightedRow != obj.SelectedRow) CCShowUnHighLighted(obj.HighLightedRow, obj.CCount, obj);
  obj.HighLightedRow = "";
  if (obj.SelectedRow != -1) {
    CCShowHighLighted(obj.SelectedRow, obj, obj.CCount);
    if (!$F) {
      var list = $NEl("$Npopup");
      var sel = $NEl(obj.SelectedRow);
      if (list && sel) list.scrollTop = sel.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
    }
  }
}
function $NKeyDown(event, obj) {
  if (!containsName("$N")) window.ChangedControls += "$N,";
  obj.UsedKeyb = true;
  var key = event.keyCode || event.which;
  if (key == 40) CCHighLightNext("$N", obj, "");
  else if (key == 38) CCHighLightPrevious("$N", obj, "");
  else if (key == 33) CCHighLightPrevious("$N", obj, "pgup");
  else if (key == 34) CCHighLightNext("$N", obj, "pgdn");
  else if (key == 35) CCHighLightNext("$N", obj, "end");
  else if (key == 36) CCHighLightPrevious("$N", obj, "home");
  else if (key == 13) { $NSelectHighLighted(obj); obj.ItemSel = true; }
  else obj.ItemSel = false;
  if ((key == 40 || key == 38 || key == 33 || key == 34) && event.preventDefault) event.preventDefault();
}
)JS";

// Replaces from left to right and resumes after the inserted text, so a replacement that contains
// the searched text is not replaced again. The searched text must not be empty: an empty one is
// found at once at each position and the loop would not end.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows and titles

TTComboRow* TTComboRows::GetItem(int Index) const {
    // The row stays owned by the list; callers get a plain pointer that is good until the row is
    // deleted or the list cleared. Inserting other rows does not move it, because the vector holds
    // pointers and not the rows themselves.
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return rows_[static_cast<std::size_t>(Index)].get();
}

TTComboRow* TTComboRows::Insert(int Index) {
    // An index equal to Count() is allowed here, unlike in GetItem, and appends. With 3 rows, 0 to
    // 3 are accepted and 4 throws.
    if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    auto row = std::make_unique<TTComboRow>();
    // The plain pointer is taken before the move, which leaves the local unique_ptr empty.
    TTComboRow* raw = row.get();
    rows_.insert(rows_.begin() + Index, std::move(row));
    // A list without an owner is allowed; it then has no control to redraw.
    if (FOwner) FOwner->Invalidate();
    return raw;
}

void TTComboRows::Delete(int Index) {
    // Called for its range check alone: a bad index throws here, before erase could be given an
    // iterator outside the vector.
    GetItem(Index);
    rows_.erase(rows_.begin() + Index);
    if (FOwner) FOwner->Invalidate();
}

void TTComboRows::Clear() {
    rows_.clear();
    if (FOwner) FOwner->Invalidate();
}

TQorColumnTitles::TQorColumnTitles() = default;

// Copies the values from another set of titles. A source of a different type throws before
// anything has changed, and assigning an object to itself is left as a no-op.
void TQorColumnTitles::Assign(const TPersistent& Source) {
    const auto* other = dynamic_cast<const TQorColumnTitles*>(&Source);
    if (!other) throw EConvertError("Cannot assign Source to TQorColumnTitles");
    if (other == this) return;
    backColor_ = other->backColor_;
    titles_.Assign(other->titles_);
    visible_ = other->visible_;
    font_.Assign(other->font_);
}

// ---------------------------------------------------------------------------
// TQorMultiColumnComboBox

TQorMultiColumnComboBox::TQorMultiColumnComboBox() : dropDownImage_(std::make_unique<TIPicture>()), items_(this) {
    // The list of rows was given this control as its owner in the initialiser above, so later
    // inserts and deletes reach Invalidate here. The width of 200 leaves 180 pixels for the edit,
    // as RenderHTML takes off 20 for the opener.
    SetBounds(0, 0, 200, 24);
    Font().SetFontName("Arial");
    Font().SetSize(10);
    popUpFont_.SetFontName("Arial");
    SetRenderSize(true);
    SetNeedsFormTag(true);
}

TQorMultiColumnComboBox::~TQorMultiColumnComboBox() = default;

// Values below 2 become 1, so 0 or -3 still leaves one column.
void TQorMultiColumnComboBox::SetColCount(int v) { SetAndInvalidate(colCount_, v < 2 ? 1 : v); }

// The titles' Assign does not ask for a redraw, so the control does it after the copy.
void TQorMultiColumnComboBox::SetColumnTitles(const TQorColumnTitles& v) {
    columnTitles_.Assign(v);
    Invalidate();
}

// Splits the text at the separator into the cells of a new last row and always returns an empty
// string. With ";" as separator, "a;b;" gives three cells, "a", "b" and an empty one, and an empty
// text gives one empty cell. Double quotes are stored as the entity &quot;.
std::string TQorMultiColumnComboBox::AddRow(std::string_view a) {
    TTComboRow* row = items_.Add();
    std::size_t start = 0;
    while (true) {
        const std::size_t at = a.find(columnSeparator_, start);
        // After the last separator there is no further match, and the rest of the text becomes the
        // final cell. The loop ends only after that cell is added, so a text without a separator
        // still gives one cell.
        const std::string_view piece = a.substr(start, at == std::string_view::npos ? a.npos : at - start);
        row->RowData().Add(ReplaceAll(std::string(piece), "\"", "&quot;"));
        if (at == std::string_view::npos) break;
        // Steps over a separator one character long.
        start = at + 1;
    }
    // The cells were filled in after the row joined the list, so the redraw is asked for once they
    // are there.
    Invalidate();
    return {};
}

// Opens the list from the server during an asynchronous call by queuing a call of the control's
// own ShowLookUp. The null event means no key is tested, so the lookup runs whatever the display
// mode. Outside a running application there is no response to add to, and nothing happens.
void TQorMultiColumnComboBox::AsyncExpand() {
    TIWApplication* app = WebApplication();
    if (!app) return;
    app->CallBackResponse().AddJavaScriptToExecute("<![CDATA[" + HTMLName() + "ShowLookUp(null);\r]]>");
}

// A valid item index takes precedence over the edit's text, so the edit shows the key text of the
// chosen row; without one it shows the free text.
std::string TQorMultiColumnComboBox::ShownText() const {
    return ValidRow(itemIndex_) ? items_[itemIndex_]->KeyText() : Text();
}

// Builds the same "index~encoded text" form that the script's Blur and ChangeEditValue write and
// SetValue reads. An index of 2 gives "2~" and the text, and -1 gives "-1~" and the text. A change
// of the form has to be made in all of these places.
std::string TQorMultiColumnComboBox::HiddenValue() const {
    return std::to_string(itemIndex_) + "~" + EncodePanelValue(Text());
}

std::string TQorMultiColumnComboBox::SharedScript() { return CrLines(kSharedScript); }

// Fills in the template for this instance in three stages: first the event and the flags, then the
// fields of the script's state object, and last the HTML name. The name comes last because the
// field lines also contain $N.
std::string TQorMultiColumnComboBox::ControlScript() const {
    const std::string& n = HTMLName();
    // What a pick does after it has updated the edit and the hidden field. An asynchronous handler
    // wins over OnChange when both are set, and with neither the pick sends nothing by itself. The
    // word "index" in the submit call is the parameter of the script's ChangeEditValue, and it
    // arrives in Submit as the value.
    std::string event;
    if (OnAsyncChange)
        event = AsyncCall("onChange", kComboAsyncHandler);
    else if (OnChange)
        event = "return SubmitClick('" + JSString(n) + "', index, 'false');";
    // In filter mode rows that do not begin with the typed text are hidden; otherwise they stay
    // visible and the list scrolls to the first match. Typing "ab" without case sensitivity keeps
    // "Abel" and hides "Bach".
    const bool filter = lookupMethod_ == lmFilter;
    std::string s(kControlScript);
    s = ReplaceAll(std::move(s), "$E", event);
    s = ReplaceAll(std::move(s), "$F", filter ? "true" : "false");
    // Without a text for it, ListTable draws no no-match row, and the flag keeps the script from
    // handling one. The two conditions must agree.
    s = ReplaceAll(std::move(s), "$R", noMatchingItems_.empty() ? "false" : "true");
    s = ReplaceAll(std::move(s), "$O", dropDownDisplay_ == ddOnFocus ? "true" : "false");
    s = ReplaceAll(std::move(s), "$C", caseSensitive_ ? "true" : "false");
    // The sorted mode finds the match by binary search rather than by a scan of the items, so the
    // rows must already be in ascending order of key text, compared in upper case if case does not
    // matter. Nothing here sorts them.
    s = ReplaceAll(std::move(s), "$S", lookupMethod_ == lmSelectSorted ? "true" : "false");

    // Collected apart from the template and inserted after the flags are replaced, so an item text
    // that happens to contain "$F" or "$C" is left as it is.
    std::string obj;
    // The value is written as a JavaScript expression, so the caller has to quote strings with
    // JSQuoted; numbers, "true" and "new Array()" go in bare.
    auto field = [&](const char* name, const std::string& value) {
        obj += "$Nobj." + std::string(name) + " = " + value + ";\n";
    };
    field("ID", JSQuoted(n));
    field("popupHeight", std::to_string(popUpHeight_));
    field("HighLightedRow", "\"\"");
    for (const char* f : {"DivStartLeft", "DivStartTop", "DivEndLeft", "DivEndTop"}) field(f, "0");
    field("ClrSel", JSQuoted(ColorToHTML(selectionColor_)));
    field("ClrTextSel", JSQuoted(ColorToHTML(selectionTextColor_)));
    // The index of the last column, not the number of columns: three columns give 2. The script's
    // loops run up to and including it.
    field("CCount", std::to_string(RenderedColumns() - 1));
    // Serves both as the number of items and as the row number of the no-match row. With 5 items
    // the rows are RowNo0 to RowNo4 and the no-match row is RowNo5.
    field("RCount", std::to_string(items_.Count()));
    field("ForeColor", JSQuoted(ColorToHTML(popUpFont_.Color())));
    field("PopUpColor", JSQuoted(ColorToHTML(popUpColor_)));
    field("FocusColor", JSQuoted(ColorToHTML(focusColor_)));
    field("BackColor", JSQuoted(ColorToHTML(color_)));
    field("SelectAll", selectAll_ ? "true" : "false");
    field("CaseSensitive", caseSensitive_ ? "true" : "false");
    // The number -1 stands for no match; once a lookup finds a row, the field holds that row's
    // element id instead.
    field("SelectedRow", "-1");
    // When the list opens, CCHighLightSelected lights this row as long as UsedKeyb is false. The
    // first key pressed in the edit sets UsedKeyb, and from then on the row is looked up from the
    // text.
    field("ItemIndex", std::to_string(itemIndex_));
    field("ItemSel", "false");
    field("UsedKeyb", "false");
    field("Item", "new Array()");
    // Pushed in row order, so Item[i] is the key text of the row with the id ending in "RowNo" and
    // i. Blur also compares the edit with Item[ItemIndex] to decide whether the text still is that
    // item.
    for (int i = 0; i < items_.Count(); ++i) obj += "$Nobj.Item.push(" + JSQuoted(items_[i]->KeyText()) + ");\n";
    // The fields come after the object's declaration in the template.
    const std::size_t at = s.find("var $Nobj = new Object();\n");
    s.insert(at + std::string_view("var $Nobj = new Object();\n").size(), obj);
    return qor::InstanceScript(s, n);
}

// Builds the table of titles, rows and the no-match row for both the first drawing and the
// asynchronous refresh, so the ids and handlers are the same in both. For a script the line ends
// are left out.
std::string TQorMultiColumnComboBox::ListTable(bool forScript) const {
    const std::string& n = HTMLName();
    const int cols = RenderedColumns();
    const std::string eol = forScript ? "" : "\r";
    std::string h = "<table width=\"100%\" style=\"color:" + ColorToHTML(popUpFont_.Color()) +
                    ";font-family:" + popUpFont_.FontName() + ";font-size:" + std::to_string(popUpFont_.Size()) +
                    "pt;cursor:default;\" id=\"" + n + "tbl\" cellspacing=\"0\" cellpadding=\"2\" border=\"" +
                    (showGridBorder_ ? "1" : "0") + "\">" + eol;
    if (columnTitles_.Visible()) {
        const TQorColumnTitles& t = columnTitles_;
        h += "<tr style=\"background-color:" + ColorToHTML(t.BackColor()) + ";color:" + ColorToHTML(t.Font().Color()) +
             ";font-size:" + std::to_string(t.Font().Size()) + "pt;font-family:" + t.Font().FontName() + ";\">";
        // The number of columns rules, not the number of titles: a column without a title gets a
        // blank cell, and surplus titles are not drawn.
        for (int i = 0; i < cols; ++i)
            h += "<td>" + (i < t.Titles().Count() ? t.Titles()[i] : std::string()) + "&nbsp;</td>";
        h += "</tr>" + eol;
    }
    for (int i = 0; i < items_.Count(); ++i) {
        const TTComboRow& row = *items_[i];
        const std::string id = n + "RowNo" + std::to_string(i);
        // Holds the key text for ChangeEditValue, which finds it by "val" and the row's id and
        // copies its text into the edit. The prefix and the id must therefore stay in step with
        // the script.
        h += "<span id=\"val" + id + "\" style=\"visiblity:hidden;display:none;\">" + row.KeyText() + "</span>";
        // A press in the list sets the dohide flag, and the edit losing focus then clears it
        // instead of closing the list. That keeps the row in place until the button is let go,
        // when ChangeEditValue copies the text, closes the list and records the pick. Moving over
        // a row lights it, and leaving it takes the light away.
        h += "<tr id=\"" + id + "\" value=\"" + HTMLAttr(row.KeyText()) + "\" onmouseup=\"" + n + "ChangeEditValue('" +
             n + "','" + id + "'," + std::to_string(i) + ")\" onmousemove=\"CCShowHighLighted('" + id + "'," + n +
             "obj," + std::to_string(cols - 1) + ")\" onmouseout=\"CCShowUnHighLighted('" + id + "'," +
             std::to_string(cols - 1) + "," + n + "obj)\">";
        // A row shorter than the table is filled up with blank cells, and cells past the last
        // column are not drawn. With 3 columns, a row of 2 cells gets an empty third one.
        for (int j = 0; j < cols; ++j)
            h += "<td>" + (j < row.RowData().Count() ? row.RowData()[j] : std::string()) + "&nbsp;</td>";
        h += "</tr>" + eol;
    }
    // Numbered one past the last item, where the script looks for it as RCount. It starts hidden
    // and has no mouse handlers; ChangeEditValue also refuses its index, so it cannot be picked.
    if (lookupMethod_ == lmFilter && !noMatchingItems_.empty())
        h += "<tr id=\"" + n + "RowNo" + std::to_string(items_.Count()) +
             "\" style=\"display:none;\"><td nowrap colspan=\"" + std::to_string(cols) + "\">" +
             HTMLText(noMatchingItems_) + "</td></tr>" + eol;
    h += "</table>";
    return h;
}

std::unique_ptr<TIWHTMLTag> TQorMultiColumnComboBox::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    // The callback is registered just when a handler is set, the same condition under which
    // ControlScript writes the call to it.
    if (OnAsyncChange) RegisterAsync(AContext, kComboAsyncHandler, [this](TStringList& p) { DoAsyncChange(p); });
    AddPanelEncodeScript(AContext);
    // The shared functions take the name or state object of a control as arguments, so one copy
    // serves several combo boxes on a page. What belongs to a single control is in ControlScript,
    // under names that start with its HTML name.
    AContext.AddToJavaScriptOnce(SharedScript());
    if (required_)
        AContext.AddValidation("getSubmitForm()." + n + ".value.length==0", friendlyName_ + " is a required field.");

    const bool usable = editable_ && Enabled();
    const bool imageURL = !dropDownImageURL_.empty();
    // Shifted by one, since a tabindex of 0 in HTML means document order and not first place: tab
    // order 0 becomes 1. A negative order writes no attribute.
    const std::string tab = tabOrder_ < 0 ? std::string() : " tabindex=\"" + std::to_string(tabOrder_ + 1) + "\"";
    const std::string fontStyle = " " + FontStyle(AContext) + " ";

    // Placed ahead of the markup so that the handlers' functions exist when the elements appear.
    // The script looks up its elements when a function runs, not while it loads.
    std::string h = "<Script Language=\"JavaScript\">" + ControlScript() + "</Script>";
    if (imageURL) h += "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr><td>";

    h += "<input" + tab;
    if (!usable) h += " disabled";
    // The edit has the control's name as its id but posts under the name with "_TEXT". The hidden
    // field at the end is the reverse: it posts under the control's name and has the id with
    // "_INPUT". So what comes back as the control's value is "index~text", not the bare text.
    h += std::string(" type=\"") + (PasswordPrompt() ? "password" : "text") + "\" name=\"" + n + "_TEXT\" id=\"" + n +
         "\"";
    if (MaxLength() > 0) h += " maxlength=" + std::to_string(MaxLength());
    // The 20 pixels taken off leave room for the opener beside the edit, whose standard button is
    // 18 wide. With border-box sizing, padding and border count within the width.
    std::string style = "width:" + std::to_string(Width() - 20) + "px;" + fontStyle +
                        "-moz-box-sizing: border-box;-webkit-box-sizing: border-box;box-sizing: border-box;";
    if (flat_)
        style += " border-style:solid;border-width:" + std::to_string(borderWidth_) +
                 "px;border-color:" + ColorToHTML(borderColor_) + ";";
    if (color_ != clNone) style += " background-color:" + ColorToHTML(color_) + ";";
    if (alignment_ == taRightJustify) style += "text-align:right;";
    if (alignment_ == taCenter) style += "text-align:center;";
    h += " style=\"" + HTMLAttr(style) + "\"";
    if (ReadOnly()) h += " readonly";
    h += " value=\"" + HTMLAttr(PasswordPrompt() ? std::string() : ShownText()) + "\"";
    // When Return picks a row, the key-down handler sets Picked, and noenter then cancels the key
    // press that follows. Otherwise that same Return could also submit the form.
    h += " onKeyPress=\"return " + n + "noenter(event);\"";
    // The list looks up while typing only once the text is long enough: with 3, the third
    // character starts it. In manual mode, or where the edit cannot be changed, there is no lookup
    // on keys.
    if (dropDownDisplay_ != ddManual && !ReadOnly() && usable)
        h +=
            " onKeyUp=\"if(this.value.length >= " + std::to_string(lookupAfterChars_) + ")" + n + "ShowLookUp(event)\"";
    if (dropDownDisplay_ == ddOnFocus) h += " onClick=\"" + n + "ShowLookUp(event)\"";
    h += " onFocus=\"" + n + "obj.ItemSel = 'true';" + n + "Focus(this,event);\"";
    // Blur writes the hidden field first, with index -1 if the text is no longer that of the item.
    // Then docMouseUp closes the list, unless the focus was lost to a press inside it.
    h += " onBlur=\"" + n + "Blur(this," + n + "obj);" + n + "docMouseUp();\"";
    h += " onKeyDown=\"" + n + "KeyDown(event," + n + "obj)\"";
    h += " autocomplete=\"off\">";

    if (imageURL) h += "</td><td>";
    const std::string click = " onclick=\"" + n + "showdivonclick()\"";
    // A picture that opens the list is a button to the keyboard too.
    AddPanelKeyboardSupport(AContext);
    // An image takes no focus by itself, so without a tab order it gets a tabindex of 0. If a tab
    // order is set, the attribute is already in tab, and a second one must not be written.
    const std::string pictureKeys = " role=\"button\" alt=\"Open the list\"" +
                                    (tab.empty() ? std::string(" tabindex=\"0\"") : std::string()) + " class=\"" +
                                    std::string(kPanelKeyClass) + "\" onkeydown=\"" + std::string(kPanelKeyTest) + n +
                                    "showdivonclick()\"";
    // A picture that opens nothing is decoration.
    if (imageURL) {
        h += "<img src=\"" + HTMLAttr(dropDownImageURL_) + "\"" + tab;
        h += editable_ && !ReadOnly() ? click + pictureKeys : std::string(" alt=\"\"");
        h += ">";
    } else if (dropDownImage_->Empty()) {
        // The type is given because a button in a form submits it by default.
        h += "<button type=\"button\" title=\"Open the list\"" + tab;
        if (!Enabled() || ReadOnly()) h += " disabled";
        // The handler, showdivonclick, hides the frame just before it calls the toggling showdiv,
        // so a click ends with the list open whatever the lookup did before.
        h += click +
             " style=\"cursor:default;width:18px;height:22px;vertical-align:middle;text-align:center;padding:0px;"
             "top:-3px;position:relative;\"><div style=\" font-size:9pt;margin:0px;padding:0px;border:0px;"
             "margin-top:-0.2em;margin-right:-0.1em;\"><span style='font-size:7pt;'>&#9660;</span></div></button>";
    } else {
        h += "<img src=\"" + HTMLAttr(PublishPicture(*dropDownImage_)) + "\"" + tab;
        h += editable_ ? click + pictureKeys : std::string(" alt=\"\"");
        h += ">";
    }
    h += imageURL ? "</td></tr></table>" : "<br>";

    // The display style has to be inline, because the script reads style.display to tell whether
    // the list is open. The mouse-down handler marks a press inside the list so that the edit's
    // loss of focus does not close it.
    h += "<div onMouseDown=\"" + n + "resetdoc();\" id=\"" + n + "checklist\" style=\"" +
         HTMLAttr("z-index:1000;display:none; position:absolute; " +
                  GetGradientStyle(popUpColor_, popUpColor_, popUpColorTo_, clNone, popUpDirection_, AContext, true) +
                  "border-color:gray;border-width:1px;border-bottom:2px outset black;border-right:2px outset "
                  "black;border-style:solid;padding:0px;" +
                  fontStyle) +
         "\">";
    std::string box = "overflow:auto;";
    // Internet Explorer gets a fixed height, other browsers an upper limit, so a short list stays
    // short there. With 0 no height is written.
    if (popUpHeight_ > 0)
        box += std::string(IsIEBrowser(AContext) ? "height:" : "max-height:") + std::to_string(popUpHeight_) + "px;";
    if (popUpWidth_ > 0) box += "width:" + std::to_string(popUpWidth_) + "px;";
    h += "<div id=\"" + n + "popup\" style=\"" + box + "\">";
    h += ListTable(false);
    h += "</div></div>";
    // A request for one drawing: the flag is cleared here so that the next one does not open the
    // list again. The call comes after the list's markup because it needs the frame to exist.
    if (isExpanded_) {
        isExpanded_ = false;
        h += "<script>" + n + "showdivonclick();</script>";
    }
    // Also good for one drawing. The script has its own function scope, so its variable does not
    // end up among the page's globals.
    if (setFocus_) {
        setFocus_ = false;
        h += "<script>(function () { var e = document.getElementById(" + JSQuoted(n) +
             "); if (e && !e.disabled) e.focus(); })();</script>";
    }
    // Starts with the server's current state, so a form sent without the edit being touched posts
    // the same index back.
    h += "<input type=\"hidden\" name=\"" + n + "\" id=\"" + n + "_INPUT\" value=\"" + HTMLAttr(HiddenValue()) + "\">";

    auto div = TIWHTMLTag::CreateTag("DIV");
    // The plain name is already the id of the edit, so the outer element needs the suffix.
    div->AddStringParam("id", n + "DIV");
    div->Contents().AddText(h);
    return div;
}

// Updates a control that is already on the page. The common properties go into the returned tag;
// the rows, the selection and the text go into a script added to the response.
std::unique_ptr<TIWXMLTag> TQorMultiColumnComboBox::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", n);
    tag->AddStringParam("type", "TQORMULTICOLUMNCOMBOBOX");
    // The width is left out because the edit is 20 pixels narrower than the control; the script
    // below sets it.
    RenderAsyncCommonProperties(AContext, *tag, acpAll & ~AsyncProp(acpWidth));

    std::string js = "(function () {\n";
    js += "  var e = document.getElementById(" + JSQuoted(n + "popup") + ");\n";
    // Replaces the table inside the scrolling box alone. The frame around it is kept, and with it
    // whether the list is open.
    js += "  if (e) e.innerHTML = " + JSQuoted(ListTable(true)) + ";\n";
    // Guards against a page on which the control's own script has not created the object.
    js += "  if (typeof " + n + "obj != \"undefined\") {\n";
    js += "    " + n + "obj.ItemIndex = " + std::to_string(itemIndex_) + ";\n";
    // Has to change together with the rows and the Item array, as the script takes its bounds and
    // the no-match row's number from it.
    js += "    " + n + "obj.RCount = " + std::to_string(items_.Count()) + ";\n";
    // The element that was lit went away with the old table.
    js += "    " + n + "obj.HighLightedRow = \"\";\n";
    js += "    " + n + "obj.Item = new Array();\n";
    for (int i = 0; i < items_.Count(); ++i)
        js += "    " + n + "obj.Item.push(" + JSQuoted(items_[i]->KeyText()) + ");\n";
    js += "  }\n";
    js += "  e = FindElem(" + JSQuoted(n + "_INPUT") + ");\n";
    js += "  if (e) e.value = " + JSQuoted(HiddenValue()) + ";\n";
    js += "  e = document.getElementById(" + JSQuoted(n) + ");\n";
    js += "  if (e) { e.value = " + JSQuoted(ShownText()) + "; e.style.width = \"" + std::to_string(Width() - 20) +
          "px\"; }\n";
    js += "})();\n";
    TIWApplication* app = AContext.WebApplication() ? AContext.WebApplication() : WebApplication();
    // The markup in the script is full of "<" and "&", which would break the XML response outside
    // a CDATA section.
    if (app) app->CallBackResponse().AddJavaScriptToExecute("<![CDATA[" + CrLines(js) + "]]>");
    return tag;
}

// Takes over the posted "index~text". An empty value, or any value for a disabled control, is
// ignored. The other checks throw before the first change, so a refused value leaves index and
// text as they were.
void TQorMultiColumnComboBox::SetValue(const std::string& AValue) {
    if (AValue.empty() || !Enabled()) return;
    const std::string_view v = AValue;
    const std::size_t tilde = v.find('~');
    // The first tilde ends the index; what follows is the encoded text.
    if (tilde == std::string_view::npos) BadComboState();
    std::int64_t index = 0;
    // The index may run from -1, for text that is no item, to the last row. With 4 rows that is -1
    // to 3, and with no rows only -1 remains.
    if (!ParsePostedInt(v.substr(0, tilde), -1, items_.Count() - 1, index)) BadComboState();
    std::string text;
    if (!DecodePanelValue(v.substr(tilde + 1), text)) BadComboState();
    // The limit counts characters and not bytes, so a letter that takes two bytes in UTF-8 counts
    // once. A MaxLength of 0 means no limit.
    if (MaxLength() > 0 && Utf8Length(text) > static_cast<std::size_t>(MaxLength())) BadComboState();
    SetItemIndex(static_cast<int>(index));
    // For an item the text is taken from the server's own row, not from the posted part: "2~abc"
    // sets the key text of row 2. The posted text counts only with index -1.
    SetText(index >= 0 ? items_[static_cast<int>(index)]->KeyText() : text);
}

// Handles the submit caused by a pick, whose value is the bare row index that the script passes to
// SubmitClick. The base class runs first, for any value; a value that is no row index then ends
// quietly, without OnChange.
void TQorMultiColumnComboBox::Submit(const std::string& AValue) {
    if (!Enabled() || !Visible()) return;
    TIWCustomEdit::Submit(AValue);
    std::int64_t index = 0;
    if (!ParsePostedInt(AValue, 0, items_.Count() - 1, index)) return;
    // The index comes from the submitted value and not from itemIndex_, which SetValue sets from
    // the hidden field.
    if (OnChange) OnChange(*this, static_cast<int>(index));
}

// Reports the index and text the control holds at the time of the call. The parameters are passed
// on to the handler unread, so the new values must have been stored beforehand, as SetValue does.
void TQorMultiColumnComboBox::DoAsyncChange(TStringList& EventParams) {
    if (!Visible() || !OnAsyncChange) return;
    OnAsyncChange(*this, EventParams, itemIndex_, Text());
}

}  // namespace qor
