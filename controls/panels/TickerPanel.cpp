/*
 * Renders two kinds of bar whose list opens below it, each as an inline script that writes an HTML
 * table in the browser: one rotates its lines through the bar, the other keeps a fixed caption. A
 * shared base holds the lines, glyphs, fonts and open state, and supplies the glyph markup and the
 * button's style sheet. Both renderers first work out the button's width, because the style, the
 * script variables and the table cells share it. The table is written closed, and an expanded
 * panel is opened by one start-up call of its toggle function. The captioned panel also keeps its
 * state in a hidden input, which comes back through SetValue or Submit.
 */
#include "controls/panels/TickerPanel.h"

#include "controls/panels/Common.h"
#include "foundation/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

// JavaScript accepts a lone carriage return as a line end. Several generated statements, such as
// the "var" lines, have no semicolon and rely on this break to end them; joined on one line they
// would not parse.
constexpr char kTickerCR = '\r';

// A JavaScript string literal in single quotes.
std::string Single(std::string_view s) {
    // The result includes its own quotes, so callers join it straight into script text: Expand
    // becomes 'Expand'. Callers must not add quotes around it.
    std::string out = "'";
    AppendJSString(out, s);
    out += '\'';
    return out;
}

std::string Colour(TColor c) { return ColorToHTML(c); }

// A font's style text for a style attribute written by script.
std::string StyleOf(const TIWFont& f) { return StringReplace(f.FontToStringStyle(), "'", "", rfReplaceAll); }

void Line(std::string& s, std::string_view text) {
    s += text;
    s += kTickerCR;
}

}  // namespace

// ---------------------------------------------------------------------------
// TQorBarPanel

TQorBarPanel::TQorBarPanel(int buttonWidth)
    : FHead(std::make_unique<TStringList>()),
      FLines(std::make_unique<TStringList>()),
      FButtonWidth(buttonWidth),
      FExpandGlyph(std::make_unique<TBitmap>()),
      FCollapsGlyph(std::make_unique<TBitmap>()) {
    // These are the defaults for both panels. With a width of 240 and a button area of 50, the
    // caption cell gets 190 px.
    SetWidth(240);
    SetHeight(25);
    SetZIndex(1);
    SetRenderSize(true);
    // Fonts are edited in place through their accessors, past the panel's setters, so these
    // handlers are what turns a font change into an Invalidate. They capture this and so must not
    // be called once the panel is gone.
    FCaptionFont.OnChange = [this] { Invalidate(); };
    Font().OnChange = [this] { Invalidate(); };
}

TQorBarPanel::~TQorBarPanel() = default;

void TQorBarPanel::SetLines(const TStringList& v) {
    FLines->Assign(v);
    Invalidate();
}
void TQorBarPanel::SetButtonWidth(int v) {
    FButtonWidth = v;
    Invalidate();
}
void TQorBarPanel::SetButtonExpandGlyph(const TBitmap& v) {
    FExpandGlyph->Assign(v);
    Invalidate();
}
void TQorBarPanel::SetButtonExpandGlyphURL(std::string v) {
    FExpandGlyphURL = std::move(v);
    Invalidate();
}
void TQorBarPanel::SetButtonCollapsGlyph(const TBitmap& v) {
    FCollapsGlyph->Assign(v);
    Invalidate();
}
void TQorBarPanel::SetButtonCollapsGlyphURL(std::string v) {
    FCollapsGlyphURL = std::move(v);
    Invalidate();
}
// Unlike the other setters of this class, this one returns early when nothing changes. A post that
// only repeats the current state therefore does not invalidate the panel.
void TQorBarPanel::SetState(IWTickerPanelState v) {
    if (FState == v) return;
    FState = v;
    Invalidate();
}

// The URL wins over the bitmap, which is published only when no URL is set. With neither, the
// result is empty, and the renderers take that as the sign to show a word instead. The result uses
// double quotes for its attributes, since it later goes into single-quoted script strings.
std::string TQorBarPanel::GlyphMarkup(const TBitmap& Glyph, const std::string& URL, const std::string& name,
                                      std::string_view alt) const {
    std::string src = URL;
    if (src.empty()) {
        if (Glyph.Empty()) return {};
        src = PublishPicture(Glyph, "bmp");
    }
    std::string s = "<IMG SRC=\"";
    AppendQuotedAttr(s, src);
    s += "\" NAME=\"" + name + "\"";
    // The plain name "image" may occur several times on a page, once for each panel that uses it,
    // so it is not repeated as an ID, which has to be unique. A name that contains the panel's own
    // name can serve as both.
    if (name != "image") s += " ID=\"" + name + "\"";
    s += " ALT=\"";
    AppendQuotedAttr(s, alt);
    s += "\" BORDER=\"0\">";
    return s;
}

// The stem plus HTMLName must equal the id of the button's div in the table ("tpbtn" or "lstbtn"
// followed by the name), or the rule matches nothing. W must be the same width the table uses for
// the button cell.
void TQorBarPanel::AddStyle(TIWBaseHTMLComponentContext& AContext, std::string_view stem, int W,
                            std::string_view cursor) {
    // The list is a member and outlives the call, so without clearing it a second render would
    // send the previous sheet again in front of the new one.
    FHead->Clear();
    // 12 px is the least height of the button: the caption font's text stays inside.
    for (const std::string& l : {std::string("<style>"),
                                 std::string("<!--"),
                                 std::string(),
                                 "#" + std::string(stem) + HTMLName() + "{",
                                 std::string("position:relative;"),
                                 std::string("border:0px solid #4B4B4B;"),
                                 std::string("min-height:12px;"),
                                 "background-color:" + Colour(FButtonColor) + ";",
                                 "width:" + std::to_string(W) + "px;",
                                 FCaptionFont.FontToStringStyle(AContext.Browser()),
                                 std::string("text-align:center;"),
                                 std::string(cursor),
                                 std::string("}"),
                                 std::string(),
                                 std::string(".expandhighlight, .expandhighlight a{"),
                                 std::string("color:red;"),
                                 std::string("}"),
                                 std::string(),
                                 std::string("-->"),
                                 std::string("</style>")})
        FHead->Add(l);
    std::string head;
    for (const std::string& l : *FHead) {
        head += l;
        head += kTickerCR;
    }
    AContext.AddToExtraHeader(head);
}

// ---------------------------------------------------------------------------
// TQorTickerPanel

TQorTickerPanel::TQorTickerPanel() : TQorBarPanel(32) {}

void TQorTickerPanel::SetCaptionColor(TColor v) {
    FCaptionColor = v;
    Invalidate();
}
void TQorTickerPanel::SetShowButton(bool v) {
    FShowButton = v;
    Invalidate();
}

// A hidden button takes no width, which leaves the whole bar to the message. A glyph given by URL
// has no size known on the server, so the configured ButtonWidth stands in for it: at the default
// of 32, a 240 px bar keeps 208 px for its text.
int TQorTickerPanel::ButtonAreaWidth() const {
    if (!FShowButton) return 0;
    int w = 0;
    const TBitmap& expand = const_cast<TQorTickerPanel*>(this)->ButtonExpandGlyph();
    const TBitmap& collaps = const_cast<TQorTickerPanel*>(this)->ButtonCollapsGlyph();
    if (!ButtonExpandGlyphURL().empty())
        w = ButtonWidth();
    else if (State() == stExpanded && !collaps.Empty())
        w = collaps.Width();
    if (!ButtonCollapsGlyphURL().empty())
        w = ButtonWidth();
    else if (State() == stCollapsed && !expand.Empty())
        w = expand.Width();
    return w;
}

std::unique_ptr<TIWHTMLTag> TQorTickerPanel::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // The name is appended to the script's global variables, functions and element ids, which
    // keeps several panels on one page apart. It becomes part of JavaScript identifiers, so it may
    // contain only characters that are valid there.
    const std::string& n = HTMLName();
    auto div = TIWHTMLTag::CreateTag("div");
    // Without lines there is nothing to open.
    if (Lines().Count() == 0) return div;
    // The table is always written with its list row hidden, so a single toggle opens it; a second
    // call would close it again. This stands after the return for an empty list, because
    // expandlist is not written in that case and the call would fail.
    if (State() == stExpanded) AContext.AddToInitProc("expandlist" + n + "();");

    const int W = ButtonAreaWidth();
    AddStyle(AContext, "tpbtn", W, "cursor:hand;");

    TBitmap& expand = ButtonExpandGlyph();
    TBitmap& collaps = ButtonCollapsGlyph();
    // The collapse glyph is shown while the list is closed: a click opens it.
    const std::string collapsGlyph = GlyphMarkup(collaps, ButtonCollapsGlyphURL(), n + "image", "Expand");
    const std::string expandGlyph = GlyphMarkup(expand, ButtonExpandGlyphURL(), n + "image", "Collapse");

    std::string s;
    Line(s, "<SCRIPT language=\"JavaScript1.2\">");
    Line(s, "var tickercontents" + n + "=new Array()");
    // Entries are assigned by index, so counting down does not change their order. With three
    // lines, the first assignment is to [2] and gives the array its length of 3 at once.
    for (int k = Lines().Count() - 1; k >= 0; --k)
        Line(s, "tickercontents" + n + "[" + std::to_string(k) +
                    "]=" + Single(StringReplace(Lines()[k], "'", "&lsquo;", rfReplaceAll)));
    Line(s, "var buttonwidth" + n + "=" + std::to_string(W));
    Line(s, "var columnwidth" + n + "=" + std::to_string(Width() - W));
    // A zero RotateTime cannot be passed on as it is: setTimeout would take it as "at once" and
    // the messages would race. kNoRotation is used as the delay instead.
    Line(s, "var tickdelay" + n + "=" + std::to_string(RotateTime() == 0 ? kNoRotation : RotateTime()));
    Line(s, "var tickerwidth" + n + "=" + std::to_string(Width()));
    Line(s, "var tickerbgcolor" + n + "='" + Colour(Color()) + "'");
    Line(s, "var captionbgcolor" + n + "='" + Colour(FCaptionColor) + "'");
    Line(s, "var borderbgcolor" + n + "='" + Colour(BorderColor()) + "'");
    Line(s, "var currentmessage" + n + "=0");
    Line(s, "var tickercontentstotal" + n + "=''");
    // Shows the current message, moves the highlight in the open list to the same entry, advances
    // the index and sets the timer for its own next run. One call is enough to start the rotation.
    Line(s, "function changetickercontent" + n + "(){");
    Line(s, "  var n=tickercontents" + n + ".length;");
    Line(s, "  tickerobj" + n + ".innerHTML=tickercontents" + n + "[currentmessage" + n + "];");
    // textContent drops the message's tags, so the tooltip holds only its text.
    Line(s, "  tickerobj" + n + ".title=tickerobj" + n + ".textContent;");
    // Adding n before the modulo keeps the index from going negative. With three messages and
    // currentmessage at 0, (0+3-1)%3 gives 2, the last entry. With a single message, prev and cur
    // are the same element, so the class must be cleared before it is set.
    Line(s, "  var prev=document.getElementById('exp" + n + "'+((currentmessage" + n + "+n-1)%n));");
    Line(s, "  if (prev) prev.className='';");
    Line(s, "  var cur=document.getElementById('exp" + n + "'+currentmessage" + n + ");");
    Line(s, "  if (cur) cur.className='expandhighlight';");
    Line(s, "  currentmessage" + n + "=(currentmessage" + n + "+1)%n;");
    Line(s, "  setTimeout(changetickercontent" + n + ",tickdelay" + n + ");");
    Line(s, "}");
    Line(s, "function expandlist" + n + "(e){");
    // The id belongs to the cell, but the display style is switched on its parent row, so the
    // empty cell under the button opens and closes with the list.
    Line(s, "  var row=document.getElementById('tckrexp" + n + "').parentNode;");
    Line(s, "  row.style.display=(row.style.display=='none')?'':'none';");
    Line(s, "  var b=document.getElementById('tpbtn" + n + "');");
    Line(s, "  if (b) b.innerHTML=(row.style.display=='none')?" +
                Single(collapsGlyph.empty() ? "Expand" : collapsGlyph) + ":" +
                Single(expandGlyph.empty() ? "Expand" : expandGlyph) + ";");
    Line(s, "  return false;");
    Line(s, "}");

    // This content lasts only until expandlist first runs, which writes the button's content anew
    // from the row's display state.
    std::string button;
    if (ShowButton()) {
        if (State() == stCollapsed)
            button = HasGlyph(collaps, ButtonCollapsGlyphURL()) ? collapsGlyph : "Expand";
        else
            button = HasGlyph(expand, ButtonExpandGlyphURL()) ? expandGlyph : "Expand";
    }
    // A message stays on its one line: a longer one ends in an ellipsis (its
    // whole text in the cell's title) rather than wrapping out of the bar.
    std::string table = "<table border=\"0\" style=\"width:" + std::to_string(Width()) + "px;border:1px solid " +
                        Colour(BorderColor()) + ";text-indent:2px;table-layout:fixed\" bgcolor=\"" + Colour(Color()) +
                        "\" cellspacing=\"0\" cellpadding=\"0\"><tr><td style=\"" + StyleOf(CaptionFont()) +
                        "white-space:nowrap;overflow:hidden;text-overflow:ellipsis;\" width=\"" +
                        std::to_string(Width() - W) + "\" id=\"tckrlst" + n + "\" bgcolor=\"" + Colour(FCaptionColor) +
                        "\"></td><td width=\"" + std::to_string(W) + "\" bgcolor=\"" + Colour(FCaptionColor) +
                        "\"><div id=\"tpbtn" + n + "\" onClick=\"expandlist" + n + "()\">" + button +
                        "</div></td></tr><tr style=\"display:none\"><td id=\"tckrexp" + n + "\" style=\"" +
                        StyleOf(Font()) + "\" width=\"" + std::to_string(Width() - W) + "\" bgcolor=\"" +
                        Colour(Color()) + "\">&nbsp;</td><td width=\"" + std::to_string(W) + "\"></td></tr></table>";
    // document.write has to come before the two lookups that follow, since the elements they ask
    // for exist only once the table is written.
    Line(s, "document.write(" + Single(table) + ");");
    Line(s, "var tickerobj" + n + "=document.getElementById('tckrlst" + n + "');");
    Line(s, "var tickerexpandobj" + n + "=document.getElementById('tckrexp" + n + "');");
    // Each line gets a div whose id is "exp", the panel's name and its index; changetickercontent
    // finds entries by that id. The slash in the closing tag is escaped so that no end tag appears
    // literally inside the script element.
    Line(s, "for (var i=0;i<tickercontents" + n + ".length;i++) tickercontentstotal" + n +
                "+='<div style=\"position:relative\" id=\"exp" + n + "'+i+'\">- '+tickercontents" + n +
                "[i]+'<\\/div>';");
    Line(s, "tickerexpandobj" + n + ".innerHTML=tickercontentstotal" + n + ";");
    // The list must already be in the page at this point, otherwise the first message would find
    // no entry to highlight.
    Line(s, "changetickercontent" + n + "();");
    s += "</script>";
    div->Contents().AddText(s);
    return div;
}

// ---------------------------------------------------------------------------
// TQorSmartPanel

TQorSmartPanel::TQorSmartPanel() : TQorBarPanel(50) { CaptionFont().SetColor(clWhite); }

void TQorSmartPanel::SetCaption(std::string v) {
    FCaption = std::move(v);
    Invalidate();
}

// With a URL for either glyph, the configured width is used, as the picture's size is not known
// here. Otherwise the bitmap shown in the present state decides: an expanded panel with a collapse
// glyph 16 px wide gets 16, leaving 224 of a 240 px bar to the caption. Without a bitmap for that
// state it falls back to ButtonWidth.
int TQorSmartPanel::ButtonAreaWidth() const {
    auto* self = const_cast<TQorSmartPanel*>(this);
    if (!ButtonExpandGlyphURL().empty() || !ButtonCollapsGlyphURL().empty()) return ButtonWidth();
    if (State() == stExpanded && !self->ButtonCollapsGlyph().Empty()) return self->ButtonCollapsGlyph().Width();
    if (State() == stCollapsed && !self->ButtonExpandGlyph().Empty()) return self->ButtonExpandGlyph().Width();
    return ButtonWidth();
}

// The comparison is exact, case included. Text that matches neither constant leaves the state as
// it was.
void TQorSmartPanel::ApplyState(const std::string& AValue) {
    if (AValue == kCollapsed)
        SetState(stCollapsed);
    else if (AValue == kExpanded)
        SetState(stExpanded);
}

// The base class handles the value first, then the state is taken from it. Submit does the same,
// so both ways in leave the panel in the same state.
void TQorSmartPanel::SetValue(const std::string& AValue) {
    TQorBarPanel::SetValue(AValue);
    ApplyState(AValue);
}

void TQorSmartPanel::Submit(const std::string& AValue) {
    TQorBarPanel::Submit(AValue);
    ApplyState(AValue);
}

std::unique_ptr<TIWHTMLTag> TQorSmartPanel::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    AddPanelKeyboardSupport(AContext);
    // This is a script expression, not a value: it is placed both in the start-up code and in
    // expandlist, and looks the element up afresh each time. Its users test the result before
    // setting a value.
    const std::string input = "FindElem(" + Single(n) + ")";
    if (State() == stCollapsed) {
        AContext.AddToInitProc("if (" + input + ") " + input + ".value='COLLAPS';");
    } else {
        // The field is set first, then the toggle opens the row, which was written hidden.
        // expandlist stores the same word again, so field and row agree after start-up.
        AContext.AddToInitProc("if (" + input + ") " + input + ".value='EXPAND';");
        AContext.AddToInitProc("expandlist" + n + "();");
    }
    const int W = ButtonAreaWidth();
    AddStyle(AContext, "lstbtn", W, "cursor:pointer;cursor:hand;");

    TBitmap& expand = ButtonExpandGlyph();
    TBitmap& collaps = ButtonCollapsGlyph();
    const std::string expandGlyph = GlyphMarkup(expand, ButtonExpandGlyphURL(), "image", "Expand");
    const std::string collapsGlyph = GlyphMarkup(collaps, ButtonCollapsGlyphURL(), "image", "Collapse");
    // Without glyphs the button says what it does.
    const std::string expandButton = expandGlyph.empty() ? "Expand" : expandGlyph;
    const std::string collapsButton = collapsGlyph.empty() ? "Collapse" : collapsGlyph;

    std::string s;
    Line(s, "<SCRIPT language=\"JavaScript1.2\">");
    Line(s, "var tickercontents" + n + "=new Array()");
    // Each line carries its own break, so the later join('') needs no separator: lines A and B
    // become A<BR>B<BR>. An empty list gives an empty string and the panel still renders its bar.
    for (int k = Lines().Count() - 1; k >= 0; --k)
        Line(s, "tickercontents" + n + "[" + std::to_string(k) + "]=" + Single(Lines()[k] + "<BR>"));
    const int W2 = W;
    Line(s, "var buttonwidth" + n + "=" + std::to_string(W2));
    Line(s, "var columnwidth" + n + "=" + std::to_string(Width() - W2));
    Line(s, "var tickerwidth" + n + "=" + std::to_string(Width()));
    Line(s, "var tickerbgcolor" + n + "='" + Colour(Color()) + "'");
    Line(s, "var captionbgcolor" + n + "='" + Colour(FCaptionExpandColor) + "'");
    Line(s, "var borderbgcolor" + n + "='" + Colour(BorderColor()) + "'");
    Line(s, "var buttonbgcolor" + n + "='" + Colour(ButtonColor()) + "'");
    Line(s, "var currentmessage" + n + "=0");
    Line(s, "var tickercontentstotal" + n + "=''");
    // The row is toggled first, and the button, colours, aria state and hidden field are then all
    // set from its new display value. Keep them together in this function, as it is what holds
    // them in step.
    Line(s, "function expandlist" + n + "(e){");
    Line(s, "  var row=document.getElementById('tckrexp" + n + "').parentNode;");
    Line(s, "  row.style.display=(row.style.display=='none')?'':'none';");
    Line(s, "  var b=document.getElementById('lstbtn" + n + "'), c=document.getElementById('tckrlst" + n + "');");
    Line(s, "  var h=" + input + ";");
    // The row has just been closed, so the button now offers to expand. The "Expand" colours
    // therefore belong to the closed bar, and the "Collaps" colours to the open one.
    Line(s, "  if (row.style.display=='none'){");
    Line(s, "    b.innerHTML=" + Single(expandButton) + "; b.style.color=c.style.color='" +
                Colour(FCaptionExpandFontColor) + "';");
    Line(s, "    b.style.backgroundColor=c.style.backgroundColor='" + Colour(FCaptionExpandColor) + "';");
    Line(s, "    b.setAttribute('aria-expanded','false');");
    // The hidden field is updated on every toggle, so the next post carries the state the user
    // left the panel in.
    Line(s, "    if (h) h.value='COLLAPS';");
    Line(s, "  } else {");
    Line(s, "    b.innerHTML=" + Single(collapsButton) + "; b.style.color=c.style.color='" +
                Colour(FCaptionCollapsFontColor) + "';");
    Line(s, "    b.style.backgroundColor=c.style.backgroundColor='" + Colour(FCaptionCollapsColor) + "';");
    Line(s, "    b.setAttribute('aria-expanded','true');");
    Line(s, "    if (h) h.value='EXPAND';");
    Line(s, "  }");
    Line(s, "}");

    // For an expanded panel this word is only a placeholder: the start-up call of expandlist
    // replaces it with the collapse glyph or text.
    const std::string button = State() == stCollapsed ? expandButton : std::string("Expand");
    // The bar is written closed: its caption in the closed bar's colour from
    // the start, not only after a first toggle. The button is pressed by
    // Enter and Space too.
    const std::string closedText = "color:" + Colour(FCaptionExpandFontColor) + ";";
    // closedText stands after the caption font's style because the later colour declaration wins;
    // the other way round, the font's own colour would hide the bar's colour until the first
    // toggle. The list cell spans both columns, so the list also uses the space below the button.
    std::string table = "<table border=\"0\" style=\"width:" + std::to_string(Width()) + "px;border:1px solid " +
                        Colour(BorderColor()) + ";text-indent:2px\" bgcolor=\"" + Colour(Color()) +
                        "\" cellspacing=\"0\" cellpadding=\"0\"><tr><td style=\"" + StyleOf(CaptionFont()) + ";" +
                        closedText + "\" width=\"" + std::to_string(Width() - W) + "\" id=\"tckrlst" + n +
                        "\" bgcolor=\"" + Colour(FCaptionExpandColor) + "\">" + HTMLAttr(FCaption) +
                        "</td><td id=\"btn" + n + "\" width=\"" + std::to_string(W) + "\" bgcolor=\"" +
                        Colour(FCaptionExpandColor) + "\"><div id=\"lstbtn" + n + "\" style=\"" + closedText +
                        "\" aria-expanded=\"false\" onClick=\"expandlist" + n + "()\"" +
                        PanelKeyAttributes("expandlist" + n + "()") + ">" + button +
                        "</div></td></tr><tr style=\"display:none\"><td colspan=2 id=\"tckrexp" + n + "\" style=\"" +
                        StyleOf(Font()) + "\" bgcolor=\"" + Colour(Color()) + "\">&nbsp;</td></tr></table>";
    // The table must be written before the lookups below, and tickerexpandobj must be found before
    // its content can be filled in.
    Line(s, "document.write(" + Single(table) + ");");
    Line(s, "var tickerobj" + n + "=document.getElementById('tckrlst" + n + "');");
    Line(s, "var tickerexpandobj" + n + "=document.getElementById('tckrexp" + n + "');");
    Line(s, "tickercontentstotal" + n + "=tickercontents" + n + ".join('');");
    Line(s, "tickerexpandobj" + n + ".innerHTML=tickercontentstotal" + n + ";");
    s += "</script>";

    // The input is written without a value; the start-up code above fills it once the page has the
    // element. It is posted under the panel's own name, while its id has a suffix.
    auto div = TIWHTMLTag::CreateTag("div");
    div->Contents().AddText(s);
    TIWHTMLTag* hidden = div->Contents().AddTag("input");
    hidden->AddStringParam("type", "hidden");
    hidden->AddStringParam("name", n);
    hidden->AddStringParam("id", n + "_INPUT");
    return div;
}

}  // namespace qor
