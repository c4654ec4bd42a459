/*
 * Renders a list whose items are produced on demand by event handlers, and lengthens it while the
 * user scrolls or presses a load button. The page script writes a scroll position or a control
 * event into one hidden input and starts a callback. SetValue parses that input into fields, and
 * the DoOnAsync handlers then work from those fields, so the value has to be taken before they
 * run. New items reach the page as a script that inserts their markup. The item count and the
 * blocks inserted at the top are remembered, so that a full render shows the same order again.
 */
#include "controls/panels/ContinuousScroll.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "controls/panels/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

using namespace cscroll;

namespace {

constexpr std::string_view kScrollHandler = "DoOnAsyncScroll";
constexpr std::string_view kLoadHandler = "DoOnAsyncLoadItems";
constexpr std::string_view kControlEventHandler = "DoOnAsyncControlEvent";

[[noreturn]] void BadScrollState() { throw EIWInvalidValue("The posted scroll list state is not valid."); }

// A decimal integer, optional minus, nothing else.
std::int64_t StrictInt(std::string_view s) {
    std::int64_t v = 0;
    // Twelve characters always fit into 64 bits, so the length test rules out overflow before
    // parsing. The end test below refuses trailing text, as in 12px.
    if (s.empty() || s.size() > 12) BadScrollState();
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end) BadScrollState();
    return v;
}

// The range is applied in 64 bits before the cast, so a large posted number ends at the limit
// instead of wrapping.
int Clamp(std::int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi)); }

// Scroll reports come in while the user scrolls: one is sent at a time, and
// the latest position goes out once the previous callback has been answered.
constexpr std::string_view kClientScript = R"(function $NGetParentScroller() {
  var el = document.getElementById("$N");
  if (!el) return null;
  // The nearest enclosing DIV that scrolls its content, else the page.
  for (el = el.parentNode; el && el.tagName != "BODY"; el = el.parentNode) {
    if (el.tagName != "DIV") continue;
    var o = window.getComputedStyle ? getComputedStyle(el).overflowY : "";
    if (o == "auto" || o == "scroll") return el;
  }
  return document.body;
}
function $NScrollInit() {
  var p = $NGetParentScroller();
  if (!p) return;
  if (p.tagName == "BODY") window.onscroll = $NScroll; else p.onscroll = $NScroll;
}
var $NPendingReport = null;
function $NReport(pos, range) {
  $NPendingReport = pos + ":" + range;
  if ($NReportTimer) return;
  $NFlushReport();
}
var $NReportTimer = null;
function $NFlushReport() {
  $NReportTimer = null;
  if ($NPendingReport === null) return;
  if (typeof IWCallbackPending == "function" && IWCallbackPending()) { $NReportTimer = setTimeout($NFlushReport, 100); return; }
  var h = FindElem("$N");
  if (h) h.value = $NPendingReport;
  $NPendingReport = null;
  $AS
}
function $NScroll() {
  var p = $NGetParentScroller();
  if (!p) return;
  if (p.tagName == "DIV") { $NReport(p.scrollTop, p.scrollHeight - p.offsetHeight); return; }
  var d = document.scrollingElement || (document.compatMode == "CSS1Compat" ? document.documentElement : document.body);
  $NReport(d.scrollTop, d.scrollHeight - (window.innerHeight || d.clientHeight));
}
function $NLoadItems() {
  $AL
}
function $NScrollDiv(ctrl) {
  $NReport(ctrl.scrollTop, ctrl.scrollHeight - ctrl.offsetHeight);
}
function $NScrollToBottom() {
  var p = $NGetParentScroller();
  if (!p) return;
  if (p.tagName == "BODY") p = document.scrollingElement || (document.compatMode == "CSS1Compat" ? document.documentElement : document.body);
  p.scrollTop = p.scrollHeight;
}
function $NControlEventHandler(e, EventType, Index) {
  e = e || window.event;
  var t = e ? (e.target || e.srcElement) : null;
  var h = FindElem("$N");
  if (!h) return;
  // The call takes the form's fields now; the event is not left to be
  // posted again by a later request.
  var old = h.value;
  h.value = QorPanelEnc(EventType) + "^" + QorPanelEnc(t && t.id ? t.id : "") + "^" + Index;
  $AC
  h.value = old;
}
)";

}  // namespace

TLoadItemsButton::TLoadItemsButton() {
    Font.SetFontName("Arial");
    Font.SetSize(12);
}

TQorContinuousScroll::TQorContinuousScroll() : FLoadItemsButton(std::make_unique<TLoadItemsButton>()) {
    SetRenderSize(true);
    SetHeight(250);
    SetWidth(300);
}

TQorContinuousScroll::~TQorContinuousScroll() = default;

void TQorContinuousScroll::SetLoadScrollPercent(int v) {
    // A value outside 1 to 100 is ignored and the previous percentage stays in force.
    if (v < 1 || v > 100 || v == FLoadScrollPercent) return;
    FLoadScrollPercent = v;
    Invalidate();
}

// Replaces each (#name) with the value OnNeedItemData gives for that name. In "<b>(#Title)</b>"
// the handler is asked for "Title" and its value lands between the tags. Inserted values are not
// searched for placeholders again.
std::string TQorContinuousScroll::FillItemTemplate(int Index) {
    const std::string& t = FItemTemplate;
    std::string out;
    std::size_t pos = 0;
    while (pos < t.size()) {
        const std::size_t open = t.find("(#", pos);
        if (open == std::string::npos) break;
        const std::size_t close = t.find(')', open + 2);
        if (close == std::string::npos) break;
        out.append(t, pos, open - pos);
        std::string value;
        // Without a handler the value stays empty, so the placeholder simply disappears from the
        // item.
        if (OnNeedItemData) OnNeedItemData(*this, Index, t.substr(open + 2, close - open - 2), value);
        out += value;
        pos = close + 1;
    }
    // Copies what follows the last placeholder. An opening "(#" with no closing parenthesis also
    // ends up here and stays as literal text.
    out.append(t, pos, std::string::npos);
    return out;
}

std::string TQorContinuousScroll::RenderItem(int Index) {
    std::string text = FillItemTemplate(Index);
    // Runs after the template has been filled, so the handler is given the finished text of the
    // item.
    if (OnNeedItem) OnNeedItem(*this, Index, text);
    // Reached with neither a template nor a handler supplying text; index 0 then shows as "item
    // 1".
    if (text.empty()) text = "item " + std::to_string(Index + 1);
    return "<div>" + text + "</div>";
}

std::string TQorContinuousScroll::RenderItems(int First) {
    std::string out;
    // The maximum is applied here as well, so a count set above it does not render extra items.
    const int last = std::min(FItemCount, FMaxItemCount);
    for (int i = std::max(First, 0); i < last; ++i) out += RenderItem(i);
    return out;
}

// Rebuilds the order the page has after its insertions. With 10 items at first and two loads of 5
// at the top, the blocks are 15 to 19 and 10 to 14; they are written in that order, followed by
// items 0 to 9. Items appended at the bottom belong to no block and follow in index order.
std::string TQorContinuousScroll::RenderShownItems() {
    const int last = std::min(FItemCount, FMaxItemCount);
    // A negative count would become a huge size in the cast, hence the lower limit of 0.
    std::vector<bool> onTop(static_cast<std::size_t>(std::max(last, 0)), false);
    std::string out;
    for (const auto& [first, end] : FTopBlocks)
        for (int i = first; i < std::min(end, last); ++i) {
            onTop[static_cast<std::size_t>(i)] = true;
            out += RenderItem(i);
        }
    for (int i = 0; i < last; ++i)
        if (!onTop[static_cast<std::size_t>(i)]) out += RenderItem(i);
    return out;
}

// Called once for each position; the call that does not match the button's position yields
// nothing, so at most one button is written.
std::string TQorContinuousScroll::ButtonHTML(TPosition Where) const {
    const TLoadItemsButton& b = *FLoadItemsButton;
    if (FLoadItems != liOnButtonClick || !b.Visible || b.Position != Where) return {};
    const std::string& n = HTMLName();
    const char* tag = b.Style == bsLabel ? "div" : "button";
    std::string s = std::string("<") + tag + " class=\"";
    // A class set in Css takes the place of the generated one, and the rules StyleText writes for
    // the generated class then no longer apply.
    AppendQuotedAttr(s, b.Css.empty() ? n + "load" : b.Css);
    s += "\" id=\"" + n + "load\" onclick=\"" + n + "LoadItems()\"";
    if (b.Style == bsButton)
        s += " type=\"button\"";
    else  // A label acts as a button: Enter and Space press it.
        s += " role=\"button\" onkeydown=\"if (event.key == 'Enter' || event.key == ' ') { event.preventDefault(); " +
             n + "LoadItems(); }\"";
    // Hidden but still in the markup: the button keeps its space, and its id stays available to
    // scripts.
    if (FItemCount >= FMaxItemCount) s += " style=\"visibility:hidden;\"";
    s += " tabindex=\"0\">";
    AppendHTMLText(s, b.Caption);
    s += std::string("</") + tag + ">";
    return s;
}

// Selectors are built from the HTML name, so several lists on one page keep separate looks.
std::string TQorContinuousScroll::StyleText(TIWBaseHTMLComponentContext& AContext) const {
    const std::string& n = HTMLName();
    const TLoadItemsButton& b = *FLoadItemsButton;
    std::string s = "<style type=\"text/css\">\r#" + n + " {" +
                    GetGradientStyle(FBGColor, FBGColor, FBGColorTo, clNone, FBGGradientDirection, AContext, true);
    if (FBorderColor != clNone)
        s += " border:" + std::to_string(FBorderWidth) + "px solid " + ColorToHTML(FBorderColor) + ";";
    if (FScrollElement != seControl) s += " display: table;";
    s += "}\r";
    if (FScrollElement != seControl) s += "#" + n + " > div { display: table-cell;}\r";
    s += "." + n + "ul div { outline: none;}\r";
    s += "." + n + "load {";
    switch (b.Align) {
        case aRight:
            s += " float:right;display:inline;";
            break;
        case aLeft:
            s += " float:left;display:inline;";
            break;
        case aCenter:
            s += " width:100%;text-align:center;";
            break;
    }
    if (b.BGColor != clNone) s += " background-color:" + ColorToHTML(b.BGColor) + ";";
    s += " " + b.Font.FontToStringStyle(AContext.Browser());
    s += " padding: 3px; cursor: pointer; outline: none;}\r";
    if (b.Style == bsLabel && FLoadItems == liOnButtonClick) {
        auto rule = [&](const char* state, TColor bg, TColor fg) {
            s += "." + n + "load:" + state + " {";
            if (bg != clNone) s += " background-color:" + ColorToHTML(bg) + ";";
            if (fg != clNone) s += " color:" + ColorToHTML(fg) + ";";
            s += "}\r";
        };
        // The order matters: a pressed label is also hovered, and of two equally specific rules
        // the later one wins.
        rule("hover", b.BGHoverColor, b.FontHoverColor);
        rule("active", b.BGDownColor, b.FontDownColor);
    }
    // The load rule above switches the outline off; this one brings it back for keyboard focus.
    s += "." + n + "load:focus-visible { outline: 2px solid #1A5FB4; outline-offset: 1px;}\r";
    s += "." + n + "ul { outline: none;}\r</style>";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorContinuousScroll::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    // The names registered here must be the ones given to AsyncCall below, which is why both use
    // the same constants.
    RegisterAsync(AContext, kScrollHandler, [this](TStringList& p) { DoOnAsyncScroll(p); });
    RegisterAsync(AContext, kLoadHandler, [this](TStringList& p) { DoOnAsyncLoadItems(p); });
    RegisterAsync(AContext, kControlEventHandler, [this](TStringList& p) {
        if (OnAsyncControlEvent) OnAsyncControlEvent(*this, p, FEventType, FControlID, FControlIndex);
    });
    AddPanelEncodeScript(AContext);

    std::string script = InstanceScript(kClientScript, n);
    // Filled in after InstanceScript, which leaves these placeholders untouched. With no
    // OnAsyncControlEvent assigned, $AC becomes empty and the client's event function starts no
    // callback.
    script = StringReplace(script, "$AS", AsyncCall("onAsyncScroll", kScrollHandler), rfReplaceAll);
    script = StringReplace(script, "$AL", AsyncCall("onAsyncLoadItems", kLoadHandler), rfReplaceAll);
    script = StringReplace(
        script, "$AC", OnAsyncControlEvent ? AsyncCall("onAsyncControlEvent", kControlEventHandler) : "", rfReplaceAll);
    // Here an enclosing element or the window does the scrolling, so its scroll handler can only
    // be attached once the page exists.
    if (FScrollElement == seWindow && FLoadItems == liOnScroll) AContext.AddToInitProc(n + "ScrollInit();");

    std::string s = "<script type=\"text/javascript\">\r" + script + "</script>" + StyleText(AContext);
    s += "<div";
    // The fixed height with overflow makes this inner div the element that scrolls.
    if (FScrollElement == seControl)
        s += " style=\"overflow:auto;height:" + std::to_string(Height()) + "px;width:100%;\"";
    if (FLoadItems == liOnScroll) s += " onscroll=\"" + n + "ScrollDiv(this)\"";
    s += ">";
    s += ButtonHTML(pTop);
    s += "<div class=\"" + n + "ul\" id=\"" + n + "list\" tabindex=\"-1\">" + RenderShownItems() + "</div>";
    s += ButtonHTML(pBottom);
    s += "</div>";

    auto div = TIWHTMLTag::CreateTag("div");
    div->Contents().AddText(s);
    TIWHTMLTag* input = div->Contents().AddTag("input");
    input->AddStringParam("type", "hidden");
    input->AddStringParam("name", n);
    input->AddStringParam("id", n + "_INPUT");
    // A position without a range. If the page posts it back unchanged, SetValue updates FScrollTop
    // and leaves FScrollEnd as it was.
    input->AddStringParam("value", std::to_string(FScrollTop));
    return div;
}

// Items are not part of this reply; they travel in the script that AsyncInsertItems adds to the
// callback response.
std::unique_ptr<TIWXMLTag> TQorContinuousScroll::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", "TQORCONTINUOUSSCROLL");
    RenderAsyncCommonProperties(AContext, *tag);
    return tag;
}

void TQorContinuousScroll::AsyncInsertItems(bool After) {
    if (FItemCount >= FMaxItemCount) return;
    const std::string& n = HTMLName();
    const int first = FItemCount;
    // A negative delta counts as 0, and kMaxItemsPerLoad limits how much a single load can render.
    const int delta = std::clamp(FItemDelta, 0, kMaxItemsPerLoad);
    std::string js;
    // Added in 64 bits so the sum cannot overflow. The count must be raised before
    // RenderItems(first), which renders up to it: with 20 items, a delta of 10 and a maximum of
    // 25, items 20 to 24 are inserted and the button is hidden.
    FItemCount = static_cast<int>(std::min<std::int64_t>(std::int64_t{FItemCount} + delta, FMaxItemCount));
    // The newest block goes to the front of the list, just as its markup goes above everything
    // already shown.
    if (!After && FItemCount > first) FTopBlocks.insert(FTopBlocks.begin(), {first, FItemCount});
    if (FItemCount >= FMaxItemCount)
        js += "var b = document.getElementById(\"" + n + "load\"); if (b) b.style.visibility = \"hidden\";\r";
    // Appended, not rewritten: the items shown keep what the user did to them.
    js += "var l = document.getElementById(\"" + n + "list\"); if (l) l.insertAdjacentHTML(\"" +
          (After ? "beforeend" : "afterbegin") + "\", " + JSQuoted(RenderItems(first)) + ");\r";
    // The new items push a bottom button down, so the page scrolls after them to keep it within
    // reach.
    if (FLoadItems == liOnButtonClick && FLoadItemsButton->Position == pBottom) js += n + "ScrollToBottom();\r";
    if (TIWApplication* app = WebApplication()) app->CallBackResponse().AddJavaScriptToExecute(js);
}

void TQorContinuousScroll::DoOnAsyncScroll(TStringList& EventParams) {
    // FScrollMax holds the position of the last load, so scrolling back up and down again does not
    // load twice. With a range of 1000 and 80 percent, a position of 850 passes the threshold of
    // 800 and loads. The next load needs a position beyond 850 that also reaches 80 percent of the
    // range reported then.
    if (FLoadItems == liOnScroll && FScrollTop > FScrollMax &&
        FScrollTop >= static_cast<double>(FScrollEnd) * FLoadScrollPercent / 100.0) {
        FScrollMax = FScrollTop;
        AsyncInsertItemsAfter();
    }
    if (OnAsyncScroll) OnAsyncScroll(*this, EventParams);
}

void TQorContinuousScroll::DoOnAsyncLoadItems(TStringList& EventParams) {
    // A button at the bottom appends its items and one at the top inserts them above the list. In
    // the other load modes this callback adds nothing.
    if (FLoadItems == liOnButtonClick) AsyncInsertItems(FLoadItemsButton->Position == pBottom);
    if (OnAsyncLoadItems) OnAsyncLoadItems(*this, EventParams);
}

void TQorContinuousScroll::SetValue(const std::string& AValue) {
    TIWControl::SetValue(AValue);
    if (AValue.empty()) return;
    // Must be tested before the colon: the client's encoding leaves ":" alone, so an event's text
    // may contain one, while "^" inside a text is always escaped. An event looks like
    // click^btn1^3.
    if (AValue.find('^') != std::string::npos) {
        TStringList parts;
        SplitToList('^', AValue, &parts);
        if (parts.Count() != 3) BadScrollState();
        std::string type, id;
        if (!DecodePanelValue(parts[0], type) || !DecodePanelValue(parts[1], id)) BadScrollState();
        if (type.size() > kMaxEventText || id.size() > kMaxEventText) BadScrollState();
        // An item's number: within the items the list can ever hold.
        const std::int64_t index = StrictInt(parts[2]);
        if (index < -1 || index > FMaxItemCount) BadScrollState();
        // Assigned only after all three parts have passed, so a refused event leaves the previous
        // event fields whole.
        FEventType = std::move(type);
        FControlID = std::move(id);
        FControlIndex = static_cast<int>(index);
        return;
    }
    const std::size_t colon = AValue.find(':');
    if (colon == std::string::npos) {
        FScrollTop = Clamp(StrictInt(AValue), 0, kMaxScrollOffset);
        return;
    }
    // Both numbers are parsed before either is stored, so a malformed half changes neither field.
    const std::int64_t top = StrictInt(std::string_view(AValue).substr(0, colon));
    const std::int64_t end = StrictInt(std::string_view(AValue).substr(colon + 1));
    FScrollEnd = Clamp(end, 0, kMaxScrollOffset);
    // Limited by the range just stored, so the order of these two lines matters: "700:500" gives a
    // position of 500. A negative range, from content shorter than its frame, becomes 0 and so
    // does the position.
    FScrollTop = Clamp(top, 0, FScrollEnd);
}

}  // namespace qor
