/*
 * Renders a panel whose text scrolls inside a clipped box between an upper and a lower button row.
 * RenderHTML joins the markup in page order: upper button, speed and height variables, text box,
 * movement script, lower button. The HTML name is worked into the ids and script names, which ties
 * the buttons to the right box and keeps several panels on one page apart. The setters defined
 * here store a value and invalidate the control, so that the next render picks it up.
 */
#include "controls/panels/ScrollPanel.h"

#include "controls/panels/Common.h"
#include "foundation/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

// Height of the two button rows and their padding together.
constexpr int kButtonAllowance = 8;
// Pause between two automatic steps. With the default speed of 4 pixels the text moves about 40
// pixels per second.
constexpr int kAutoScrollStepMs = 100;

// The leading space lets the results be joined straight onto an open tag. With clNone the
// attribute is left out altogether rather than written empty.
std::string BorderAttr(std::string_view name, TColor c) {
    if (c == clNone) return {};
    return " " + std::string(name) + "=\"" + ColorToHTML(c) + "\"";
}

// The movement script; $N is the HTML name, $A "true" with AutoScroll.
constexpr std::string_view kMoveScript = R"(var crossobj$N = document.getElementById("$Ncontent");
var contentheight$N = crossobj$N ? crossobj$N.offsetHeight : 0;
var IsMoving$N = 0;
var movedownvar$N = null, moveupvar$N = null;
function top$N() { return parseInt(crossobj$N.style.top, 10) || 0; }
// The text moves between its rest position and the place where its end
// stands at the bottom of the box, never past either.
function lowest$N() {
  var box = document.getElementById("$Ncontainer");
  contentheight$N = crossobj$N.offsetHeight;
  return Math.min(0, (box ? box.clientHeight : height$N) - contentheight$N);
}
function realmovedown$N() {
  if ($A) { IsMoving$N = 1; if (moveupvar$N) { clearTimeout(moveupvar$N); moveupvar$N = null; } }
  crossobj$N.style.top = Math.max(lowest$N(), top$N() - speed$N) + "px";
  if ($A) movedownvar$N = setTimeout(realmovedown$N, $T);
}
function $Nmovedown() {
  if ($A && IsMoving$N == 1) { IsMoving$N = 0; clearTimeout(movedownvar$N); movedownvar$N = null; return; }
  if (IsMoving$N == 1) return;
  realmovedown$N();
}
function realmoveup$N() {
  if ($A) { IsMoving$N = 2; if (movedownvar$N) { clearTimeout(movedownvar$N); movedownvar$N = null; } }
  crossobj$N.style.top = Math.min(0, top$N() + speed$N) + "px";
  if ($A) moveupvar$N = setTimeout(realmoveup$N, $T);
}
function $Nmoveup() {
  if ($A && IsMoving$N == 2) { IsMoving$N = 0; clearTimeout(moveupvar$N); moveupvar$N = null; return; }
  if (IsMoving$N == 2) return;
  realmoveup$N();
}
function $Ngetcontent_height() { contentheight$N = crossobj$N.offsetHeight; }
)";

}  // namespace

TQorScrollPanel::TQorScrollPanel()
    : FGlyphUp(std::make_unique<TBitmap>()),
      FGlyphDown(std::make_unique<TBitmap>()),
      FText(std::make_unique<TStringList>()) {
    SetWidth(200);
    SetHeight(150);
    SetRenderSize(true);
    Font().SetFontName("Arial");
    Font().SetSize(10);
    Font().SetColor(clBlack);
    FScrollButtonFont.SetFontName("Arial");
    FScrollButtonFont.SetSize(10);
    FScrollButtonFont.SetColor(clWhite);
    // Hooked up after the defaults are set, so the font calls above do not run these handlers.
    // Both handlers hold a bare pointer to this panel.
    Font().OnChange = [this] { Invalidate(); };
    FScrollButtonFont.OnChange = [this] { Invalidate(); };
}

TQorScrollPanel::~TQorScrollPanel() = default;

void TQorScrollPanel::SetScrollButtonColor(TColor v) {
    FScrollButtonColor = v;
    Invalidate();
}
void TQorScrollPanel::SetScrollButtonTextDown(std::string v) {
    FTextDown = std::move(v);
    Invalidate();
}
void TQorScrollPanel::SetScrollButtonTextUp(std::string v) {
    FTextUp = std::move(v);
    Invalidate();
}
// The bitmap object stays the same and just takes over the new content, so a reference obtained
// from ScrollButtonGlyphUp remains usable.
void TQorScrollPanel::SetScrollButtonGlyphUp(const TBitmap& v) {
    FGlyphUp->Assign(v);
    Invalidate();
}
void TQorScrollPanel::SetScrollButtonGlyphDown(const TBitmap& v) {
    FGlyphDown->Assign(v);
    Invalidate();
}
void TQorScrollPanel::SetText(const TStringList& v) {
    FText->Assign(v);
    Invalidate();
}

// Builds the IMG tag for a button, or nothing when there is neither a URL nor a bitmap. A URL wins
// over the bitmap, which is then not published.
std::string TQorScrollPanel::Picture(const TBitmap& Bitmap, const std::string& URL, std::string_view Alt) const {
    if (URL.empty() && Bitmap.Empty()) return {};
    const std::string src = URL.empty() ? PublishPicture(Bitmap, "bmp") : URL;
    std::string s = "<IMG SRC=\"";
    AppendQuotedAttr(s, src);
    s += "\" ALT=\"";
    AppendQuotedAttr(s, Alt);
    s += "\" BORDER=\"0\"";
    // The size comes from the bitmap even when the URL supplies the picture: a 16 by 16 bitmap
    // beside a URL shows that picture at 16 by 16. With a URL alone the browser uses the picture's
    // own size.
    if (!Bitmap.Empty())
        s += " WIDTH=\"" + std::to_string(Bitmap.Width()) + "\" HEIGHT=\"" + std::to_string(Bitmap.Height()) + "\"";
    s += ">";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorScrollPanel::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    // Without AutoScroll each event is one step, so with ssHover ten mouse moves at speed 4 shift
    // the text by up to 40 pixels.
    const std::string handler = FScrollStyle == ssClick ? "OnClick" : "OnMouseMove";
    AddPanelKeyboardSupport(AContext);
    // Enter and Space press a button from the keyboard, whichever pointer
    // action moves the text.
    auto buttonCell = [&](const std::string& call, const TBitmap& glyph, const std::string& url,
                          const std::string& caption, std::string_view name) {
        std::string s = "<TR bgcolor=\"" + ColorToHTML(FScrollButtonColor) + "\"><TD " + handler + "=\"" + n + call +
                        "()\"" + PanelKeyAttributes(n + call + "()") + " style=\"cursor:pointer\">";
        // Beside a caption the picture adds nothing; alone it names the button.
        s += Picture(glyph, url, caption.empty() ? name : std::string_view());
        // Captions are plain text and get escaped here, unlike the text lines further down, which
        // go out as HTML.
        s += FScrollButtonFont.FontToStringTag(HTMLText(caption))->Render();
        s += "</TD></TR>";
        return s;
    };

    // Space left for the text once the glyphs and the allowance are taken off: a height of 150
    // with two 16 pixel glyphs gives 150 - 16 - 16 - 8 = 110. A glyph given by URL alone takes
    // nothing off, as its height is not known here.
    const int boxHeight = Height() - (FGlyphDown->Empty() ? 0 : FGlyphDown->Height()) -
                          (FGlyphUp->Empty() ? 0 : FGlyphUp->Height()) - kButtonAllowance;

    std::string s = "<TABLE Width=\"" + std::to_string(Width()) + "\" Border=\"" + std::to_string(FBorderSize) +
                    "\" Cellpadding=\"0\" Cellspacing=\"0\"" + BorderAttr("BORDERCOLOR", FBorderColors.Color) +
                    BorderAttr("BORDERCOLORLIGHT", FBorderColors.Light) +
                    BorderAttr("BORDERCOLORDARK", FBorderColors.Dark) + ">";
    s += buttonCell("moveup", *FGlyphUp, FGlyphUpURL, FTextUp, "Scroll up");

    s += "<TR><TD bgcolor=\"" + ColorToHTML(FColor) + "\">";
    s += "<script language=\"JavaScript1.2\">\rvar speed" + n + " = " + std::to_string(FSpeed) + ";\rvar height" + n +
         " = " + std::to_string(Height()) + ";\r</script>";
    // The outer DIV clips and the inner one is positioned absolutely within it; the movement
    // script shifts the text by changing the inner top, which starts at 0.
    s += "<DIV id=\"" + n + "container\" style=\"position:relative;width:" + std::to_string(Width()) +
         "px;height:" + std::to_string(boxHeight) + "px;top:0;overflow:hidden;\">";
    s += "<DIV id=\"" + n + "content\" style=\"position:absolute;width:" + std::to_string(Width()) +
         "px;left:0;top:0\">";
    std::string text;
    for (int i = 0; i < FText->Count(); ++i) {
        // With word wrap the lines "a" and "b" become "a<BR>b<BR>". Without it they are parted by
        // a line break in the source, which HTML normally shows as a space.
        if (FWordWrap) {
            text += (*FText)[i] + "<BR>";
        } else {
            if (i) text += "\r\n";
            text += (*FText)[i];
        }
    }
    s += Font().FontToStringTag(text)->Render();
    s += "<br></DIV></DIV></TD></TR>";

    // Placed after the content DIV because the script looks that element up as soon as it runs.
    // The replacements turn each "if ($A)" into "if (true)" or "if (false)", so the mode is fixed
    // when the page is rendered.
    std::string move = InstanceScript(kMoveScript, n);
    move = StringReplace(move, "$A", FAutoScroll ? "true" : "false", rfReplaceAll);
    move = StringReplace(move, "$T", std::to_string(kAutoScrollStepMs), rfReplaceAll);
    s += "<script language=\"JavaScript1.2\">\r" + move + "</script>";

    s += buttonCell("movedown", *FGlyphDown, FGlyphDownURL, FTextDown, "Scroll down");
    s += "</TABLE>";

    auto div = TIWHTMLTag::CreateTag("div");
    div->Contents().AddText(s);
    return div;
}

}  // namespace qor
