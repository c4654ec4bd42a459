// The grid's own script block: its client object N + "Obj", the per-grid
// functions and the post validation of an edited row.
//
// Names the markup of this grid calls or reads, all defined by the grid's
// client script ("/js/QVOGRID.js") unless noted:
//   table and cells: gridClick, tablekey, SyncScroll, editclick, gridkeydown,
//     cellclick, cellrowclick, RowCheck, RowMove, clientclick, RowHover,
//     gridDrawShape, LnkClick, RowClick, RadioClick, BtnClick, ImgClick,
//     ExpClick, CToggle, Toggle, ToggleAll, GACancel, GAEdit
//   headers: GAColClick, FilterChange, CheckAll, colsizedwn
//   pager: GASGoto, SelectPage, RowCountChange, find
//   editors: WGUpdEdit, UpdDirEdit, CancelDirEdit, UpdCheck, UpdCombo,
//     KeyPress, KeyDown, DirKeyDown, WGKeyUp, StartEdit, PopOk, PopCancel,
//     PopClick
//   from this block: NextEdit, PrevEdit, DynaEdit, DynaCheck, FormatNum,
//     SetElText, ColumnSum/Min/Max/Avg and their "E" forms, DoScrollIntoView,
//     getScrollBarWidth; globals isIE, ie, sbw, WGtempval
//   framework page script: FindElem, IWTop, SubmitClick, processAjaxEvent
//   per grid (defined here, prefix FIDS): DynInit, PartialDynInit,
//     ScrollInit, FocusInit, DynaEditDone, DynaEditUpdate,
//     DynaEditPartialUpdate, PostValidate; N + "sbwidth"
//   editors' own (prefix the editor id): UpdateVal, HandleMin, StartSpinUp,
//     StartSpinDown, StopSpin, ClickProc, KeyPress, Focus; the date picker's
//     functions behind its component name (see the QVOIWGRID template)
// Submitted commands: Next, Prev, First, Last, CancelRow<r>,
// EditRow<r><FIDS>, PostRow<sel>. Callbacks: N + "." + DoAsync...

#include "grid/Render.h"
#include "grid/ScriptWriter.h"
#include "platform/web/IWApplication.h"

namespace qor {

using namespace gridrender;

namespace {

// The position is the numeric value of TQorColumnType, so 0 gives "Normal" and 1 gives "CheckBox".
// A new enum value needs its name at the same position here, or the types after it reach the
// client under a neighbour's name.
const char* const kColumnTypeNames[] = {
    "Normal",    "CheckBox",   "Button",        "RowIndicator",      "RowNumber",    "Scroll",
    "Popup",     "Link",       "LinkField",     "LinkRowNumber",     "DataCheckBox", "Image",
    "DataImage", "URL",        "Email",         "DataButton",        "RadioButton",  "DynEdit",
    "DynText",   "DynMemo",    "DynCombo",      "DynCheckBox",       "Node",         "Password",
    "Progress",  "PopupImage", "ImageCheckBox", "DataImageCheckBox", "NoWrap"};

// Indexed like kColumnTypeNames, by the numeric value of TQorColumnEditor; the texts end up in the
// client's coledit array.
const char* const kEditorNames[] = {"None",  "Edit",  "Password", "Combo", "Memo",       "CheckBox", "Numeric",
                                    "Float", "Lower", "Upper",    "Hex",   "DatePicker", "Spin",     "Popup"};

const char* Bool(bool v) { return v ? "true" : "false"; }

// Column types whose cells DynaEditUpdate reads back into the script variables C0, C1 and so on.
// For the other types the variable stays 0, so a formula that names such a column calculates with
// 0.
bool IsRecomputed(TQorColumnType t) { return IsDynColumnType(t) || t == ctNormal || t == ctNoWrap; }

}  // namespace

// A negative value turns into a very large size_t, so the one comparison covers both ends of the
// table. A value outside it gives an empty name.
std::string TQorCustomWebGrid::ColumnTypeName(TQorColumnType Value) {
    const auto i = static_cast<size_t>(Value);
    return i < std::size(kColumnTypeNames) ? kColumnTypeNames[i] : "";
}

std::string TQorCustomWebGrid::EditorTypeName(TQorColumnEditor Value) {
    const auto i = static_cast<size_t>(Value);
    return i < std::size(kEditorNames) ? kEditorNames[i] : "";
}

// Writes a constructor function, then overwrites its name with the one instance made from it. The
// hooks are prototype assignments inside the constructor, which works because the name still means
// the function while "new" runs. CheckRow is an output: the 1-based page row of a selected row, or
// "-1" when there is none or the mouse mode is not one of the two row check modes.
std::string TQorCustomWebGrid::RenderColumnArrays(int RowsOnPage, std::string& CheckRow) {
    const std::string& N = HTMLName();
    // The count becomes an array size in the script, and "new Array" throws for a negative size,
    // which would leave the page without its client object.
    RowsOnPage = std::max(0, RowsOnPage);
    CheckRow = "-1";
    // The loop does not stop at the first hit, so the last selected row wins: with page rows 2 and
    // 4 selected, CheckRow becomes "4". ClientRow takes a 0-based page row, hence r - 1.
    if (FMouseSelect == msRowCheck || FMouseSelect == msSingleRowCheck)
        for (int r = 1; r <= RowsOnPage; ++r)
            if (GetRowSelect(ClientRow(r - 1))) CheckRow = Str(r);

    std::string s = "function " + N + "Obj(){\r";
    TGridScriptWriter w(s);
    // The writer appends to s, so the order of these calls is the order of the script. The
    // properties come first because they create the arrays whose elements WriteClientArrays
    // assigns, and all three calls must stay ahead of the closing brace, since their statements
    // use "this" or the constructor's name.
    WriteClientProperties(w, RowsOnPage, CheckRow);
    WriteClientHooks(w, RowsOnPage);
    WriteClientArrays(w, RowsOnPage);
    w.Raw("}\r" + N + "Obj = new " + N + "Obj();\r");
    // Added after the closing brace, so this is a page-level function and not part of the object.
    s += RenderScrollBarWidth();
    return s;
}

// Turns a 0-based page row into a grid row by adding the row offset: with an offset of 20, page
// row 3 is grid row 23. The sum is made in 64 bits and capped at INT32_MAX, so a large offset
// cannot wrap to a negative row.
int TQorCustomWebGrid::ClientRow(int64_t PageRow) const {
    return static_cast<int>(std::min<int64_t>(PageRow + FRowOffset, INT32_MAX));
}

// Writes the single values and creates the empty arrays. CheckRow must already be valid script
// text, because it goes in without quotes. A true last argument of SetText only leaves out the
// semicolon; the line end closes the statement instead.
void TQorCustomWebGrid::WriteClientProperties(TGridScriptWriter& w, int RowsOnPage, const std::string& CheckRow) {
    const int n = FColumns->Count();
    const TQorAdvWebGridBands& bands = *FBands;
    w.SetText("id", HTMLName()).SetText("fids", FIDS).SetFlag("hasdynedits", HasDynColumns());
    // Without active bands both pcol and scol carry the grid's own colour, so client code that
    // alternates between them needs no special case.
    w.SetText("pcol", ColorToHTML(bands.Active() ? bands.PrimaryColor() : FColor), true);
    w.SetText("stcol", Font().Color() == clNone ? std::string("#000000") : ColorToHTML(Font().Color()), true);
    w.SetText("scol", ColorToHTML(bands.Active() ? bands.SecondaryColor() : FColor), true);
    w.SetBare("bands", Bool(bands.Active()));
    w.SetText("activerowcolor", ColorToHTML(FActiveRowColor), true);
    w.SetText("activerowfontcolor", ColorToHTML(FActiveRowFontColor), true);
    w.SetText("myEl", "", true);
    // One slot per column. The slots are undefined in the script until WriteClientArrays assigns
    // them, so a name added here needs a matching loop there.
    for (const char* name :
         {"colchecktrue", "colcheckfalse", "coltype", "coledit", "columncolors", "colwidth", "coltextcolors",
          "combopromptindex", "combopromptindexlist", "combopromptsave", "combopromptvalue"})
        w.NewArray(name, n);
    // One slot per row on the page, not per row of the grid; the index is the 0-based page row.
    w.NewArray("cellstate", RowsOnPage).NewArray("detailstate", RowsOnPage);
    w.Set("szw", "0").Set("event", "null").Set("mvc", "0").Set("newval", "0").Set("origval", "0");
    w.Set("origwidth", "-1").SetBare("origfullwidth", "-1");
    w.SetNumber("rcount", int64_t{FRowCount});
    w.Set("selcol", "-1").Set("selrow", "-1").SetText("seledit", "", true).SetBare("editcol", "-1");
    w.SetBare("editrow", "-1").SetBare("checkrow", CheckRow);
    w.SetText("origval", "", true).Set("focusel", "null");
    w.SetNumber("ccount", int64_t{n})
        .SetNumber("scrollpos", int64_t{FScrollPos})
        .SetNumber("scrollleft", int64_t{FScrollLeft});
    w.SetFlag("scrollintoview", FScroll->ScrollIntoView());
    w.SetNumber("pageoffset", int64_t{FPageOffset}).SetNumber("rowoffset", int64_t{FRowOffset});
    w.SetNumber("rowsonpage", int64_t{RowsOnPage});
    // Sent as a character code, 46 for a point and 44 for a comma. The cast to unsigned char keeps
    // a character above 127 from becoming a negative number.
    w.SetNumber("decimalpoint", int64_t{static_cast<unsigned char>(FDecimalPoint)});
    w.SetFlag("showselect", FShowSelect).SetNumber("curpage", int64_t{FPage});
    w.SetText("selectcolor", ColorToHTML(FSelectColor)).SetText("selectfontcolor", ColorToHTML(FSelectFontColor));
    w.SetText("hovercolor", ColorToHTML(FHoverColor)).SetText("hoverfontcolor", ColorToHTML(FHoverFontColor));
    w.SetText("fontcolor", ColorToHTML(Font().Color()));
    // For the server events a flag tells the client whether a handler is assigned. The flag
    // onasynceditdone is also true when only OnAsyncValidate is assigned, so validation alone is
    // enough to switch it on.
    const std::pair<const char*, bool> flags[] = {
        {"oncheckclick", static_cast<bool>(OnCheckClick)},
        {"onimageclick", static_cast<bool>(OnImageClick)},
        {"onbuttonclick", static_cast<bool>(OnButtonClick)},
        {"onlinkclick", static_cast<bool>(OnLinkClick)},
        {"oncombochange", static_cast<bool>(OnComboChange)},
        {"oncomboprompt", static_cast<bool>(OnComboPromptSetValue)},
        {"onnodeclose", static_cast<bool>(OnNodeClose)},
        {"onnodeopen", static_cast<bool>(OnNodeOpen)},
        {"onvalueclick", static_cast<bool>(OnValueClick)},
        {"oncellclick", static_cast<bool>(OnCellClick)},
        {"onasynccellclick", static_cast<bool>(OnAsyncCellClick)},
        {"onasyncbuttonclick", static_cast<bool>(OnAsyncButtonClick)},
        {"onasynccheckclick", static_cast<bool>(OnAsyncCheckClick)},
        {"onasyncrowselect", static_cast<bool>(OnAsyncRowSelect)},
        {"onasyncactiverowmove", FAsyncActiveRowMove},
        {"onasyncimageclick", static_cast<bool>(OnAsyncImageClick)},
        {"onasynclinkclick", static_cast<bool>(OnAsyncLinkClick)},
        {"onasynccombochange", static_cast<bool>(OnAsyncComboChange)},
        {"onasynccomboprompt", static_cast<bool>(OnAsyncComboPromptSetValue)},
        {"onasyncedit", static_cast<bool>(OnAsyncEdit)},
        {"onasynceditdone", static_cast<bool>(OnAsyncEditDone) || static_cast<bool>(OnAsyncValidate)},
        {"onasynceditstart", static_cast<bool>(OnAsyncEditStart)},
        {"showrowheader", FRowHeader->Show()},
        {"showcolheader", FShowColumnHeader},
        {"showfooter", FShowFooter},
        {"autoedit", FAutoEdit},
        {"advanceonreturn", FAdvanceOnReturn},
        {"scrollpersistent", FScroll->Persistent()},
        {"editselectall", FEditSelectAll},
    };
    for (const auto& [name, value] : flags) w.SetFlag(name, value);
    // What the check on leaving a cell needs (IWWebGridValueCheck's rules)
    // and whether Enter posts the edited row.
    w.NewArray("colcheck", n).NewArray("coltitle", n);
    w.SetFlag("datemonthfirst", FDateFormat == gdUS).SetText("datesep", std::string(1, FDateSeparator));
    // Every grid posts its edited row on Enter, the cell-storing one too.
    w.SetFlag("enterposts", true);
}

// Writes the column resize handler, whose text is built here, and the hooks whose bodies come from
// FClientEvents. The page author's bodies go in unescaped, because they are script and not text.
void TQorCustomWebGrid::WriteClientHooks(TGridScriptWriter& w, int RowsOnPage) {
    const std::string& N = HTMLName();
    const TIWGridClientEvents& ev = *FClientEvents;
    // The new width is the starting width plus the distance the mouse has moved. With szw 300,
    // origval 100 and the mouse at 340, nval is 40 and newval 140. With the mouse at 180 the sum
    // would be -20, so newval falls back to 100. Clearing the selection keeps the drag from
    // marking page text.
    std::string resize = " obj = " + N +
                         "Obj\r if (ie)\r  nval = obj.event.x - obj.szw\r else\r"
                         "  nval = e.pageX - obj.szw\r  newval = obj.origval + parseInt(nval);\r"
                         "  if (newval <= 0)\r    newval = obj.origval;\rif (ie)\r  document.selection.empty();\r"
                         "if (navigator.appName == \"Netscape\")\r  window.getSelection().removeAllRanges();\r";
    // Only a grid whose FRowCount is 0 but which still shows rows gets this statement. It runs
    // during the drag and replaces the 0 that WriteClientProperties wrote as rcount.
    if (FRowCount == 0 && RowsOnPage > 0) resize += " obj.rcount = 1;\r";
    // The search leaves the script variable i at the matching style sheet. The next part uses that
    // i, so nothing may change it in between.
    resize +=
        "    if (!document.styleSheets) return;\r   var i;\r   var found = false;\r"
        "   for (i = 0; i < document.styleSheets.length ; i++)\r   {\r"
        "       if (document.styleSheets[i].id == \"" +
        N +
        "nowrapcol\"){\r         found = true;\r"
        "         break;}\r   }\r";
    // The style rules are addressed by position: rule 0 belongs to column 1, so the sheet must
    // hold its rules in column order. The rule is 5 narrower than the column, and 1 at the least:
    // a newval of 140 gives 135, a newval of 4 gives 1.
    resize +=
        "   if (found){\r    var mycss = new Array();\r    if (document.styleSheets[i].cssRules)  // Mozilla\r"
        "       mycss = document.styleSheets[i].cssRules;\r    else\r"
        "       mycss = document.styleSheets[i].rules;  // IE\r    if (newval > 5)\r"
        "      mycss[obj.mvc - 1].style.width = newval - 5;\r    else\r"
        "      mycss[obj.mvc - 1].style.width = 1;\r   }\r";
    // The column number in mvc is 1-based and forms the ids of the first row's cell and of the
    // header cell. The outer table widths are worked out from origwidth and origfullwidth, not
    // from the current widths, so repeated mouse moves do not add up.
    resize +=
        "    s = obj.fids + \"c\" + obj.mvc + \"r\" + 1;\r    document.getElementById(s).width = newval;\r"
        "    sh = obj.fids + \"CH\" + obj.mvc;\r    document.getElementById(sh).style.width = newval;\r"
        "    document.getElementById(sh).firstChild.style.width = newval;\r"
        "    var mg = document.getElementById(obj.fids + \"mg\");\r"
        "      mg.width = obj.origwidth + parseInt(nval);\r      mg.firstChild.width = mg.width;\r"
        "      mg.firstChild.firstChild.width = obj.origfullwidth + parseInt(nval);\r"
        "    var div3 = document.getElementById(obj.id + \"div3\");\r    if (div3)\r"
        "      div3.firstChild.width = mg.width;\r";
    // Each signature ends with its opening brace, and Hook writes the closing one. The parameter
    // names are what the author's script can refer to, so renaming or reordering them breaks
    // existing pages.
    const std::pair<const char*, std::string> hooks[] = {
        {"colsizemove = function(e) {", resize},
        {"clientgridkeydown = function(obj,c,r,event) {", ev.GridKeyDown().Text()},
        {"clientcheckclick = function(obj,c,r) {", ev.CheckClick().Text()},
        {"clientimageclick = function(obj,c,r,s) {", ev.ImageClick().Text()},
        {"clientbuttonclick = function(obj,c,r,s) {", ev.ButtonClick().Text()},
        {"clienteditchange = function(obj,ctrl,c,r) {", ev.EditChange().Text()},
        {"clientdyneditchange = function(obj,ctrl,c,r) {", ev.DynEditChange().Text()},
        {"clienteditdone = function(obj,ctrl,c,r) {", ev.EditDone().Text()},
        {"clientcombochange = function(obj,ctrl,c,r) {", ev.ComboChange().Text()},
        {"clientnodeclick = function(obj,r) {", ev.NodeClick().Text()},
        {"clienthoverrow = function(obj,r) {", ev.HoverRow().Text()},
        {"clientcellclick = function(obj,c,r) {", ev.CellClick().Text()},
        {"clientpopupeditok = function(obj,ctrl, cellid, c, r) {", ev.PopupEditOk().Text()},
        {"clientpopupeditcancel = function(obj,ctrl,c,r) {", ev.PopupEditCancel().Text()},
    };
    // The bodies are the page author's script.
    for (const auto& [signature, body] : hooks) w.Hook(N + "Obj", signature, body);
}

// Fills the arrays made by WriteClientProperties and adds the mode properties. The page count is a
// division rounded up: 21 rows at 10 per page give 20 / 10 + 1 = 3 pages, while 20 rows give 19 /
// 10 + 1 = 2. A FRowCount below 1 means a single page, which also avoids a division by zero.
void TQorCustomWebGrid::WriteClientArrays(TGridScriptWriter& w, int RowsOnPage) {
    const int n = FColumns->Count();
    // Pages.
    w.SetNumber("maxpages", FRowCount < 1 ? int64_t{1} : (int64_t{FNumRows} - 1) / FRowCount + 1);
    // Per column and per row.
    for (int c = 0; c < n; ++c) {
        // A column without its own colour takes the grid's. The text colour has one more step,
        // black, for when the grid's font has no colour either.
        const TQorWebGridColumn& col = *FColumns->Items(c);
        const TColor back = col.Color() != clNone ? col.Color() : FColor;
        const TColor fore = col.Font().Color() != clNone ? col.Font().Color() : Font().Color();
        w.ElementText("columncolors", c, ColorToHTML(back));
        w.ElementText("coltextcolors", c, fore == clNone ? std::string("#000000") : ColorToHTML(fore));
    }
    // The array index is the page row, while the state is asked for the grid row that ClientRow
    // gives. The states are the strings "1" and "0", so a script test must compare them; both
    // strings count as true by themselves.
    for (int r = 0; r < RowsOnPage; ++r) {
        w.ElementText("cellstate", r, GetRowSelect(ClientRow(r)) ? "1" : "0");
        w.ElementText("detailstate", r, GetDetailState(ClientRow(r)) ? "1" : "0");
    }
    for (int c = 0; c < n; ++c) w.ElementText("coltype", c, ColumnTypeName(FColumns->Items(c)->ColumnType()));
    for (int c = 0; c < n; ++c) w.ElementText("coledit", c, EditorTypeName(FColumns->Items(c)->Editor()));
    for (int c = 0; c < n; ++c) {
        w.ElementText("colchecktrue", c, FColumns->Items(c)->CheckTrue());
        w.ElementText("colcheckfalse", c, FColumns->Items(c)->CheckFalse());
    }
    for (int c = 0; c < n; ++c) w.ElementText("colwidth", c, Str(FColumns->Items(c)->Width()));
    // Written without quotes, so the client gets a number, unlike colwidth, whose elements are
    // strings.
    for (int c = 0; c < n; ++c) w.Element("combopromptindex", c, Str(FColumns->Items(c)->ComboEditorPromptIndex()));
    for (int c = 0; c < n; ++c)
        w.ElementText("combopromptindexlist", c, FColumns->Items(c)->ComboIndexList().StrValue());
    for (int c = 0; c < n; ++c) w.ElementText("combopromptvalue", c, FColumns->Items(c)->ComboEditorPromptValue());
    // Unquoted -1 and 0, which the script treats as true and false.
    for (int c = 0; c < n; ++c)
        w.Element("combopromptsave", c, FColumns->Items(c)->ComboEditorPromptSave() ? "-1" : "0");
    for (int c = 0; c < n; ++c) {
        // The client holds one check per column, so the rules asked for row 0 stand for the whole
        // column.
        w.ElementText("colcheck", c, cellvalue::ClientName(CellValueRules(c, 0)));
        w.ElementText("coltitle", c, ColumnName(c));
    }
    // Modes.
    if (FMouseSelect == msEdit) w.SetText("mouseselect", "msEdit");
    // The property is written for these three modes; in any other mode it stays undefined on the
    // client, and the same goes for mouseselect outside msEdit.
    switch (FDetailRowShow) {
        case dsOneOpen:
            w.SetText("detailrowshow", "dsOneOpen");
            break;
        case dsServerOneOpen:
            w.SetText("detailrowshow", "dsServerOneOpen");
            break;
        case dsServerOpen:
            w.SetText("detailrowshow", "dsServerOpen");
            break;
        default:
            break;
    }
    switch (FScroll->Style()) {
        case scNever:
            w.SetText("scrollstyle", "scNever", true);
            break;
        case scAlways:
            w.SetText("scrollstyle", "scAlways", true);
            break;
        case scAuto:
            w.SetText("scrollstyle", "scAuto", true);
            break;
    }
    // In any state other than edit or insert the object has no dstate property.
    if (dState == gsEdit) w.SetText("dstate", "gsEdit", true);
    if (dState == gsInsert) w.SetText("dstate", "gsInsert", true);
}

// Builds the function that takes the scroll bar's width off the header, the footer and the row
// header. The width is measured once, while sbw is still -1. Without scroll bars, or with a
// percentage column, the sizes stay as they are and the function does no more than measure.
std::string TQorCustomWebGrid::RenderScrollBarWidth() {
    const std::string& N = HTMLName();
    const bool groups = FScroll->Style() != scNever && !HasPercentColumn();
    std::string s = "function " + N +
                    "sbwidth(){ \r  if (sbw == -1)\r\t  sbw = getScrollBarWidth();\r\r\r"
                    "  var div3 = document.getElementById(\"" +
                    N + "div3\");\r  if (!div3) return;\r\r";
    if (groups && FShowColumnHeader)
        s += "\tvar divw = parseInt(div3.style.width) - sbw;\r\tdiv3.style.width = divw;\r";
    s += "\r";
    // Uses the divw that the previous piece declared, so both pieces must keep the same condition.
    if (groups && FShowColumnHeader) s += "\tdocument.getElementById(\"" + N + "div0\").width = divw + \"px\";\r";
    s += "\r";
    // Cutting the last two characters removes the "px", and the subtraction turns the rest into a
    // number: "600px" with a 17 wide scroll bar becomes "583px". The size must therefore be set in
    // pixels.
    if (groups && FShowFooter)
        s += "\tvar divw = document.getElementById(\"" + N + "div4\").style.width.substr(0,document.getElementById(\"" +
             N + "div4\").style.width.length-2) - sbw;\r\tdocument.getElementById(\"" + N +
             "div4\").style.width = divw + \"px\";\r";
    s += "\r";
    if (groups && FRowHeader->Show())
        s += "\tvar divw = document.getElementById(\"" + N +
             "div2\").style.height.substr(0,document.getElementById(\"" + N +
             "div2\").style.height.length-2) - sbw;\r\tdocument.getElementById(\"" + N +
             "div2\").style.height = divw + \"px\";\r";
    s += "}\r";
    return s;
}

// Writes the per-grid functions. Two of them recalculate a row: DynaEditUpdate works in its own
// document, DynaEditPartialUpdate reaches cells and helpers through IWTop(). Both first load the
// cell values into C0, C1 and so on, then run the formulas, then the footer totals. HasDyn leaves
// out DynInit, DynaEditDone and DynaEditUpdate; the rest is written for any grid.
std::string TQorCustomWebGrid::RenderGridScripts(bool HasDyn, int RowsOnPage) {
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const int n = FColumns->Count();
    // Escaped once here, because it is placed inside quoted script strings below.
    const std::string dp = JSString(std::string(1, FDecimalPoint));
    RowsOnPage = std::max(0, RowsOnPage);
    std::string s;
    // 1 - 4.
    if (HasDyn)
        s += "function " + P + "DynInit() {for(di=0;di<" + Str(RowsOnPage) + ";di++) {\r" + P +
             "DynaEditUpdate(null,0,di,-1); }\r}\r";
    // The null control and the -1 mean a recalculation without a user action, so no edit is
    // reported. The plus before IWTop() is a unary operator on the call's result; the call runs as
    // usual.
    s += "function " + P + "PartialDynInit() {for(di=0;di<" + Str(RowsOnPage) + ";di++) {\r + IWTop()." + P +
         "DynaEditPartialUpdate(null,0,di,-1); }\r}\r";
    // The saved position is restored before DoScrollIntoView runs, so that call has the last word
    // on where the grid stands.
    s += "function " + P + "ScrollInit() {";
    if (FScroll->Persistent() && FScroll->Style() != scNever)
        s += "document.getElementById(\"" + N + "div1\").scrollTop = " + Str(FScrollPos) +
             ";\rdocument.getElementById(\"" + N + "div1\").scrollLeft = " + Str(FScrollLeft) + ";\r";
    s += "DoScrollIntoView(" + N + "Obj);\r}\r";
    // The row's first editor: where the focus goes when the control that put
    // the row in edit (its Edit button, a navigator's) can no longer take it.
    s += "function " + P + "FocusInit(ctrl) {\rIWFocusHint(ctrl);\r}\r";

    // Writes the totals for both update functions. The argument top is the prefix for calls into
    // the page, and dpArg ends with an opening quote that the text after dp closes. The script
    // condition lets an initial pass over all rows calculate the totals once, at the last row:
    // with 10 rows that is r == 9. A user's edit passes a control and so updates them at once.
    auto footerTotals = [&](const std::string& top, const std::string& dpArg) {
        std::string t;
        if (!FShowFooter) return t;
        t += " if ((ctrl != null) | (r == " + Str(int64_t{RowsOnPage} - 1) + ")) {\r";
        for (int c = 0; c < n; ++c) {
            const TQorWebGridColumn& col = *FColumns->Items(c);
            const char* fn = nullptr;
            switch (col.FooterType()) {
                case ftDynSum:
                    fn = "ColumnSum";
                    break;
                case ftDynMin:
                    fn = "ColumnMin";
                    break;
                case ftDynMax:
                    fn = "ColumnMax";
                    break;
                case ftDynAvg:
                    fn = "ColumnAvg";
                    break;
                default:
                    break;
            }
            // Footer types without a client calculation get no script.
            if (!fn) continue;
            const TQorColumnType t2 = col.ColumnType();
            // Columns the user can type into or tick call the "E" form of the function, ColumnSumE
            // for instance; calculated and plain columns call the form without it.
            const bool e = t2 == ctDynEdit || t2 == ctDynMemo || t2 == ctDynCombo || t2 == ctDynCheckBox;
            t += "tempres = " + top + fn + (e ? "E" : "") + "(" + N + "Obj," + Str(c) + ");\r";
            // The footer text is put in front of the formatted number, so "Total: " and 12.5 share
            // one cell. The text is escaped because it sits in a quoted string.
            t += top + "SetElText(" + N + "Obj,\"" + P + "F" + Str(c) + "\",\"" + JSString(col.FooterText()) + "\" + " +
                 top + "FormatNum(" + N + "Obj, tempres," + Str(col.DynPrecision()) + dpArg + dp + "\"));\r";
        }
        t += "}\r";
        return t;
    };

    // DynaEditDone runs the author's script before the recalculation, so changes it makes to the
    // row's cells are picked up. DynaEditUpdate starts by undoing a misplaced minus outside IE: in
    // "12-3" the last minus is not at the front, so the control gets WGtempval back.
    if (HasDyn) {
        // 5. DynaEditDone.
        s += "function " + P + "DynaEditDone(ctrl,c,r,event) {\r" + FClientEvents->DynEditDone().Text() + "\r" + P +
             "DynaEditUpdate(ctrl,c,r,-1);\r}\r";
        // 6. DynaEditUpdate.
        s += "function " + P +
             "DynaEditUpdate(ctrl,c,r,sel,event) {\r  if ( (! isIE) && (ctrl) )\r  {\r"
             "    if (ctrl.value.lastIndexOf(\"-\") > 0)\r    {\r      ctrl.value = WGtempval;\r    }\r  }\r";
        // The value of sel tells what caused the call: 1 a combo change, 2 a check box click. The
        // author's script for either runs before the cells are read, so its changes count in the
        // same pass.
        s += "if (sel == 1) {\r" + FClientEvents->DynComboChange().Text() + "\r }\r";
        s += "if (sel == 2) {\r" + FClientEvents->DynCheckClick().Text() + "\r }\r";
        // Key 40 is the down arrow and 38 the up arrow. They move between editors, and the
        // recalculation still follows.
        s += " if (event){\r key = (isIE) ? event.keyCode : event.which;\rif (key == 40) NextEdit(" + N +
             "Obj,c,r);\rif (key == 38) PrevEdit(" + N + "Obj,c,r);\r}\r";
        // All columns are read before the first formula is written out, so a formula can use
        // columns to its right as well. C holds a column's number and CS the text it was made
        // from.
        for (int c = 0; c < n; ++c) {
            const std::string sc = Str(c);
            s += "  C" + sc + " = 0;\r";
            if (!IsRecomputed(FColumns->Items(c)->ColumnType())) continue;
            // A check box is recognised by the type of the element found, since the same code
            // serves cells that are plain text and have no type.
            s += "var el = document.getElementById(\"" + P + "D\"+r+\"C" + sc +
                 "\");\r  var isCheckBox = false;\r"
                 "if (el) {\r  if (el.type) {\r    if (el.type.toLowerCase() == \"checkbox\") \r"
                 "      isCheckBox = true;\r  }\r";
            s += "  if (isCheckBox){\r    if (el.checked == true)\r      C" + sc + " = 1;\r    else C" + sc +
                 " = 0;\r    CS" + sc + " = 0;\r  }\r";
            // An input's value is tried first, then the cell's content. The decimal point of the
            // grid becomes a "." because script numbers need it: "3,5" turns into "3.5" and then
            // 3.5.
            s += "  else if (el.value)\r    CS" + sc + " = el.value.replace(\"" + dp +
                 "\", \".\");\r"
                 "  else if (el.innerHTML)\r    CS" +
                 sc + " = el.innerHTML.replace(\"" + dp +
                 "\", \".\");\r"
                 "  else {\r    CS" +
                 sc + " = 0;\r    C" + sc + " = 0;\r  }\r";
            // A lone minus, an empty text and a blank cell count as 0; otherwise multiplying by 1
            // turns the text into a number.
            s += "  if (! isCheckBox){\r    if ((CS" + sc + " == \"-\") || (CS" + sc + " == \"\") || (CS" + sc +
                 " == \"&nbsp;\")) C" + sc + " = 0; else C" + sc + " = 1*CS" + sc + "; \r  }\r";
            // A value the cell refuses counts for nothing in the row's formulas.
            s += "  if ((el.value !== undefined) && GACheckValue(" + N + "Obj," + sc + ",el.value)) C" + sc +
                 " = 0;\r}\r";
        }
        // A result goes to the cell but not back into its C variable. A formula that names another
        // calculated column therefore gets the value that column showed before this pass.
        for (int c = 0; c < n; ++c) {
            const TQorWebGridColumn& col = *FColumns->Items(c);
            if (col.ColumnType() != ctDynText || col.Formula().empty()) continue;
            // The formula is the page author's script.
            s += "var tempres = " + col.Formula() + ";\rvar fmtres = FormatNum(" + N + "Obj, tempres," +
                 Str(col.DynPrecision()) + ",\"" + dp + "\");\rSetElText(" + N + "Obj, \"" + P + "D\"+r+\"C" + Str(c) +
                 "\",fmtres);\r";
        }
        // Comes after the formulas, when the calculated cells of row r already hold their new
        // text.
        s += footerTotals("", ",\"");
        // Initial passes give a null control and end here without reporting an edit.
        s += "if (ctrl != null) {\r  if (sel == 2) DynaCheck(" + N + "Obj,ctrl,r,c);\r  else DynaEdit(" + N +
             "Obj,ctrl,r,c); }\r}\r";
    }
    // 7. DynaEditPartialUpdate.
    s += "function " + P + "DynaEditPartialUpdate(ctrl,c,r,sel) {\r";
    // The column type decides where the value is read: the content of a text cell, the value of an
    // input or combo, the tick of a check box as 1 or 0. Other types get no C variable in this
    // function.
    for (int c = 0; c < n; ++c) {
        const TQorColumnType t = FColumns->Items(c)->ColumnType();
        const std::string sc = Str(c);
        const std::string el = "IWTop().document.getElementById(\"" + P + "D\"+r+\"C" + sc + "\")";
        if (t == ctNormal || t == ctDynText || t == ctDynMemo || t == ctNoWrap)
            s += "C" + sc + " = 1*" + el + ".innerHTML;\r";
        else if (t == ctDynEdit || t == ctDynCombo)
            s += "C" + sc + " = 1*" + el + ".value;\r";
        else if (t == ctDynCheckBox)
            s += "if (" + el + ".checked == true)\rC" + sc + " = 1;\relse C" + sc + " = 0;\r";
    }
    // The same formulas as in DynaEditUpdate, with the helpers called through IWTop(). A change to
    // how a formula is written must be made in both places.
    for (int c = 0; c < n; ++c) {
        const TQorWebGridColumn& col = *FColumns->Items(c);
        if (col.ColumnType() != ctDynText || col.Formula().empty()) continue;
        s += "var tempres = " + col.Formula() + ";\rvar fmtres = IWTop().FormatNum(" + N + "Obj, tempres," +
             Str(col.DynPrecision()) + ",\"" + dp + "\");\rIWTop().SetElText(" + N + "Obj, \"" + P + "D\"+r+\"C" +
             Str(c) + "\",fmtres);\r";
    }
    s += footerTotals("IWTop().", ", \"");
    s += "if (ctrl != null) {\r  if (sel == 2) IWTop().DynaCheck(" + N + "Obj,ctrl,r,c);\r  else IWTop().DynaEdit(" +
         N + "Obj,ctrl,r,c); }\r}\r";
    return s;
}

// Writes the function that checks and posts the edited row. It reads the hidden state, splits it
// at "|" and tests the required columns in order. The first empty one shows its message and
// returns 0, so neither later checks nor the post run.
std::string TQorCustomWebGrid::RenderPostValidate(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    // The open editors' values are in the state before it is checked.
    std::string s = "\rfunction " + FIDS + "PostValidate(sel) {\rIWCommitEditors();\rsubmval = FindElem('" + N +
                    "').value;\rs_ar= submval.split(\"|\");\r";
    for (int i = 0; i < FColumns->Count(); ++i) {
        const std::string& msg = FColumns->Items(i)->RequiredMsg();
        if (msg.empty()) continue;
        // The edited values start at field 4 of the hidden state.
        const std::string f = Str(int64_t{i} + 4);
        // Column 0 is field 4 and column 2 is field 6. A blank cell's "&nbsp;" counts as empty
        // too.
        s += "if ((s_ar[" + f + "] == \"\") | (s_ar[" + f + "] == \"&nbsp;\")) {\ralert(\"" + JSString(msg) +
             "\");\rreturn(0);}\r";
    }
    // The asynchronous form posts through a callback, which must be registered under the same name
    // the script uses. The other form submits a command that carries the row: a sel of 3 gives
    // "PostRow3".
    if (FAsyncEdit) {
        s += "processAjaxEvent('onPost', " + IWCLName() + ",'" + N + ".DoAsyncPost',true, null, true);";
        RegisterGridCallBack(AContext, "DoAsyncPost");
    } else {
        s += "return SubmitClick('" + N + "','PostRow'+sel);\r";
    }
    s += "}\r";
    return s;
}

}  // namespace qor
