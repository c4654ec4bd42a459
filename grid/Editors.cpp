// Cell editors: the hidden direct-edit editors, the in-cell editors of the
// edited row, and the inputs of the dynamic column types.

#include "grid/Render.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

using namespace gridrender;

namespace {

// The border of an edited row's text editors: never the cell's colour, or
// the editor would not stand out from its cell.
constexpr std::string_view kRowEditorBorder = "#808080";

// Border and padding count inside the 100 percent width, so an editor with a border does not grow
// wider than its cell.
constexpr std::string_view kBoxSize =
    "width:100%;\t-moz-box-sizing: border-box;-webkit-box-sizing: border-box;\tbox-sizing: border-box;";

// An editor's value: CR as the two characters \n, LF dropped, a double quote
// as a character reference (the cell text's entities keep their meaning).
std::string EscValue(std::string_view text) {
    // CR LF becomes one pair of characters, backslash and n, because the CR writes it and the LF
    // adds nothing. A lone LF therefore vanishes without a trace.
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '\r':
                out += "\\n";
                break;
            case '\n':
                break;
            case '"':
                out += "&#034;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// Text inside a TEXTAREA: entities are still read there, so only the tag
// opener is escaped, which keeps the text from closing the element. The
// parser drops a first line break, so one the text starts with is doubled.
std::string AreaText(std::string_view text) {
    // Room for one character more than the text, for the doubled first break. A text of LF, a, b
    // goes out as LF, LF, a, b, and the parser drops the first LF.
    std::string out;
    out.reserve(text.size() + 1);
    if (!text.empty() && (text[0] == '\r' || text[0] == '\n')) out += '\n';
    for (char ch : text) {
        if (ch == '<')
            out += "&lt;";
        else
            out += ch;
    }
    return out;
}

// A text area's lines: the breaks of the cell's markup, written in either
// case (a data-bound cell writes "<BR>"), as line breaks.
std::string AreaLines(const std::string& text) {
    // Must run before AreaText, which would escape the opener of the break tags so that they were
    // no longer found, and which must see a leading CR to double it. Only the plain br tag
    // matches, not one with a slash or attributes.
    return StringReplace(text, "<br>", "\r", rfReplaceAll | rfIgnoreCase);
}

}  // namespace

// Keeps a value that none of the list's options holds visible and selected, so the list does not
// fall back to showing another choice. ADrawn may be null when the caller has no use for the value
// as drawn.
void TQorCustomWebGrid::AppendUnlistedOption(std::string& AResult, std::string_view AValue, std::string* ADrawn) {
    AResult += "<OPTION VALUE=\"" + HTMLAttr(AValue) + "\" SELECTED>" + HTMLText(AValue) + "</OPTION>";
    if (ADrawn) *ADrawn = AttrValueAsRead(AValue);
}

// Gives the value after the XML-safe filter, for comparing with what the page was given, rather
// than the raw text.
std::string TQorCustomWebGrid::AttrValueAsRead(std::string_view AValue) {
    std::string read;
    AppendXMLSafe(read, AValue);
    return read;
}

// The one rule for ticking a check box, shared by the hidden and the in-cell editor so that both
// show the same state. Case does not matter: with a CheckTrue of "Yes", "yes" is ticked and any
// other word is not.
bool TQorCustomWebGrid::CheckDrawnTicked(const TQorWebGridColumn& AColumn, std::string_view AText) {
    return SameText(AText, AColumn.CheckTrue());
}

// Returns the hidden editor of a cell as a string, empty when the cell needs none. Its ids name
// the column but not the row, while the script calls carry both, so a page can hold only one such
// editor for a column without repeating an id.
std::string TQorCustomWebGrid::RenderHiddenEditor(TGridRenderState& st, TGridCell& cell) {
    const TQorColumnType t = cell.CellType;
    // These dynamic types have inputs or text of their own, written by RenderDynEditor. Dynamic
    // edits and memos pass on, as they do get a hidden editor.
    if (cell.CellEditor == edNone || t == ctDynText || t == ctDynCombo || t == ctDynCheckBox) return {};
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const std::string C = IWCLName();
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    const std::string sc = Str(cell.c), sr = Str(cell.r);
    const std::string pos = sc + "," + sr;
    // A separate edit text wins over the cell's display text. The non-breaking space stands for an
    // empty cell, so the editor must open empty and not with that entity in it.
    const std::string& shown = cell.EditText ? *cell.EditText : cell.Text;
    const std::string text = shown == "&nbsp;" ? std::string() : shown;
    const std::string id = " id=\"L" + P + "C" + sc + "\"";
    const std::string align = AlignmentStyle(cell.CellAlign);
    // Border and background share one colour, so the editor blends into its cell. A cell without a
    // colour takes the grid's.
    const std::string colors = "border-color:" + ColorToHTML(cell.CellColor == clNone ? FColor : cell.CellColor) +
                               ";background-color:" + ColorToHTML(cell.CellColor == clNone ? FColor : cell.CellColor);
    const std::string fontCSS = FontCSSFor(st.CellFont);
    const std::string prec = Str(col.DynPrecision());
    // A maximum of 0 or less means no limit, so the attribute is left out; writing 0 would let
    // nothing be typed.
    const std::string maxLen = col.MaxLength() > 0 ? " maxlength=\"" + Str(col.MaxLength()) + "\"" : "";
    const std::string& KP = cell.Codes.OnKeyPress;
    const std::string& KD = cell.Codes.OnKeyDown;
    const std::string& KU = cell.Codes.OnKeyUp;
    // Opens the tag and leaves the UpdDirEdit call without its closing bracket. Each editor using
    // it has to close both the bracket and the attribute before adding more.
    const std::string blur = "<INPUT onblur=\"UpdDirEdit(" + N + "Obj,this," + pos + "," + C;
    const std::string focus = " onfocus=\"" + N + "Obj.focusel=this;\" ";
    const std::string dirKeyDown = "return DirKeyDown(" + N + "Obj,event,this," + sc + "," + sr + "," + C;
    // Ends with the quote that closes the style attribute, so callers add the next attribute
    // straight after it. The start passed in must open no quote of its own.
    auto style = [&](const std::string& start) {
        return start + colors + ";" + std::string(kBoxSize) + fontCSS + ";" + cell.EditHeight + "\"";
    };
    // The mode tells the script's KeyPress which kind of editor calls it: 0 plain, 1 numeric, 2
    // float, 3 upper case, 5 lower case, 6 hex. The in-cell editors use the same numbers, so the
    // two sets have to change together.
    auto keyPress = [&](const char* mode) {
        return "onkeypress=\"" + KP + "return KeyPress(" + N + "Obj,this," + mode + ",event,true," + pos + "," + prec +
               ",1)\"";
    };
    // The text editors other than the plain one share one order.
    auto textEditor = [&](const char* type, const std::string& value, const std::string& styleStart, const char* mode,
                          bool keyUpTail) {
        // The column's own key code stands before each "return", since nothing after a return
        // would run. It is joined without a separator, so it must be a finished statement.
        return blur + ")\" autocomplete=\"off\" TYPE=\"" + type + "\" VALUE=\"" + value + "\" style=\"" +
               style(styleStart) + " " + keyPress(mode) + " onkeydown=\"" + KD + dirKeyDown + ")\"" + " onkeyup=\"" +
               KU + (keyUpTail ? "return WGKeyUp(this);" : "") + "\"" + focus + id + maxLen + ">";
    };
    const std::string plainStyle = align + "border-style:solid;border-width:0px;";
    std::string editor;
    switch (cell.CellEditor) {
        case edEdit:
            editor = blur + ");\" TYPE=\"text\" VALUE=\"" + EscValue(text) + "\" autocomplete=\"off\" style=\"" +
                     style(plainStyle) + "  onkeypress=\"" + KP + "return KeyPress(" + N + "Obj,this,0,event,true," +
                     pos + "," + prec + ",1);\" onkeydown=\"" + KD + dirKeyDown + ");\"  onkeyup=\"" + KU + "\"" +
                     focus + id + maxLen + ">";
            break;
        case edEditNumeric:
            // The outer DIV clips whatever would stick out of the cell.
            editor = "<div style=\"width:100%;overflow:hidden;\">" + blur + ")\" TYPE=\"text\" VALUE=\"" +
                     MarkupAttr(text) + "\" autocomplete=\"off\" style=\"" + style(plainStyle) + " " + keyPress("1") +
                     " onkeydown=\"" + KD + dirKeyDown + ")\" onkeyup=\"" + KU + "return WGKeyUp(this);\"" + focus +
                     id + maxLen + "></div>";
            break;
        case edEditFloat:
            editor = textEditor("text", MarkupAttr(text), plainStyle, "2", true);
            break;
        case edEditLower:
            editor =
                textEditor("text", EscValue(text), "border-style:" + align + "solid;border-width:0px;", "5", false);
            break;
        case edEditUpper:
            editor = textEditor("text", EscValue(text), plainStyle, "3", false);
            break;
        case edEditHex:
            editor = textEditor("text", MarkupAttr(text), plainStyle, "6", false);
            break;
        case edPassword:
            // No KeyPress call here: only the column's own key code sees the characters typed, so
            // no mode applies.
            editor = blur + ")\" autocomplete=\"off\" TYPE=\"password\" VALUE=\"" + EscValue(text) + "\" style=\"" +
                     style(plainStyle) + " onkeyup=\"" + KU + "\" onkeypress=\"" + KP + "\"" + focus + id + maxLen +
                     " onkeydown=\"" + KD + dirKeyDown + ")\">";
            break;
        case edCheckbox:
            // A dynamic check-box column edits through its own input.
            if (t == ctDynCheckBox) return {};
            // The click reports the new state through UpdCheck, and leaving the box ends the
            // direct edit through UpdDirEdit.
            editor = "<INPUT onblur=\"UpdDirEdit(" + N + "Obj,this," + pos + "," + C + ")\" onclick=\"UpdCheck(" + N +
                     "Obj,this," + pos + ")\" TYPE=\"checkbox\" " + (CheckDrawnTicked(col, text) ? "CHECKED" : "") +
                     id + ">";
            break;
        case edCombo: {
            std::string options;
            // The null pointer says that this editor has no use for the value as drawn; the lists
            // in RenderInCellEditor and RenderDynEditor ask for it.
            GetComboOptions(cell.c, text, options, nullptr);
            // The edit is handed over first and the combo's own update follows, both with the same
            // column and row.
            const std::string update =
                "UpdDirEdit(" + N + "Obj,this," + pos + "," + C + ");UpdCombo(" + N + "Obj,this," + pos + "," + C + ")";
            // A choice made by an arrow key is not yet the user's answer: the
            // list commits on a click, Enter, Tab or leaving it.
            editor = "<SELECT style=" + fontCSS + ";" + cell.WidthStyle + " onblur=\"" + update +
                     "\" onChange=\"DirComboChange(" + N + "Obj,this," + pos + "," + C + ")\"" + id + ">" + options +
                     "</SELECT>";
            break;
        }
        case edMemo:
            // The value goes between the tags, not into an attribute, hence AreaText in place of
            // EscValue. Breaks survive here, unlike in the one-line editors.
            editor = "<TEXTAREA style=\"" + std::string(kBoxSize) + cell.EditHeight + "\" onkeydown=\"" + KD +
                     "\" onkeypress=\"" + KP + "\" onkeyup=\"" + KU + "\" onblur=\"UpdDirEdit(" + N + "Obj,this," +
                     pos + "," + C + ")\"" + id + ">" + AreaText(AreaLines(text)) + "</TEXTAREA>";
            break;
        case edDatePicker:
            // The commit call is handed over as text and names ctrl, not this, so the picker's
            // script has to supply a variable of that name.
            editor = "<DIV>" +
                     RenderDatePicker("L" + P + "C" + sc, col.Width(), st.CellFont.FontName(), st.CellFont.Size(),
                                      "UpdDirEdit(" + N + "Obj,ctrl," + pos + "," + C + ")", text, cell.CellColor) +
                     "</DIV>";
            break;
        case edSpinEdit:
            // Note the order of the limits in this call: the maximum comes before the minimum.
            editor =
                "<DIV>" +
                RenderSpinEditor("L" + P + "C" + sc, col.MaxLength(), col.Width(), cell.CellAlign, text, cell.CellColor,
                                 col.SpinEditMaxValue(), col.SpinEditMinValue(), col.SpinEditAutoSpin(),
                                 "UpdDirEdit(" + N + "Obj,ctrl," + pos + "," + C + ")", FisIE) +
                "</DIV>";
            break;
        case edPopupEdit: {
            // The id of the text area inside the panel, which both buttons look up. Their onclick
            // attributes use single quotes because the id inside is in double quotes.
            const std::string target = "L" + P + "C" + sc;
            // Sizes are widened to 64 bits before the subtraction, so an extreme setting cannot
            // overflow. The text area is smaller than its panel to leave room for the buttons: a
            // panel of 200 by 100 gives 194 by 70.
            editor = "<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\" style=\"width:100%;\" id=\"" + N +
                     "popupedit\"><TR><TD><DIV style=\"overflow:hidden;width:" + Str(int64_t{col.Width()} - 16) +
                     "px;height:" + Str(FDefaultRowHeight) + "px;" + fontCSS +
                     "\">...</DIV><DIV style=\"z-index:2;position:absolute;overflow:hidden;height:" +
                     Str(col.PopupHeight()) + "px;width:" + Str(col.PopupWidth()) +
                     "px;border-color:#000000;border-width:1px;border-style:solid;padding:2px; " +
                     GradientStyle(col.PopupColor(), col.PopupColor(), col.PopupColorTo(),
                                   col.PopupColorGradientDirection()) +
                     "\"id=\"L" + P + "pd\"><TEXTAREA WRAP " + id +
                     " style=\"height:" + Str(int64_t{col.PopupHeight()} - 30) +
                     "px;width:" + Str(int64_t{col.PopupWidth()} - 6) + "px;\" onkeydown=\"" + KD + "\" onkeypress=\"" +
                     KP + "\" onkeyup=\"" + KU +
                     "\"></TEXTAREA><BR><INPUT TYPE=\"BUTTON\" VALUE=\"Ok\" onclick='UpdDirEdit(" + N +
                     "Obj,document.getElementById(\"" + target + "\")," + pos + "," + C +
                     ",event);'><INPUT TYPE=\"BUTTON\" VALUE=\"Cancel\" onclick='CancelDirEdit(" + N +
                     "Obj,document.getElementById(\"" + target + "\")," + pos +
                     ",event);'></DIV></TD><TD></TD></TR></TABLE>";
            break;
        }
        case edNone:
            break;
    }
    // A dynamic column keeps its own input; its hidden editor is not needed.
    if (IsDynColumnType(t) && t != ctDynEdit && t != ctDynMemo) return {};
    // The wrapper and the editor inside it have matching ids: with an FIDS of "G" and column 2
    // they are HEGC2 and LGC2. Being absolute and hidden, the wrapper takes no room in the cell.
    return "<DIV style=\"position:absolute;visibility:hidden;\" id=\"HE" + P + "C" + sc + "\">" + editor + "</DIV>";
}

// Appends to Out, in this order, a hidden copy of the cell's text, a wrapper when editing is
// asynchronous, and the editor itself. Every way out has to close the wrapper, or the rest of the
// row would end up inside it.
void TQorCustomWebGrid::RenderInCellEditor(TGridRenderState& st, TGridCell& cell, std::string& Out) {
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const std::string C = IWCLName();
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    const std::string sc = Str(cell.c), sr = Str(cell.r);
    const std::string pos = sc + "," + sr;
    const TQorColumnEditor ed = cell.CellEditor;

    // A callback is registered only when its event has a handler. The two combo callbacks do not
    // depend on asynchronous editing.
    if ((ed == edCombo) && OnAsyncComboChange) RegisterGridCallBack(st.Context, "DoAsyncComboChange");
    if ((ed == edCombo) && OnAsyncComboPromptSetValue) RegisterGridCallBack(st.Context, "DoAsyncComboPromptSetValue");
    // A combo has no start callback but does have the done callback below; a check box has
    // neither. A validation handler alone is enough to need the done callback.
    if (FAsyncEdit && OnAsyncEditStart && ed != edNone && ed != edCombo && ed != edCheckbox)
        RegisterGridCallBack(st.Context, "DoAsyncEditStart");
    if (FAsyncEdit && (OnAsyncEditDone || OnAsyncValidate) && ed != edNone && ed != edCheckbox)
        RegisterGridCallBack(st.Context, "DoAsyncEditDone");

    const std::string& shown = cell.EditText ? *cell.EditText : cell.Text;
    const std::string text = shown == "&nbsp;" ? std::string() : shown;
    // A one-line editor cannot hold a line break: the text shows without
    // (never as the two characters \n, which would post back as such).
    std::string line = StringReplace(text, "<br>", "", rfReplaceAll | rfIgnoreCase);
    // Drops raw breaks after the markup breaks are gone: a, br tag, b, CR, LF, c leaves "abc".
    std::erase_if(line, [](char ch) { return ch == '\r' || ch == '\n'; });
    // Written straight into the row: every cell of an asynchronously edited
    // grid has one.
    std::string& out = Out;
    const auto append = [&](std::initializer_list<std::string_view> parts) {
        for (const std::string_view part : parts) out += part;
    };
    // Written for cells without an editor too, so the shown text can be found by row and column
    // for every cell.
    append({"<DIV style=\"display:none;\" id=\"CV", P, "R", sr, "C", sc, "\">", cell.Text, "</DIV>"});
    // The wrapper starts hidden unless this cell is already in edit mode.
    if (FAsyncEdit)
        append({"<DIV", cell.EditMode ? "" : " style=\"display:none;\" ", " id=\"HE", P, "R", sr, "C", sc, "\">"});
    // Row 3, column 1 with an FIDS of "G" gives GAER3C1 when editing is asynchronous and GD3C1
    // otherwise. The popup editor builds the same id again for its script calls.
    const std::string id = " id=\"" + P + (FAsyncEdit ? "AER" : "D") + sr + "C" + sc + "\"";
    const bool textInput = ed == edEdit || ed == edPassword || ed == edEditNumeric || ed == edEditFloat ||
                           ed == edEditLower || ed == edEditUpper || ed == edEditHex;
    // With no active column (-1) the first one-line text editor gets the focus; otherwise the cell
    // of the active column does, whatever its editor. Either way the first to claim it wins, as
    // the target is set only while empty.
    if (st.FocusTarget.empty() && FActiveColumn == -1 && textInput) st.FocusTarget = P + "D" + sr + "C" + sc;
    if (cell.c == FActiveColumn && st.FocusTarget.empty()) st.FocusTarget = P + "D" + sr + "C" + sc;
    if (ed == edNone) {
        // The wrapper opened above must be closed here as well, because this path skips the end of
        // the method.
        if (FAsyncEdit) out += "</DIV>";
        return;
    }

    const std::string align = AlignmentStyle(cell.CellAlign);
    const std::string colors = "border-color:" + std::string(kRowEditorBorder) +
                               ";background-color:" + ColorToHTML(cell.CellColor == clNone ? FColor : cell.CellColor);
    const std::string fontCSS = FontCSSFor(st.CellFont);
    const std::string prec = Str(col.DynPrecision());
    const std::string maxLen = col.MaxLength() > 0 ? " maxlength=\"" + Str(col.MaxLength()) + "\"" : "";
    const std::string& KP = cell.Codes.OnKeyPress;
    const std::string& KD = cell.Codes.OnKeyDown;
    const std::string& KU = cell.Codes.OnKeyUp;
    const std::string focus = " onfocus=\"" + N + "Obj.focusel=this;\" ";
    // The editors of a row in edit name what the record holds saved: the
    // page counts what differs from that as typed until the row is saved,
    // whatever request carried it meanwhile. A record already changed in its
    // edit (a refused post, a page turned during the edit) holds unsaved
    // values in every editor, whatever was typed into it.
    std::string saved;
    if (cell.EditMode && EditRowUnsaved()) {
        saved = " data-iw-unsaved";
    } else if (cell.EditMode) {
        // Starts from the cell's text, not from the edit text, so that a typed value still waiting
        // to be saved differs from the mark and counts as unsaved.
        const std::string stored = cell.Text == "&nbsp;" ? std::string() : cell.Text;
        std::string held =
            ed == edMemo ? AreaLines(stored) : StringReplace(stored, "<br>", "", rfReplaceAll | rfIgnoreCase);
        // The mark must go through the same changes as the editor's own value, or an untouched
        // editor would look typed into. A memo keeps its breaks as CR; the others lose them.
        if (ed != edMemo) std::erase_if(held, [](char ch) { return ch == '\r' || ch == '\n'; });
        // Escaping comes last: with the tag opener already replaced, the break tags would no
        // longer have been found. A held value of 5" becomes 5&#034; in the attribute.
        held = StringReplace(StringReplace(held, "\"", "&#034;", rfReplaceAll), "<", "&lt;", rfReplaceAll);
        saved = " data-iw-saved=\"" + held + "\"";
    }
    // Writes every one-line text input of the row; the cases below differ only in the value's
    // escaping, the key mode and the extra script. Unlike the hidden editors, it reports through
    // WGUpdEdit and has a visible border.
    auto input = [&](const char* type, const std::string& value, const char* mode, const char* keyUpTail,
                     const std::string& focusAttr, bool keyCalls, const char* afterKeyDown) {
        append({"<INPUT onblur=\"WGUpdEdit(",
                N,
                "Obj,this,",
                pos,
                ",",
                C,
                ")\" TYPE=\"",
                type,
                "\" VALUE=\"",
                value,
                "\" style=\"",
                align,
                "border-style:solid;border-width:1px;",
                colors,
                ";",
                kBoxSize,
                fontCSS,
                ";",
                cell.EditHeight,
                "\""});
        // Without the key calls only the column's own code is attached, and mode and afterKeyDown
        // are ignored.
        if (keyCalls)
            append({" onkeypress=\"",
                    KP,
                    "return KeyPress(",
                    N,
                    "Obj,this,",
                    mode,
                    ",event,true,",
                    pos,
                    ",",
                    prec,
                    ",1)\" onkeydown=\"",
                    KD,
                    "return KeyDown(",
                    N,
                    "Obj,this,",
                    sc,
                    ",",
                    sr,
                    ",event)\"",
                    afterKeyDown});
        else
            append({" onkeypress=\"", KP, "\" onkeydown=\"", KD, "\""});
        // The saved mark goes on last. It is empty outside edit mode, so the attribute is then
        // absent.
        append({" onkeyup=\"", KU, keyUpTail, "\"", focusAttr, id, maxLen, saved, ">"});
    };
    switch (ed) {
        case edNone:
            break;
        case edEdit:
            // The only case whose focus script also calls StartEdit; the other inputs just note
            // themselves as the focused element. The value comes from line, so EscValue finds no
            // CR to turn into backslash and n.
            input("text", EscValue(line), "0", "",
                  " onfocus=\"" + N + "Obj.focusel=this;StartEdit(" + N + "Obj,this," + pos + "," + C + ")\"", true,
                  " ");
            break;
        case edEditNumeric:
            input("text", MarkupAttr(line), "1", "return WGKeyUp(this);", focus, true, "");
            break;
        case edEditFloat:
            input("text", MarkupAttr(line), "2", "return WGKeyUp(this);", focus, true, "");
            break;
        case edEditLower:
            input("text", EscValue(line), "5", "", focus, true, "");
            break;
        case edEditUpper:
            input("text", EscValue(line), "3", "", focus, true, "");
            break;
        case edEditHex:
            input("text", MarkupAttr(line), "6", "", focus, true, "");
            break;
        case edPassword:
            // The key calls are off, so the mode "0" passed here is never written.
            input("password", EscValue(line), "0", "", focus, false, "");
            break;
        case edCheckbox:
            // Reports on the click alone and carries no saved mark.
            out += "<INPUT onclick=\"UpdCheck(" + N + "Obj,this," + pos + ")\" TYPE=\"checkbox\" " +
                   (CheckDrawnTicked(col, text) ? "CHECKED" : "") + id + ">";
            break;
        case edCombo: {
            std::string options;
            std::string drawn;  // the state took it (CellStateValue)
            GetComboOptions(cell.c, text, options, &drawn);
            // On a change the value is stored first and UpdCombo runs after it. Leaving the list
            // stores the value again, without the combo step.
            out += "<SELECT style=\"" + fontCSS + ";width:100%\" onblur=\"WGUpdEdit(" + N + "Obj,this," + pos + "," +
                   C + ")\" onChange=\"WGUpdEdit(" + N + "Obj,this," + pos + "," + C + ");UpdCombo(" + N + "Obj,this," +
                   pos + "," + C + ")\"" + id + ">" + options + "</SELECT>";
            break;
        }
        case edMemo:
            // Carries the saved mark like the one-line inputs. Both the mark and the text are
            // built with AreaLines, so their line breaks agree.
            out += "<TEXTAREA style=\"" + std::string(kBoxSize) + cell.EditHeight + "\" onkeypress=\"" + KP +
                   "\" onkeydown=\"" + KD + "\" onkeyup=\"" + KU + "\" onblur=\"WGUpdEdit(" + N + "Obj,this," + pos +
                   "," + C + ")\"" + id + saved + ">" + AreaText(AreaLines(text)) + "</TEXTAREA>";
            break;
        case edDatePicker:
            // The DIV carries the cell's id, since the picker inside builds its parts from an id
            // of its own.
            append({"<DIV ", id, ">"});
            out +=
                RenderDatePicker(P + Str(cell.k) + Str(cell.R), col.Width(), st.CellFont.FontName(), st.CellFont.Size(),
                                 "WGUpdEdit(" + N + "Obj,ctrl," + pos + "," + C + ")", text, cell.CellColor);
            out += "</DIV>";
            break;
        case edSpinEdit:
            out +=
                "<DIV " + id + ">" +
                RenderSpinEditor(P + Str(cell.k) + "R" + Str(cell.R), col.MaxLength(), col.Width(), cell.CellAlign,
                                 text, cell.CellColor, col.SpinEditMaxValue(), col.SpinEditMinValue(),
                                 col.SpinEditAutoSpin(), "WGUpdEdit(" + N + "Obj,ctrl," + pos + "," + C + ")", FisIE) +
                "</DIV>";
            break;
        case edPopupEdit: {
            // In single quotes, because it is placed inside onclick attributes written with double
            // quotes. It names the DIV that shows the text, which carries the same id.
            const std::string target = "'" + P + (FAsyncEdit ? "AER" : "D") + sr + "C" + sc + "'";
            const std::string pd = P + "pd" + Str(cell.R) + "c" + Str(cell.k);
            // The text shows in a DIV with its breaks as markup, while the panel with the text
            // area stays hidden until the button calls PopClick. Mind the argument order: PopOk
            // takes column then row, PopClick takes row then column.
            out += "<TABLE border=\"0\" cellpadding=\"0\" cellspacing=\"0\" id=\"" + N +
                   "popupedit\"><TR><TD style=\"width:100%;\"><DIV " + id +
                   " style=\"overflow:hidden;white-space:pre;width:100%;height:" + Str(FDefaultRowHeight) + "px;" +
                   fontCSS + "\">" + CRToBR(text) +
                   "</DIV><DIV style=\"z-index:2;position:absolute;overflow:hidden;height:" + Str(col.PopupHeight()) +
                   "px;width:" + Str(col.PopupWidth()) +
                   "px;visibility:hidden;border-color:#000000;border-width:1px;border-style:solid;padding:2px;" +
                   GradientStyle(col.PopupColor(), col.PopupColor(), col.PopupColorTo(),
                                 col.PopupColorGradientDirection()) +
                   "\" id=\"" + pd + "\"><TEXTAREA WRAP ID=\"" + P + "TA" + sr + "c" + sc +
                   "\" style=\"height:" + Str(int64_t{col.PopupHeight()} - 30) +
                   "px;width:" + Str(int64_t{col.PopupWidth()} - 6) + "px;\" onkeypress=\"" + KP + "\" onkeydown=\"" +
                   KD + "\" onkeyup=\"" + KU +
                   "\"></TEXTAREA><BR><INPUT TYPE=\"BUTTON\" VALUE=\"Ok\" onclick=\"PopOk(" + N + "Obj,this," + target +
                   "," + sc + "," + sr + "," + C + ")\"><INPUT TYPE=\"BUTTON\" VALUE=\"Cancel\" onclick=\"PopCancel(" +
                   N + "Obj,this)\"></DIV></TD><TD><INPUT TYPE=\"BUTTON\" onclick=\"PopClick(" + N +
                   "Obj,document.getElementById('" + pd + "')," + target + "," + sr + "," + sc +
                   ");\" VALUE=\"...\"></TD></TR></TABLE>";
            break;
        }
    }
    // Closes the asynchronous wrapper for every editor that did not return early.
    if (FAsyncEdit) out += "</DIV>";
}

// Returns the always-visible input of a dynamic column, empty for other types. What it shows comes
// from the grid's store of dynamic texts, not directly from the cell, so typed values survive a
// new rendering.
std::string TQorCustomWebGrid::RenderDynEditor(TGridRenderState& st, TGridCell& cell) {
    const std::string& N = HTMLName();
    const std::string& P = FIDS;
    const TQorWebGridColumn& col = *FColumns->Items(cell.c);
    const std::string sc = Str(cell.c), sr = Str(cell.r);
    const std::string pos = sc + "," + sr;
    const TQorColumnType t = cell.CellType;
    const std::string idName = " id=\"" + P + "D" + sr + "C" + sc + "\" NAME=\"C" + sc + "\"";
    const std::string& KP = cell.Codes.OnKeyPress;
    const std::string& KD = cell.Codes.OnKeyDown;
    const std::string& KU = cell.Codes.OnKeyUp;
    const std::string maxLen = col.MaxLength() > 0 ? " maxlength=\"" + Str(col.MaxLength()) + "\"" : "";
    const std::string align = AlignmentStyle(cell.CellAlign);

    // Fills the store from the cell only while it still equals the column's default, which counts
    // as untouched. With an empty default and a cell of "5" the store becomes "5"; once the user's
    // "7" is stored, later renderings leave it alone.
    if (t == ctDynEdit || t == ctDynMemo || t == ctDynCombo) {
        const std::string& shown = cell.EditText ? *cell.EditText : cell.Text;
        const std::string text = shown == "&nbsp;" ? std::string() : shown;
        if (!text.empty() && GetDynEditText(cell.c, cell.A) == col.DefaultDynEdit())
            SetDynEditText(cell.c, cell.A, text);
    }
    // Read after the step above, so a first rendering already shows the cell's text.
    const std::string stored = GetDynEditText(cell.c, cell.A);
    std::string keyPress;
    {
        // The number picks the kind of check (0 text, 1 whole number, 2 float) and the last word
        // says whether a sign is allowed. A signed float in column 1, row 3 with precision 2 ends
        // in "2,event,true,1,3,2)"; plain text alone adds a further argument, 2.
        const char* mode = "0,event,false";
        const char* tail = ",2)";
        switch (cell.CellDynEditor) {
            case deText:
                break;
            case deUnsigned:
                mode = "1,event,false";
                tail = ")";
                break;
            case deSigned:
                mode = "1,event,true";
                tail = ")";
                break;
            case deFloatUnsigned:
                mode = "2,event,false";
                tail = ")";
                break;
            case deFloatSigned:
                mode = "2,event,true";
                tail = ")";
                break;
        }
        keyPress = " onkeypress=\"" + KP + "return KeyPress(" + N + "Obj,this," + mode + "," + pos + "," +
                   Str(col.DynPrecision()) + tail + "\"";
    }
    // The script functions carry the grid's FIDS as a prefix. Their number tells what changed:
    // DynaEditUpdate gets 0 from an edit or memo, 1 from a list and 2 from a check box.
    switch (t) {
        case ctDynEdit:
            return "<INPUT style=\"" + align + std::string(kBoxSize) + FontCSSFor(st.CellFont) + ";\" TYPE=\"TEXT\"" +
                   idName + "  onkeydown=\"" + KD + "\" onkeyup=\"" + KU + "return " + P + "DynaEditUpdate(this," + sc +
                   "," + sr + ",0,event)\" onblur=\"" + P + "DynaEditDone(this," + sc + "," + sr +
                   ",event)\" value=\"" + MarkupAttr(stored) + "\"" + maxLen + keyPress + ">";
        case ctDynMemo:
            // Takes the row's height instead of a font style, and its text goes through AreaText
            // because it stands between the tags.
            return "<TEXTAREA style=\"" + align + std::string(kBoxSize) + cell.RowHeight + "\"" + idName +
                   " onkeydown=\"" + KD + "\" onkeyup=\"" + KU + "return " + P + "DynaEditUpdate(this," + sc + "," +
                   sr + ",0)\" onblur=\"" + P + "DynaEditDone(this," + sc + "," + sr + ",event)\"" + maxLen + keyPress +
                   ">" + AreaText(stored) + "</TEXTAREA>";
        case ctDynCombo: {
            std::string options;
            std::string drawn;  // a dynamic list keeps its own store
            // The stored text, not the cell's, decides which option is selected.
            GetComboOptions(cell.c, stored, options, &drawn);
            return "<SELECT style=\"" + align + "width:100%;" + FontCSSFor(st.CellFont) + ";\"" + idName +
                   " onchange=\"return " + P + "DynaEditUpdate(this," + sc + "," + sr + ",1)\" onblur=\"" + P +
                   "DynaEditDone(this," + sc + "," + sr + ",event)\" value=\"" + MarkupAttr(stored) + "\">" + options +
                   "</SELECT>";
        }
        case ctDynCheckBox:
            // Ticked for everything except "0", so an empty stored text shows as ticked. CheckTrue
            // plays no part here, unlike in CheckDrawnTicked.
            return "<INPUT type=\"CHECKBOX\" onclick=\"return " + P + "DynaEditUpdate(this," + sc + "," + sr +
                   ",2)\" id=\"" + P + "D" + sr + "C" + sc + "\"" + (stored != "0" ? " CHECKED" : "") + ">";
        case ctDynText: {
            // Starts from the column's default, which a handler may replace for the single cell.
            // This type is display only: it has no key or change script and does not touch the
            // store.
            std::string text = col.DefaultDynText();
            if (OnGetDynText) OnGetDynText(*this, cell.A, cell.c, text);
            // The box is 5 pixels smaller than the column and the row, so a width of 100 gives 95,
            // and longer text is clipped.
            return WrapWithFont(st.CellFont, "<DIV style=\"overflow:hidden;width:" + Str(int64_t{col.Width()} - 5) +
                                                 "px;height:" + Str(int64_t{FDefaultRowHeight} - 5) + "\" id=\"" + P +
                                                 "D" + sr + "C" + sc + "\">" + text + "</DIV>");
        }
        default:
            return {};
    }
}

}  // namespace qor
