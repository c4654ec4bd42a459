/*
 * Renders a rich text editor as HTML and takes the edited text back from the browser. RenderHTML
 * wraps the result of EditorMarkup in a DIV, adds the hidden field that carries the text, and
 * queues two start-up scripts: one fills that field from StartupValue, the next calls the editor's
 * Initialize function. EditorMarkup fills in a script template and then adds the toolbar, the
 * lists, a hidden text area and the editing frame, as the flags ask. Element ids and script
 * functions begin with HTMLName(), which keeps several editors on one page apart. SetValue puts
 * the posted text into the same lines that the next rendering reads.
 */
#include "controls/panels/HTMLEdit.h"

#include <algorithm>
#include <cctype>

#include "controls/panels/Common.h"
#include "foundation/Common.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

using namespace htmledit;

namespace {

constexpr std::string_view kTemplate = "QVOIWHTMLED";
// The toolbar and the list row take this much of the control's height.
constexpr int kToolbarRowsHeight = 50;

// One toolbar button: Flag decides whether it appears and picks its hint, Id is added to the
// control's name, Command goes to the click script and Image is a file under "/files/". The
// table's order is the order on the toolbar; the ids don't follow it.
struct TToolButton {
    TQorHTMLEdButton Flag;
    const char* Id;
    const char* Command;
    const char* Image;
};

constexpr TToolButton kToolButtons[] = {
    {hbBold, "i1", "bold", "iwbold.gif"},
    {hbItalic, "i2", "italic", "iwItalic.gif"},
    {hbUnderline, "i3", "underline", "iwUnderline.gif"},
    {hbStrike, "i4", "strikethrough", "iwstrikeout.gif"},
    {hbSubscript, "i18", "subscript", "subscript.gif"},
    {hbSuperscript, "i19", "superscript", "superscript.gif"},
    {hbLeft, "i5", "justifyleft", "iwalignleft.gif"},
    {hbCenter, "i6", "justifycenter", "iwaligncentre.gif"},
    {hbRight, "i7", "justifyright", "iwalignright.gif"},
    {hbUnorderedList, "i8", "insertunorderedList", "iwbullets.gif"},
    {hbOrderedList, "i9", "insertorderedList", "iwnumberedlist.gif"},
    {hbIndent, "i10", "indent", "iwindentincrease.gif"},
    {hbUnindent, "i11", "outdent", "iwindentdecrease.gif"},
    {hbCut, "i12", "cut", "iwcut.gif"},
    {hbCopy, "i13", "copy", "iwcopy.gif"},
    {hbPaste, "i14", "paste", "iwpaste.gif"},
    {hbLink, "i15", "CreateLink", "iwlink.gif"},
    {hbInsertImage, "i16", "InsertImage", "iwimg.gif"},
    {hbInsertHorizontalRule, "i17", "InsertHorizontalRule", "iwruler.gif"},
};

// Indexed by TQorHTMLEdButton, so the order must match that enum. A missing text at the end would
// leave a null pointer, from which the hints' constructor would then build a string.
constexpr const char* kDefaultHints[kHTMLEdButtonCount] = {
    "Bold",        "Italic", "Underline",   "Strikethrough", "Subscript",
    "Superscript", "Left",   "Center",      "Right",         "UnorderedList",
    "OrderedList", "Indent", "Unindent",    "Cut",           "Copy",
    "Paste",       "New",    "Create Link", "Insert Image",  "Insert Horizontal Rule"};

constexpr const char* kDefaultFonts[] = {"Arial",  "Comic Sans MS",   "Courier New",  "Lucida Console",
                                         "Tahoma", "Times New Roman", "Trebuchet MS", "Verdana"};

// StartupValue adds no "<BR>" after a line that contains one of these. The search minds upper and
// lower case and finds a mark anywhere in the line; "<HR" is left open so that a rule with
// attributes matches as well.
constexpr const char* kBlockMarks[] = {"</P>", "<BR>", "</LI>", "<LI>", "<UL>", "<OL>", "<HR", "</H>"};

// Used for both the text and the background colour list: in lower case as the option's value, with
// a capital as its caption.
constexpr const char* kColors[] = {"black", "navy",   "green", "blue",   "cyan", "magenta",
                                   "red",   "yellow", "white", "silver", "teal"};

std::string Capitalised(std::string s) {
    // Works only for a lower-case ASCII first letter, as the names in kColors have: "navy" becomes
    // "Navy". Other first characters would be shifted to something unrelated.
    if (!s.empty()) s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// A font name or colour for a style sheet and a script string: only the
// characters names are made of.
std::string StyleSafe(std::string_view s) {
    std::string out;
    for (const char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '#' || c == ',' || c == '_')
            out += c;
    return out;
}

// Hints keep the "&quot;" they were stored with; the rest is escaped.
std::string HintAttr(std::string_view s) {
    std::string out;
    // An ampersand passes unchanged, or a stored "&quot;" would turn into "&amp;quot;". Double
    // quotes aren't handled here because SetHint has already replaced them, so the text has to be
    // a stored hint and not raw input.
    for (const char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\'')
            out += "&#39;";
        else
            out += c;
    }
    return out;
}

}  // namespace

TQorHTMLEdHints::TQorHTMLEdHints() {
    for (int i = 0; i < kHTMLEdButtonCount; ++i) FHints[i] = kDefaultHints[i];
}

// Turns double quotes into "&quot;" on the way in, which HintAttr relies on when it writes the
// hint between double quotes.
void TQorHTMLEdHints::SetHint(TQorHTMLEdButton B, std::string_view Value) {
    std::string s;
    for (const char c : Value) {
        if (c == '"')
            s += "&quot;";
        else
            s += c;
    }
    FHints[B] = std::move(s);
}

TQorCustomHTMLEdit::TQorCustomHTMLEdit() {
    // This font is the edited text's starting font: EditorMarkup writes its size, name and colour
    // into the template.
    Font().SetFontName("Arial");
    Font().SetSize(12);
    Font().SetColor(clBlack);
    for (const char* f : kDefaultFonts) FFontList.Add(f);
    FLines.Add("This is an example of a HTML editor.");
    SetRenderSize(true);
    SetBounds(0, 0, 600, 400);
}

TQorCustomHTMLEdit::~TQorCustomHTMLEdit() = default;

void TQorCustomHTMLEdit::SetBackgroundColor(TColor Value) {
    FBackground = Value;
    Invalidate();
}

void TQorCustomHTMLEdit::SetLines(const TStringList& Value) {
    FLines.Assign(Value);
    Invalidate();
}

void TQorCustomHTMLEdit::SetShowToolBar(bool Value) {
    FShowToolBar = Value;
    Invalidate();
}

void TQorCustomHTMLEdit::SetShowComboBoxes(bool Value) {
    FShowComboboxes = Value;
    Invalidate();
}

// Replaces the lines without calling Invalidate, unlike SetLines: the text comes from the editor,
// which already shows it.
void TQorCustomHTMLEdit::SetValue(const std::string& AValue) { FLines.SetText(AValue); }

// Gives the lines as the inside of a double-quoted script string; RenderHTML adds the quotes. The
// lines "One", "Two</P>" and "Three" become One<BR>Two</P>Three: the second already ends a block,
// and the last gets no break.
std::string TQorCustomHTMLEdit::StartupValue() const {
    std::string v;
    for (int i = 0; i < FLines.Count(); ++i) {
        const std::string& line = FLines[i];
        AppendJSString(v, line);
        const bool block = std::any_of(std::begin(kBlockMarks), std::end(kBlockMarks),
                                       [&](const char* m) { return line.find(m) != std::string::npos; });
        if (i + 1 < FLines.Count() && !block) v += "<BR>";
    }
    return v;
}

std::string TQorCustomHTMLEdit::EditorMarkup() const {
    const std::string& N = HTMLName();
    const std::string CR = "\r";
    const std::string bg = ColorToHTML(FBackground);
    std::string s = LoadResourceText(kTemplate);
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text can't make the loop run forever.
    auto replaceAll = [&s](std::string_view from, std::string_view to) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    };
    // Must run before the tags are filled in: the searched text contains the COMPNAME tag itself
    // and would no longer be found once that tag had become the control's name.
    replaceAll("GSubmitter.elements['<#COMPNAME>'].value", "FindElem('" + JSString(N) + "').value");
    const std::pair<std::string_view, std::string> values[] = {
        {"BGCOLOR", StyleSafe(bg)},
        {"FONTSIZE", std::to_string(Font().Size())},
        {"FONTNAME", StyleSafe(Font().FontName())},
        {"FONTCOLOR", StyleSafe(ColorToHTML(Font().Color()))},
        {"FONTSTYLE", ""},
        {"WIDTHTEXT", "100%"},
        {"HEIGHTTEXT", "100%"},
        {"BORDERCOLOR", "#000000"},
        {"CONTENTEDITABLE", FContentEditable ? "True" : "False"},
        {"DESIGNMODE", FContentEditable ? "On" : "Off"},
        {"COMPNAME", N},
        {"DISPLAYHTML", FViewHTML ? "true" : "false"},
    };
    // The values go in one after another, so a tag inside a value would be filled in by a later
    // round. StyleSafe drops angle brackets, which keeps a font name or colour from bringing one
    // in.
    for (const auto& [name, value] : values) s = ReplaceTemplateTag(s, name, value);

    // Opens the table that holds the toolbar, the lists and the editing row. Its closing tags are
    // at the end of the method and have to match.
    s += CR + "<span ID=\"" + N + "myedit\">" + CR + "<body unselectable=\"on\">" + CR +
         "<table style=\"height:100%;width:100%;\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">" + CR + "<tbody>" +
         CR;
    // With no button chosen the toolbar's row is left out altogether, rather than rendered empty.
    const bool anyButton = std::any_of(std::begin(kToolButtons), std::end(kToolButtons),
                                       [&](const TToolButton& b) { return FGlyphs.Button(b.Flag); });
    if (FShowToolBar && anyButton) {
        s += "<tr style=\"HEIGHT: 22px\">" + CR + "<td>" + CR +
             "<table cellspacing=\"0\" cellpadding=\"2\" border=\"0\">" + CR + "<tbody>" + CR + "<tr>" + CR;
        // The files folder is served under "/files/" (its file names in any case).
        std::string files = "/files/";
        for (std::size_t at = files.find("//"); at != std::string::npos; at = files.find("//")) files.erase(at, 1);
        for (const TToolButton& b : kToolButtons) {
            if (!FGlyphs.Button(b.Flag)) continue;
            // A button to the keyboard as well: Tab reaches it, Enter and
            // Space press it, and it keeps the focus; its hint names it.
            const std::string call = N + "OnClickToolBarButton('" + b.Command + "')";
            // The keyboard call also passes the image itself, which the click call doesn't, so the
            // script can tell the two apart and knows which button has the focus.
            const std::string keyCall = N + "OnClickToolBarButton('" + b.Command + "', this)";
            // For a control named EDIT1 the bold button gets the id EDIT1i1 and calls
            // EDIT1OnClickToolBarButton('bold').
            s += std::string("<td><img id=\"") + N + b.Id + "\"" + PanelKeyAttributes(keyCall, N + "ToolBarButton") +
                 " alt=\"" + HintAttr(FHints.Hint(b.Flag)) + "\" " + (b.Flag == hbUnindent ? " " : "") + "onclick=\"" +
                 call + "\" title=\"" + HintAttr(FHints.Hint(b.Flag)) + "\" src=\"" + files + b.Image + "\"></td>" + CR;
        }
        s += "</tr>" + CR + "</tbody>" + CR + "</table>" + CR + "</td>" + CR + "</tr>" + CR;
    }
    const TQorComboboxes& cb = FComboboxes;
    // As with the toolbar, the row appears only if at least one of its five lists is wanted.
    if (FShowComboboxes && (cb.Paragraph() || cb.FontNames() || cb.FontSizes() || cb.FontColors() || cb.BackColors())) {
        s += "<tr style=\"HEIGHT: 22px\">" + CR + "<td>" + CR + "<table cellspacing=\"0\">" + CR + "<tbody>" + CR +
             "<tr>" + CR;
        // Writes one list in its own cell. The id and the handler both get the control's name in
        // front, while the options go in as they are, so whoever builds them must do the escaping.
        auto list = [&](const char* id, const char* handler, const std::string& options) {
            // Arrow keys step through a list; Enter or a pick applies it.
            s += "<td>" + CR + "<select id=\"" + N + id + "\" onchange=\"" + N + handler +
                 "(this)\" onkeydown=\"return " + N + "ListKey(this, event)\" onmousedown=\"" + N +
                 "ListLeft(this)\" onblur=\"" + N + "ListLeft(this)\">" + CR + options + "</select>" + CR + "</td>" +
                 CR;
        };
        if (cb.Paragraph()) {
            // The values are the opening tags themselves, "<body>" for normal text and "<h1>" to
            // "<h6>" for headings.
            std::string o = "<option value=\"<body>\" selected=\"selected\">Normal</option>" + CR;
            for (int h = 1; h <= 6; ++h)
                o += "<option value=\"<h" + std::to_string(h) + ">\">Heading " + std::to_string(h) + "</option>" + CR;
            list("formattingList", "OnSelectedIndexChangedFormattingList", o);
        }
        if (cb.FontNames()) {
            std::string o;
            for (int i = 0; i < FFontList.Count(); ++i) {
                if (FFontList[i].empty()) continue;
                // The name appears twice and is escaped for each place: HTMLAttr for the quoted
                // value, HTMLText for the caption.
                o += "<option value=\"" + HTMLAttr(FFontList[i]) + "\">" + HTMLText(FFontList[i]) + "</option>";
            }
            list("fontFaceList", "OnSelectedIndexChangedFontFaceList", o);
        }
        if (cb.FontSizes()) {
            std::string o;
            for (int i = 1; i <= 6; ++i) {
                const std::string v = std::to_string(i);
                // Size 3 starts selected, the normal size on HTML's font scale.
                o += "<option value=\"" + v + "\"" + (i == 3 ? " selected=\"selected\"" : "") + ">" + v + "</option>" +
                     CR;
            }
            list("fontSizeList", "OnSelectedIndexChangedFontSizeList", o);
        }
        if (cb.FontColors()) {
            std::string o;
            for (const char* c : kColors) {
                const std::string name = c, cap = Capitalised(name);
                // Each caption is written in its own colour, except that white is written in black
                // so that it can be read on a white list. The option's value stays "white".
                const std::string colour = name == "white" ? "Black" : cap;
                o += "<option value=\"" + name + "\" style=\"color:" + colour + "\"" +
                     (name == "black" ? " selected=\"selected\"" : "") + ">" + cap + "</option>" + CR;
            }
            list("fontColorList", "OnSelectedIndexChangedFontColorList", o);
        }
        if (cb.BackColors()) {
            std::string o;
            for (const char* c : kColors) {
                const std::string name = c, cap = Capitalised(name);
                // Black and navy backgrounds get white text, since dark text on them would be hard
                // to read.
                const bool dark = name == "black" || name == "navy";
                o += "<option value=\"" + name + "\" style=\"" + (dark ? "color:white;" : "") +
                     "background-color:" + cap + "\"" + (name == "white" ? " selected=\"selected\"" : "") + ">" + cap +
                     "</option>" + CR;
            }
            list("backColorList", "OnSelectedIndexChangedBackColorList", o);
        }
        s += "</tr>" + CR + "</tbody>" + CR + "</table>" + CR + "</td>" + CR + "</tr>" + CR;
    }
    // What remains for the editing frame: a control 400 high leaves 350. Below 50 the result stays
    // at 0, because a negative height isn't valid in a style.
    const std::string height = std::to_string(std::max(Height() - kToolbarRowsHeight, 0));
    s += "<tr style=\"";
    // Without a background colour neither the style nor the bgcolor attribute is written, so the
    // page's own background shows.
    if (bg.empty())
        s += "\">" + CR + "<td style=\"width:100%;height:" + height + "px;\">" + CR;
    else
        s += "background-color:" + StyleSafe(bg) + "\">" + CR + "<td bgcolor=\"" + StyleSafe(bg) +
             "\" style=\"width:100%;height:" + height + "px;\">" + CR;
    // The lines are what the user typed: escaped, so no text can end the
    // text area early; joined by a blank, with none in front, so that a
    // submit gives back exactly what the editor showed. The parser drops
    // one line break right after the start tag: this one, never the text's.
    std::string text;
    for (int i = 0; i < FLines.Count(); ++i) text += (i ? " " : "") + FLines[i];
    s += "<textarea style=\"display:none;\" id=\"" + N + "editorTextArea\">\n" + HTMLText(text) + "</textarea>" + CR;
    // Scripts inside the edited HTML never run: the frame is sandboxed.
    // Named for assistive technology by the page (the control's hint).
    const std::string frameName = Hint().empty() ? std::string("HTML editor") : Hint();
    // The sandbox leaves out allow-scripts, which is what blocks scripts in the text. It needs
    // allow-same-origin, because without it the browser would treat the frame as a foreign site
    // and the page's script couldn't reach the document being edited.
    s += "<iframe onBlur=\"" + N + "OnBlurEditorDiv();\" " + "sandbox=\"allow-same-origin\" " + "title=\"" +
         HTMLAttr(frameName) + "\" " + "style=\"border:1px solid black;padding:0;\" " + "class=\"" + N +
         "editorText\" id=\"" + N + "editorDiv\">" + "</iframe>" + CR;
    s += "</td>" + CR + "</tr>" + CR + "</tbody>" + CR + "</table>" + CR + "</body>" + CR + "</span>" + CR + "</body>" +
         CR;
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorCustomHTMLEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    AddPanelKeyboardSupport(AContext);
    // Queued ahead of the Initialize call below, so the field already holds the text when that
    // function runs. The hidden input is written without a value of its own and gets it from this
    // script.
    AContext.AddToInitProc("FindElem('" + JSString(N) + "').value=\"" + StartupValue() + "\";");
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(EditorMarkup());
    auto* hidden = div->Contents().AddTag("INPUT");
    hidden->AddStringParam("type", "hidden");
    // The browser posts a field under its name, so the text comes back under the control's name.
    // The id differs from it by the "_INPUT" ending.
    hidden->AddStringParam("name", N);
    hidden->AddStringParam("id", N + "_INPUT");
    AContext.AddToInitProc(N + "Initialize();\r\n");
    return div;
}

}  // namespace qor
