/*
 * Shows a time line as a server-drawn picture that can be clicked and worked from the keyboard.
 * The Appearance holds the settings, and ApplyAppearance copies them into a drawing object that
 * makes the picture. The page's script posts a point as text; SetValue replays it as a mouse click
 * on the drawing object, whose events note what was hit. In a callback, DoAsyncTimeLineClick then
 * passes that note to the page's handler. FHoldChanges mutes the drawing object's reports during
 * the replay, except while a page handler runs.
 */
#include "controls/drawn/TimeLine.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

// ---- Appearance ------------------------------------------------------------------------------------

TQorSmoothTimeLineAppearance::TQorSmoothTimeLineAppearance(TQorSmoothTimeLine* AIWOwner, TIWAdvSmoothTimeLine* ADrawing)
    : FIWOwner(AIWOwner),
      FDefaultSectionFill(std::make_unique<TIWGDIPFILL>()),
      FDefaultIndicator(std::make_unique<TIWAdvSmoothTimeLineBarIndicator>(ADrawing)),
      FRange(std::make_unique<TIWAdvSmoothTimeLineRange>(ADrawing)),
      FRangeAppearance(std::make_unique<TIWAdvSmoothTimeLineRangeAppearance>(ADrawing)),
      FFill(std::make_unique<TIWGDIPFILL>()),
      FTimeLineBar(std::make_unique<TIWAdvSmoothTimeLineBar>(ADrawing)),
      FSections(std::make_unique<TIWAdvSmoothTimeLineBarSections>(ADrawing)),
      FIndicators(std::make_unique<TIWAdvSmoothTimeLineBarIndicators>(ADrawing)) {
    // The two fills are made without the drawing object, so these hooks are their way of reaching
    // the control.
    FRange->OnChange = [this](TPersistent&) { Changed(); };
    FRangeAppearance->OnChange = [this](TPersistent&) { Changed(); };
    FFill->OnChange = [this](TIWGDIPFILL&) { Changed(); };
    FDefaultSectionFill->OnChange = [this](TIWGDIPFILL&) { Changed(); };
}

TQorSmoothTimeLineAppearance::~TQorSmoothTimeLineAppearance() = default;

// Goes directly to the control, without the FHoldChanges test made in the drawing object's hook.
void TQorSmoothTimeLineAppearance::Changed() {
    if (FIWOwner) FIWOwner->TimeLineChanged();
}

// This and the setters below pass the held part by reference and never replace the object, so a
// reference obtained earlier keeps pointing at the part in use.
void TQorSmoothTimeLineAppearance::SetDefaultSectionFill(const TIWGDIPFILL& value) {
    CopyPart(*FDefaultSectionFill, value);
}
void TQorSmoothTimeLineAppearance::SetDefaultIndicator(const TIWAdvSmoothTimeLineBarIndicator& value) {
    CopyPart(*FDefaultIndicator, value);
}
void TQorSmoothTimeLineAppearance::SetRange(const TIWAdvSmoothTimeLineRange& value) { CopyPart(*FRange, value); }
void TQorSmoothTimeLineAppearance::SetRangeAppearance(const TIWAdvSmoothTimeLineRangeAppearance& value) {
    CopyPart(*FRangeAppearance, value);
}
void TQorSmoothTimeLineAppearance::SetFill(const TIWGDIPFILL& value) { CopyPart(*FFill, value); }
void TQorSmoothTimeLineAppearance::SetTimeLineBar(const TIWAdvSmoothTimeLineBar& value) {
    CopyPart(*FTimeLineBar, value);
}
void TQorSmoothTimeLineAppearance::SetTimeLineSections(const TIWAdvSmoothTimeLineBarSections& value) {
    CopyPart(*FSections, value);
}
void TQorSmoothTimeLineAppearance::SetTimeLineIndicators(const TIWAdvSmoothTimeLineBarIndicators& value) {
    CopyPart(*FIndicators, value);
}

// An unchanged margin causes no report and so no new picture.
void TQorSmoothTimeLineAppearance::SetVerticalMargin(int value) {
    if (value == FVerticalMargin) return;
    FVerticalMargin = value;
    Changed();
}

void TQorSmoothTimeLineAppearance::SetHorizontalMargin(int value) {
    if (value == FHorizontalMargin) return;
    FHorizontalMargin = value;
    Changed();
}

// ---- Web time line -----------------------------------------------------------------------------------

TQorSmoothTimeLine::TQorSmoothTimeLine() : FTimeLine(std::make_unique<TIWAdvSmoothTimeLine>()) {
    TIWAdvSmoothTimeLine& t = *FTimeLine;
    t.OnChange = [this](TPersistent&) {
        if (!FHoldChanges) TimeLineChanged();
    };
    t.SetTabStop(false);
    // FItemClicked tells the bar's own handler below that this click is already taken. The index
    // is noted even without a page handler, because the callback may still deliver it, and a bar
    // click noted earlier is dropped.
    t.OnIndicatorClick = [this](TPersistent& Sender, TIWAdvSmoothTimeLineBarIndicator& indicator) {
        FItemClicked = true;
        FTimeLineClickIndicator = indicator.Index();
        FTimeLineClicked = false;
        if (!OnIndicatorClick) return;
        // SetValue holds changes back during the click; the hold is lifted here so that what the
        // page's handler changes is reported.
        const TFlagScope counted(FHoldChanges, false);
        OnIndicatorClick(Sender, indicator);
    };
    // Works like the indicator's handler, with an index of its own.
    t.OnSectionClick = [this](TPersistent& Sender, TIWAdvSmoothTimeLineBarSection& section) {
        FItemClicked = true;
        FTimeLineClickSection = section.Index();
        FTimeLineClicked = false;
        if (!OnSectionClick) return;
        const TFlagScope counted(FHoldChanges, false);
        OnSectionClick(Sender, section);
    };
    // Handles a click on the line itself. If an indicator or section has already taken the same
    // click, nothing is noted and OnClick is not called.
    t.OnTimeLineClick = [this](TPersistent& Sender, TDateTime Position) {
        if (FItemClicked) return;
        FTimeLineClicked = true;
        FTimeLineClickPosition = Position;
        if (!OnClick) return;
        const TFlagScope counted(FHoldChanges, false);
        OnClick(Sender, Position);
    };
    // Made after the drawing object, whose pointer its parts are given.
    FAppearance = std::make_unique<TQorSmoothTimeLineAppearance>(this, FTimeLine.get());
    TakeDrawingSize(t.Width(), t.Height());
}

TQorSmoothTimeLine::~TQorSmoothTimeLine() {
    // Items leaving the Appearance report to the drawing object: nobody
    // listens any more.
    FTimeLine->OnChange = nullptr;
    // The Appearance goes first because its parts still refer to the drawing object.
    FAppearance.reset();
    FTimeLine.reset();
}

// Brings the drawing object in line with the control's size and the Appearance. The range is
// copied before the sections and indicators that lie on it.
void TQorSmoothTimeLine::ApplyAppearance() {
    TIWAdvSmoothTimeLine& t = *FTimeLine;
    const TQorSmoothTimeLineAppearance& a = *FAppearance;
    // The copies are bracketed so that the drawing object treats them as one update.
    t.BeginUpdate();
    t.SetWidth(Width());
    t.SetHeight(Height());
    t.DefaultSectionFill().Assign(a.DefaultSectionFill());
    t.DefaultIndicator().Assign(a.DefaultIndicator());
    t.Range().Assign(a.Range());
    t.RangeAppearance().Assign(a.RangeAppearance());
    t.Fill().Assign(a.Fill());
    t.SetVerticalMargin(a.VerticalMargin());
    t.SetHorizontalMargin(a.HorizontalMargin());
    t.TimeLineBar().Assign(a.TimeLineBar());
    t.TimeLineSections().Assign(a.TimeLineSections());
    t.TimeLineIndicators().Assign(a.TimeLineIndicators());
    // Positions are set again once the range and both lists are in place. Items are paired by
    // index, which relies on the Assign above giving both lists the same length.
    for (int i = 0; i < t.TimeLineIndicators().Count(); ++i)
        t.TimeLineIndicators().Items(i).SetPosition(a.TimeLineIndicators().Items(i).Position());
    t.EndUpdate();
}

// Styles the Appearance, not the drawing object, whose settings are overwritten by the next
// ApplyAppearance.
void TQorSmoothTimeLine::SetComponentStyle(TQVOStyle AStyle) {
    TQorSmoothTimeLineAppearance& a = *FAppearance;
    ApplyTimeLineStyle(AStyle, a.RangeAppearance(), a.Fill(), a.TimeLineBar().Fill(), a.DefaultSectionFill(),
                       a.DefaultIndicator());
    // Existing sections and indicators have looks of their own, so the new defaults are handed on
    // to them one by one.
    for (int i = 0; i < a.TimeLineSections().Count(); ++i)
        a.TimeLineSections().Items(i).SetFill(a.DefaultSectionFill());
    for (int i = 0; i < a.TimeLineIndicators().Count(); ++i)
        a.TimeLineIndicators().Items(i).AssignVisuals(a.DefaultIndicator());
    TimeLineChanged();
}

Status TQorSmoothTimeLine::SaveDrawing(const std::string& path) {
    return FTimeLine->SaveToImage(path, Width(), Height(), FImageType, FImageQuality);
}

// Delivers at most one noted click per call, looking for an indicator first, then a section, then
// the bar. The note is cleared before the handler runs, so the handler cannot meet the same click
// again.
void TQorSmoothTimeLine::DoAsyncTimeLineClick(TStringList&) {
    TIWAdvSmoothTimeLine& t = *FTimeLine;
    if (FTimeLineClickIndicator >= 0) {
        const int i = std::exchange(FTimeLineClickIndicator, -1);
        // The list may have shrunk since the click: index 2 with two indicators left is dropped
        // without a call.
        if (i < t.TimeLineIndicators().Count() && OnAsyncIndicatorClick)
            OnAsyncIndicatorClick(*this, t.TimeLineIndicators().Items(i));
    } else if (FTimeLineClickSection >= 0) {
        const int i = std::exchange(FTimeLineClickSection, -1);
        if (i < t.TimeLineSections().Count() && OnAsyncSectionClick)
            OnAsyncSectionClick(*this, t.TimeLineSections().Items(i));
    } else if (FTimeLineClicked) {
        FTimeLineClicked = false;
        if (OnAsyncClick) OnAsyncClick(*this, FTimeLineClickPosition);
    }
}

// Takes the text the page's script wrote, such as u@120;18: the semicolon is at 5 and the at sign
// at 1, so x is read from position 2 as 120 and y as 18.
void TQorSmoothTimeLine::SetValue(const std::string& AValue) {
    const std::size_t sep = AValue.find(kClickSeparator);
    // The script empties the field after a callback, so an empty value means no click. Text
    // without the separator is ignored too, and neither reaches the base class.
    if (AValue.empty() || sep == std::string::npos) return;
    const std::size_t at = AValue.find(kActSeparator);
    // The action before the point is optional: 120;18 is read from position 0.
    const std::size_t xStart = at != std::string::npos && at < sep ? at + 1 : 0;
    // Any posted point lies on the picture.
    const int x = std::clamp(ClickCoordinate(AValue.substr(xStart, sep - xStart)), 0, std::max(0, Width() - 1));
    // In a picture 400 wide, an x of 999 becomes 399 and -5 becomes 0; y is treated alike. The
    // inner max keeps the upper bound from falling below 0 for an empty control, which std::clamp
    // does not allow.
    const int y = std::clamp(ClickCoordinate(AValue.substr(sep + 1)), 0, std::max(0, Height() - 1));
    // Cleared for each click; a hit left over from the last one would make the bar's handler
    // ignore this one.
    FItemClicked = false;
    {
        // A posted click drags nothing, and the picture is drawn from the
        // Appearance: what the drawing object reports while it takes the
        // click is no change of the picture. What the page's handlers
        // change is.
        const TFlagScope hold(FHoldChanges, true);
        FTimeLine->DoMouseClick(TIWAdvSmoothTimeLine::mbLeft, false, x, y);
    }
    // The base gets the value last, when the click has been replayed and its target noted.
    TQorSmoothControl::SetValue(AValue);
}

// Builds the script for mouse and keyboard, followed by the pointer mark's element. Names begin
// with the control's HTML name, so several time lines can share a page.
std::string TQorSmoothTimeLine::MouseScript() const {
    const std::string& n = HTMLName();
    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\r\n"; };
    line("<script type=\"text/javascript\">");
    line("function " + n + "DoMouseEvent(e, act)");
    line("{");
    // Points of the picture itself, wherever the page placed it.
    line("var r = FindElem('" + n + "_IMG').getBoundingClientRect();");
    // With the picture's left edge at 410.4, a click at 530 gives 119.6 and is posted as 120.
    line("var x = Math.round(e.clientX - r.left);");
    line("var y = Math.round(e.clientY - r.top);");
    // This layout, action, at sign, x, semicolon, y, is what SetValue takes apart.
    line(" FindElem('" + n + "_INPUT').value = \"\"+act+\"@\"+x+\";\"+y");
    // In submit mode the click travels with the whole form; otherwise a callback carries it to
    // DoAsyncTimeLineClick.
    if (SubmitMode()) {
        line("return SubmitClick('" + n + "', 0, 'false');\r");
    } else {
        line(AsyncCall("onTimeLineClick", kAsyncHandler));
        // The callback took its copy of the form: the click is not sent twice.
        line("FindElem('" + n + "_INPUT').value = \"\";");
    }
    line("}");
    // The keyboard's pointer on the bar, a line drawn over the picture: the
    // arrows move it a day, Page Up and Page Down a month, Home and End to
    // the bar's ends; Up and Down to the previous or next indicator or
    // section; Enter or Space clicks where it stands.
    line(KeyScript());
    // -1 means the pointer has not been used yet. It is declared here and not in KeyScript, so the
    // refresh after a callback leaves the pointer where it is.
    line("var " + n + "KeyX = -1;");
    line("function " + n + "KeyMark(show)");
    line("{");
    line("var m = document.getElementById('" + n + "_MARK');");
    line("if (!m) return;");
    line("if (!show || " + n + "KeyX < 0) { m.style.display = 'none'; return; }");
    line("var b = " + n + "Bar;");
    // The 2 pixel line is centred on the pointer and stands out 4 pixels above and below the bar:
    // a bar at 20 with height 10 gives top 16 and height 18.
    line("m.style.left = (" + n +
         "KeyX - 1) + 'px'; m.style.top = (b[2] - 4) + 'px'; m.style.height = (b[3] + 8) + 'px';");
    line("m.style.display = 'block';");
    line("}");
    line("function " + n + "DoKey(e)");
    line("{");
    // An unused pointer starts from the bar's left end.
    line("var b = " + n + "Bar, x = " + n + "KeyX < 0 ? b[0] : " + n + "KeyX, k = e.key, i;");
    line("if (k == 'Enter' || k == ' ' || k == 'Spacebar') {");
    line("  e.preventDefault();");
    // Holding the key down clicks once. The default action is already prevented above, so a held
    // Space does not scroll the page either.
    line("  if (e.repeat) return false;");
    line("  var r = FindElem('" + n + "_IMG').getBoundingClientRect();");
    line("  " + n + "KeyX = x;");
    // The picture's offset is added because DoMouseEvent subtracts it again, so the point arrives
    // as the pointer's x and the bar's middle. Without submit mode that function returns nothing,
    // and the handler answers false.
    line("  return " + n + "DoMouseEvent({clientX: r.left + x, clientY: r.top + b[4]}, 'u') || false;");
    line("}");
    // A month counts as 30 days: at 4.5 pixels a day, Page Down moves 135 pixels.
    line("var moves = {ArrowLeft: -1, ArrowRight: 1, PageUp: -30, PageDown: 30};");
    line("if (moves[k] !== undefined) x += moves[k] * " + n + "Day;");
    line("else if (k == 'Home') x = b[0];");
    line("else if (k == 'End') x = b[1];");
    // The items are sorted, so the first one beyond x is the nearest to the right. If there is
    // none, x stays. ArrowUp searches from the other end.
    line("else if (k == 'ArrowDown') { for (i = 0; i < " + n + "Items.length; i++) if (" + n +
         "Items[i] > x) { x = " + n + "Items[i]; break; } }");
    line("else if (k == 'ArrowUp') { for (i = " + n + "Items.length - 1; i >= 0; i--) if (" + n +
         "Items[i] < x) { x = " + n + "Items[i]; break; } }");
    // Other keys, Tab among them, keep their usual effect.
    line("else return true;");
    line("e.preventDefault();");
    // Keeps the pointer on the bar however far a key would carry it.
    line(n + "KeyX = Math.round(Math.max(b[0], Math.min(b[1], x)));");
    line(n + "KeyMark(true);");
    line("return false;");
    line("}");
    line("</script>");
    // Shown while the picture has the keyboard's focus; the mouse goes
    // through it.
    line("<div id=\"" + n +
         "_MARK\" style=\"display:none;position:absolute;width:2px;background:#0B3D91;"
         "box-shadow:0 0 0 1px #FFFFFF;pointer-events:none;z-index:1\"></div>");
    return s;
}

// The data DoKey and KeyMark work with, taken from the drawing object's present geometry. It is
// kept apart from the functions so that a callback can send it again by itself.
std::string TQorSmoothTimeLine::KeyScript() const {
    const std::string& n = HTMLName();
    const TIWAdvSmoothTimeLine& t = *FTimeLine;
    const TGPRectF bar = t.GetBarRect();
    const long mid = std::lround(bar.Y + bar.Height / 2.0);
    const TDateTime from = t.Range().RangeFrom();
    // The width of a day in pixels, never below 1 so that an arrow key still moves the rounded
    // pointer. Ten years on a bar of 365 pixels come to about 0.1 and are raised to 1.
    const double day = std::max(1.0, t.DateTimeToX(from + 1) - t.DateTimeToX(from));
    // The points a click hits the items at: an indicator's, a section's
    // middle, left to right.
    std::vector<long> points;
    points.reserve(static_cast<size_t>(t.TimeLineIndicators().Count()) +
                   static_cast<size_t>(t.TimeLineSections().Count()));
    for (int i = 0; i < t.TimeLineIndicators().Count(); ++i)
        points.push_back(std::lround(t.DateTimeToX(t.TimeLineIndicators().Items(i).Position())));
    for (int i = 0; i < t.TimeLineSections().Count(); ++i) {
        // A section from 100 with a width of 40 is represented by 120.
        const TGPRectF r = t.TimeLineSections().Items(i).SectionRect();
        points.push_back(std::lround(r.X + r.Width / 2.0));
    }
    // Indicators and sections were added as two runs, while DoKey's searches need one ascending
    // row. Equal points do no harm, as the searches skip values equal to x.
    std::sort(points.begin(), points.end());
    std::string items;
    for (const long x : points) items += (items.empty() ? "" : ",") + std::to_string(x);
    // The bar is sent as left, right, top, height and middle: one at 20, 30 sized 360 x 10 becomes
    // 20, 380, 30, 10, 35.
    return "var " + n + "Bar = [" + std::to_string(std::lround(bar.X)) + "," +
           std::to_string(std::lround(bar.X + bar.Width)) + "," + std::to_string(std::lround(bar.Y)) + "," +
           std::to_string(std::lround(bar.Height)) + "," + std::to_string(mid) + "];\r" + "var " + n +
           "Day = " + std::to_string(day) + ";\r" + "var " + n + "Items = [" + items + "];\r";
}

// Run after a callback: empties the posted point so it is not sent again, and renews the bar, day
// width and items in case they have moved.
std::string TQorSmoothTimeLine::AsyncScript() const {
    return "FindElem(\"" + HTMLName() + "_INPUT\").value = \"\";\r" + KeyScript();
}

std::unique_ptr<TIWHTMLTag> TQorSmoothTimeLine::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    RegisterAsync(AContext, kAsyncHandler, [this](TStringList& params) { DoAsyncTimeLineClick(params); });
    // The picture is requested before MouseScript runs, since the key data in the script is read
    // from the drawing object that makes the picture.
    const std::string url = ImageURL(SaveImageToCache());
    // The mark is shown on focus and hidden on blur. The key handler's answer is returned to the
    // browser, so a false stops the key's default action.
    return ClickableImage(url, MouseScript(), n + "DoMouseEvent(event, 'u')", "return " + n + "DoKey(event)",
                          {{"onblur", n + "KeyMark(false)"},
                           {"onfocus", n + "KeyMark(true)"},
                           {"aria-label", "Time line: the arrow keys move the pointer, Enter clicks"}});
}

}  // namespace qor
