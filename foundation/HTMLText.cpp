/*
 * Lays out and draws a string of simple HTML-like markup on a canvas and reports its size, plain
 * text and anchors. DrawHTMLText resets the result and gives the text to a TPainter, whose Run
 * rewrites entities and line ends first and then goes line by line. A line passes through Pass
 * twice: once to measure it and find its end, once to draw it or test the mouse point at its
 * aligned place. Both passes send tags to ApplyTag, which changes a shared TState, so Run puts
 * that state back before the second pass.
 */
#include "foundation/HTMLText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "foundation/HTMLPicture.h"

namespace qor {
namespace {

// Bullet indent per list level, in pixels.
constexpr int kListIndent = 12;
// What the system text routine puts where it cuts a line.
constexpr const char* kEllipsis = "...";
// Picture sizes are given for this resolution.
constexpr int kDesignPixelsPerInch = 96;
// Point sizes of the FONT tag's SIZE 1 to 5.
constexpr std::array<int, 5> kFontSizes = {8, 10, 12, 14, 16};

struct TNamedColor {
    std::string_view Name;
    TColor Color;
};
// Red is in the lowest byte and blue in the highest of the three, so clred is 0x0000FF. The names
// must stay in lower case, because HTMLColorByName lowers the name it looks for before comparing.
constexpr TNamedColor kColorNames[] = {
    {"clred", 0x0000FF},    {"clblack", 0x000000},  {"clblue", 0xFF0000},    {"clgreen", 0x008000},
    {"claqua", 0xFFFF00},   {"clyellow", 0x00FFFF}, {"clfuchsia", 0xFF00FF}, {"clwhite", 0xFFFFFF},
    {"clsilver", 0xC0C0C0}, {"clgray", 0x808080},   {"clolive", 0x008080},   {"clnavy", 0x800000},
    {"clpurple", 0x800080}, {"clteal", 0x808000},   {"clmaroon", 0x000080},  {"cllime", 0x00FF00},
};
// System colours 1 to 24 in this order.
constexpr std::string_view kSystemColorNames[] = {
    "clbackground",
    "clactivecaption",
    "clinactivecaption",
    "clmenu",
    "clwindow",
    "clwindowframe",
    "clmenutext",
    "clwindowtext",
    "clcaptiontext",
    "clactiveborder",
    "clinactiveborder",
    "clappworkspace",
    "clhighlight",
    "clhighlighttext",
    "clbtnface",
    "clbtnshadow",
    "clgraytext",
    "clbtntext",
    "clinactivecaptiontext",
    "clbtnhighlight",
    "cl3ddkshadow",
    "cl3dlight",
    "clinfotext",
    "clinfobk",
};

// Works byte by byte, so the result has the same length and a position found in it is valid in the
// original too; QuotedAfter depends on that. The cast is needed because toupper is undefined for
// negative char values.
std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string Lower(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = char(std::tolower(static_cast<unsigned char>(c)));
    return u;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as an empty one is found at every
// position.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

// One sweep: the first occurrence of each entity, case ignored.
bool ReplaceEntitiesOnce(std::string& s) {
    // The ampersand entity becomes two ampersands because Shown later turns a pair into one
    // visible character; a single one would be taken as a marker and vanish. Each replacement is
    // shorter than its entity, so repeated sweeps come to an end.
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&&"},      {"&quot;", "\""},     {"&sect;", "\u00A7"},  {"&permil;", "\u2030"}, {"&reg;", "\u00AE"},
        {"&copy;", "\u00A9"}, {"&para;", "\u00B6"}, {"&trade;", "\u2122"}, {"&euro;", "\u20AC"},
    };
    bool changed = false;
    const std::string lower = Lower(s);
    // Positions in hits refer to the text before the sweep; shift corrects them for what was
    // replaced so far. It is unsigned and wraps around, but the sum with a position comes out
    // right: a 5-byte entity at 0 replaced by 2 bytes gives a shift of -3, so a hit at 5 is
    // replaced at 2.
    std::size_t shift = 0;
    std::vector<std::pair<std::size_t, std::size_t>> hits;  // position, entity index
    for (std::size_t i = 0; i < std::size(kEntities); ++i) {
        const std::size_t p = lower.find(kEntities[i].first);
        if (p != std::string::npos) hits.emplace_back(p, i);
    }
    // Replacing from left to right is what makes one running shift enough, so the hits must be in
    // order of position, not of the entity table.
    std::sort(hits.begin(), hits.end());
    std::size_t lastEnd = 0;
    for (auto [p, i] : hits) {
        if (p < lastEnd) continue;  // overlapping matches wait for the next sweep
        const auto& [from, to] = kEntities[i];
        s.replace(p + shift, from.size(), to);
        shift += to.size();
        shift -= from.size();
        lastEnd = p + from.size();
        changed = true;
    }
    return changed;
}

// The text as the system's text routine shows it: "&&" is one "&", a lone
// "&" marks the next character and is not shown.
std::string Shown(std::string_view run) {
    std::string out;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (run[i] != '&') {
            out += run[i];
        } else if (i + 1 < run.size() && run[i + 1] == '&') {
            out += '&';
            // The second half of a pair is stepped over so that it does not count as the start of
            // another. Three ampersands before an x give one ampersand and then the x.
            ++i;
        }
    }
    return out;
}

// Leading decimal digits after blanks; 0 when there are none. Capped so
// that no markup makes a giant number.
int LeadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    // The cap is applied after each digit, so the product in the next step stays near a million
    // however many digits follow. A text such as "42px" gives 42, while "-5" gives 0 because the
    // sign is not a digit.
    long long n = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        n = std::min(n * 10 + (s[i] - '0'), 100000LL);
    return int(n);
}

// The text between the first two double quotes after `name`; empty when the
// name or the quotes are missing.
std::string QuotedAfter(std::string_view tag, std::string_view upperTag, std::string_view name) {
    // The name is sought in the upper-case copy, but the value is cut from the original tag so
    // that it keeps its case. Both views must therefore have the same length, and the name must be
    // given in the case of the second one.
    const std::size_t p = upperTag.find(name);
    if (p == std::string_view::npos) return {};
    const std::size_t q1 = tag.find('"', p + name.size());
    if (q1 == std::string_view::npos) return {};
    const std::size_t q2 = tag.find('"', q1 + 1);
    if (q2 == std::string_view::npos) return {};
    return std::string(tag.substr(q1 + 1, q2 - q1 - 1));
}

bool HasAttr(std::string_view upperTag, std::string_view name) { return upperTag.find(name) != std::string_view::npos; }

// A number sign anywhere in the value makes it a hexadecimal colour, read from that sign on;
// anything else is looked up by name, and an unknown or empty name gives black.
TColor AttrColor(std::string_view value) {
    const std::string u = Upper(value);
    if (u.find('#') != std::string::npos) return HTMLHexColor(u.substr(u.find('#')));
    return HTMLColorByName(value);
}

// A picture source names a file inside the cache's folder: no absolute
// path and no step up.
bool InsideFolder(std::string_view source) {
    if (source.empty() || source[0] == '/' || source[0] == '\\' || source.find(':') != std::string_view::npos)
        return false;
    // Only a whole path step equal to two dots is refused: "a/../b" fails at its second step,
    // while "a..b" passes. The last step runs to the end of the text, after which start lies past
    // the size and the loop ends.
    std::size_t start = 0;
    while (start <= source.size()) {
        std::size_t end = source.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = source.size();
        if (source.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

enum class TAlignment { Left, Right, Center };

struct TRunFont {
    std::string Name;
    int Size = TFont::DefaultSize;
    TColor Color = clBlack;
    TFontStyles Style;
};

// Everything tags change; copied before a line is measured so that the
// drawing pass starts from the same state.
struct TState {
    TRunFont Font;
    TColor Brush = clNone;
    bool InAnchor = false;
    std::string AnchorValue;
    // Counts opened anchors from 1 and goes on over line ends. The drawing pass starts from the
    // same count as the measuring pass, so an anchor has the same number in both.
    int AnchorCount = 0;
    int AnchorStart = 0;
    bool Sub = false, Sup = false, Shadow = false, Hidden = false, ErrorMark = false;
    int ListLevel = 0;
    int ImageCount = 0;
    TAlignment Align = TAlignment::Left;
    int Indent = 0;
    bool ParaBackground = false;
    // Colours saved when a tag opens and put back when it closes, one value for each kind of tag.
    // HighlightText stays clNone until a highlight has opened, which CloseTag uses to ignore a
    // closing tag without an opening one.
    TColor ParaBrush = clNone, FontBrush = clNone, HighlightBrush = clNone, HighlightText = clNone;
    TColor HoverBrush = clNone, HoverText = clNone;
    int Rotation = 0;
};

// The measuring pass fills this in, and the drawing pass gets a copy to place its runs by. Heights
// have to be complete before anything is drawn, because a tall run or picture late in the line
// moves the bottom of what stands before it.
struct TLine {
    int Width = 0;
    int Height = 0;
    int SupAllowance = 0;
    int SubAllowance = 0;
    // How far text is lifted above the line's bottom when a picture on the line is aligned to the
    // top or middle.
    int Raise = 0;
    bool EndsInBlank = false;
    bool HasText = false;
    bool HasBullet = false;
    // Without word wrap the text did not fit: the line ends in an ellipsis.
    bool Cut = false;
};

// LineBreak ends the line after the tag, which is used up. LineFull ends it before the tag, which
// stays in the text and is read again as the start of the next line.
enum class TTagEffect { Continue, LineBreak, LineFull, DropRest };

// Serves one call. It holds references to the canvas, the options and the result, so these must
// outlive it, while the rectangle is copied.
class TPainter {
public:
    TPainter(TPaintCanvas& canvas, const TRect& rect, const THTMLTextOptions& options, THTMLTextResult& result)
        : c_(canvas), rect_(rect), o_(options), r_(result) {
        st_.Font = {canvas.Font.Name(), canvas.Font.Size(), canvas.Font.Color(), canvas.Font.Style()};
        callFont_ = st_.Font;
        callBrush_ = canvas.Brush.Color;
        callBrushStyle_ = canvas.Brush.Style;
        // Measured in the caller's font before any tag changes it. It is the least height of a
        // line, the height reported for an empty text, and the height of the band in which anchors
        // are hit.
        ghHeight_ = canvas.TextHeight("gh");
    }

    // Being a destructor, it also puts the canvas back when an exception leaves Run.
    ~TPainter() {
        // Unclosed tags end with the call.
        Apply(callFont_);
        c_.Brush.Color = callBrush_;
        c_.Brush.Style = callBrushStyle_;
        c_.FontRotation = 0;
    }

    // Takes the text by value because Prepare rewrites it. From then on rest is a view into that
    // copy, so the string must not change while the loop runs. Answers whether the point in the
    // options lies on an anchor.
    bool Run(std::string text) {
        Prepare(text);
        int top = rect_.Top;
        std::string_view rest = text;
        while (!rest.empty()) {
            const TState start = st_;
            TLine line;
            // Measuring gives the line's size and the number of bytes it uses. The second pass
            // gets exactly those bytes and so does not have to decide again where to break.
            const std::size_t used = Pass(rest, false, line, rect_.Left + 1, top);
            const std::string_view consumed = rest.substr(0, used);
            rest = rest.substr(used);
            if (dropRest_) rest = {};
            int left = rect_.Left + 1;
            // With a rectangle 100 wide and a line of 40, 60 pixels are free: centred text starts
            // 30 pixels further right, right-aligned text 40 pixels before the right edge. A line
            // too wide for the rectangle stays at the left, so its start remains visible.
            const int free = rect_.Width() - line.Width;
            // The line's own paragraph tag already counts for it.
            if (st_.Align == TAlignment::Right && rect_.Right - line.Width > rect_.Left)
                left = rect_.Right - line.Width;
            else if (st_.Align == TAlignment::Center && free > 0)
                left += free / 2;
            left += st_.Indent;
            // Measuring only, the second pass still runs unseen: it alone
            // knows where each anchor's runs stand on the aligned line.
            {
                const TState measured = st_;
                st_ = start;
                TLine drawn = line;
                Pass(consumed, true, drawn, left, top);
                // The next line carries on from the state the measuring pass ended with.
                st_ = measured;
            }
            // Space for raised and lowered text is added to the line height instead of being taken
            // from it: a height of 16 with 4 above and 4 below makes 24.
            const int full = line.Height + line.SupAllowance + line.SubAllowance;
            top += full;
            r_.Height += full;
            r_.Width = std::max(r_.Width, line.Width);
            // Once drawing has passed the bottom edge, the remaining lines are skipped. When the
            // height is asked for, they still count and the loop goes on.
            if (top > rect_.Bottom && !o_.CheckHeight) break;
            if (used == 0) break;  // nothing consumed: stop rather than loop
        }
        if (r_.Height == 0) r_.Height = ghHeight_;
        return hit_;
    }

private:
    // Entities go first, as single sweeps are repeated until one changes nothing; guard bounds the
    // number of sweeps by the length of the text. Line ends come last, so that the BR tags put in
    // for them are not touched by the earlier steps.
    void Prepare(std::string& s) {
        if (s.find('&') != std::string::npos)
            for (std::size_t guard = 0; guard <= s.size() && ReplaceEntitiesOnce(s); ++guard) {
            }
        // The first tag that begins with a number sign loses its angle brackets and so becomes
        // plain text instead of being read as a tag.
        const std::size_t hash = s.find("<#");
        if (hash != std::string::npos) {
            s.erase(hash, 1);
            const std::size_t gt = s.find('>', hash);
            if (gt != std::string::npos) s.erase(gt, 1);
        }
        // A carriage return makes the line break and a line feed is dropped, so a pair of both
        // gives one break, and a line feed alone gives none.
        ReplaceAll(s, "\r", "<BR>");
        s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    }

    void Apply(const TRunFont& f) {
        c_.Font.SetName(f.Name);
        c_.Font.SetSize(f.Size);
        c_.Font.SetColor(f.Color);
        c_.Font.SetStyle(f.Style);
    }

    void SetStyle(TFontStyle s, bool on) {
        if (on)
            st_.Font.Style.Include(s);
        else
            st_.Font.Style.Exclude(s);
    }

    // Lays out (draw false) or draws one line; answers the bytes consumed.
    std::size_t Pass(std::string_view text, bool draw, TLine& line, int left, int top) {
        // Text is measured with whatever font the canvas holds, so the state's font must be set
        // before the first run, in the measuring pass too.
        Apply(st_.Font);
        int x = left;
        // Means something in the drawing pass only, where the line already carries its measured
        // heights.
        const int lineBottom = top + line.Height + line.SupAllowance + line.SubAllowance;
        if (!draw) {
            line = TLine{};
            line.Height = ghHeight_;
        }
        // Paints the band for a paragraph opened on an earlier line, before any run covers it. A
        // paragraph opened on this line has its band painted by its own tag.
        if (draw && st_.ParaBackground && st_.Brush != clNone) FillBand(top);
        // An anchor carried over from the line above starts at this line's start.
        if (draw && st_.InAnchor) st_.AnchorStart = left;
        std::size_t pos = 0;
        int measuredWidth = 0;
        bool lineBreak = false;
        while (pos < text.size() && !lineBreak) {
            std::size_t lt = text.find('<', pos);
            if (lt == std::string_view::npos) lt = text.size();
            std::size_t end = lt;
            if (o_.WordWrap) {
                // With word wrap a run is one word with the blank after it, so the line can end
                // behind any blank. Without it a run reaches up to the next tag.
                const std::size_t blank = text.find(' ', pos);
                if (blank != std::string_view::npos && blank < lt) end = blank + 1;
            }
            std::string run(text.substr(pos, end - pos));
            if (!run.empty()) {
                // These entities are replaced only after the run has been cut out. An angle
                // bracket made here can no longer open a tag, and a non-breaking space was not
                // seen by the search for a blank, so the line does not break there.
                ReplaceAll(run, "&nbsp;", " ");
                ReplaceAll(run, "&lt;", "<");
                ReplaceAll(run, "&gt;", ">");
                const std::string shown = Shown(run);
                const int h = c_.TextHeight(shown);
                // Hidden text has no width and is not drawn, but it still counts for the line's
                // height and goes into the plain text.
                const int w = st_.Hidden ? 0 : c_.TextWidth(shown);
                if (!draw) {
                    // In a rectangle 100 wide with 80 used, a run of 30 does not fit and moves to
                    // the next line. It stays if it is as wide as the rectangle itself, since no
                    // line would hold it, or if the run before it ended without a blank, since a
                    // tag then stands inside a word.
                    const int prior = measuredWidth;
                    // Without word wrap nothing moves to another line, so a
                    // run that passes the right edge is where the line is cut.
                    const bool fits = prior + w < rect_.Width() ||
                                      (o_.WordWrap && (w >= rect_.Width() || (line.HasText && !line.EndsInBlank)));
                    if (!fits && o_.WordWrap) break;
                    line.Height = std::max(line.Height, h);
                    if (st_.Sub) line.SubAllowance = std::max(line.SubAllowance, h / 4);
                    if (st_.Sup) line.SupAllowance = std::max(line.SupAllowance, h / 4);
                    // Added only while measuring and only once the run has its place, so neither
                    // the second pass nor a run moved to the next line puts text in twice.
                    r_.PlainText += run;
                    measuredWidth += w;
                    line.HasText = true;
                    line.EndsInBlank = run.back() == ' ';
                    // The run that did not fit is used up as well, so that the drawing pass gets
                    // it and can shorten it.
                    pos = end;
                    if (!fits) {  // without word wrap the rest goes
                        dropRest_ = true;
                        line.Cut = true;
                        break;
                    }
                } else {
                    if (line.Cut && !st_.Hidden && x + w + c_.TextWidth(kEllipsis) > rect_.Right) {
                        // The last run shown: cut with an ellipsis that ends
                        // by the right edge. A run that leaves no room for a
                        // whole ellipsis after it takes it, so that it is
                        // never clipped away.
                        const std::string cut = Ellipsized(shown, rect_.Right - x);
                        if (!st_.Hidden) DrawRun(cut, x, c_.TextWidth(cut), h, top, lineBottom, line);
                        pos = text.size();
                        break;
                    }
                    if (!st_.Hidden) DrawRun(shown, x, w, h, top, lineBottom, line);
                    x += w;
                    pos = end;
                }
            }
            if (pos < text.size() && text[pos] == '<' && pos == lt) {
                // Two characters or fewer cannot hold a complete tag, so such a rest is swallowed
                // and not shown.
                if (text.size() - pos <= 2) {
                    pos = text.size();
                    break;
                }
                const std::size_t gt = text.find('>', pos);
                const std::string_view tag =
                    text.substr(pos, gt == std::string_view::npos ? text.size() - pos : gt - pos + 1);
                // A tag that is never closed swallows the text up to its end; nothing of it is
                // drawn.
                if (gt == std::string_view::npos) {
                    pos = text.size();
                    dropRest_ = !draw;
                    break;
                }
                // Measuring keeps its progress in measuredWidth and leaves x alone, while drawing
                // moves x. ApplyTag gets the width used so far in both cases and may change it.
                int width = draw ? x - left : measuredWidth;
                const TTagEffect effect = ApplyTag(tag, draw, line, x, width, top, lineBottom, left);
                if (!draw) measuredWidth = width;
                // Leaving before pos moves on keeps the tag in the text for the next line.
                if (effect == TTagEffect::LineFull && !draw) break;
                pos = gt + 1;
                if (effect == TTagEffect::LineBreak) lineBreak = true;
            }
        }
        if (!draw) {
            // The blank at which a line was wrapped is not counted, as it would push right-aligned
            // and centred text to the left.
            if (line.EndsInBlank) measuredWidth -= c_.TextWidth(" ");
            line.Width = std::max(0, measuredWidth);
        }
        return pos;
    }

    // The second pass draws unless it only measures (the hot-spot check, or
    // measuring only).
    bool Paints() const { return !o_.CheckHotSpot && !o_.CheckHeight; }

    // Covers the full width of the rectangle at the height of one text line, whatever the width of
    // the text.
    void FillBand(int top) {
        if (!Paints()) return;
        c_.Brush = {st_.Brush, TBrushStyle::bsSolid};
        c_.FillRect(Rect(rect_.Left, top, rect_.Right, top + ghHeight_));
    }

    // The longest start of the text that fits the width with the ellipsis
    // after it (the ellipsis alone when nothing does). Widths grow with the
    // start's length, so halving finds it in a logarithmic number of measures.
    std::string Ellipsized(const std::string& text, int width) {
        // Ends of whole UTF-8 characters: where a start may be cut.
        std::vector<std::size_t> cuts;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a cut is allowed only before a
        // byte of another form or at the end of the text.
        for (std::size_t i = 1; i <= text.size(); ++i)
            if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
        std::size_t fit = 0, over = cuts.size();  // cuts below fit fit, from over on they do not
        while (fit < over) {
            // With four cuts of which two fit, the third is tried first and fails, then the second
            // fits, which leaves fit at 2. The text is then cut at entry fit - 1, the second one.
            const std::size_t mid = fit + (over - fit) / 2;
            if (c_.TextWidth(text.substr(0, cuts[mid]) + kEllipsis) <= width)
                fit = mid + 1;
            else
                over = mid;
        }
        return fit == 0 ? std::string(kEllipsis) : text.substr(0, cuts[fit - 1]) + kEllipsis;
    }

    // Where the run's lower edge lies. In a line with a text height of 16 and 4 pixels added above
    // and below, normal text ends 20 below the top, raised text at 16 and lowered text at 24.
    int RunBottom(int lineBottom, const TLine& line) const {
        int bottom = lineBottom - line.SubAllowance - line.Raise;
        if (st_.Sup) bottom -= line.SupAllowance;
        if (st_.Sub) bottom += line.SubAllowance;
        return bottom;
    }

    // The anchor tests come before the check for painting, because a call that only looks for the
    // hot spot gets its answer from here.
    void DrawRun(const std::string& shown, int x, int w, int h, int top, int lineBottom, const TLine& line) {
        const int base = lineBottom - line.Raise;
        // An anchor's run is hit within the band of one text line above the
        // line's (raised) bottom.
        if (st_.InAnchor && o_.X >= x && o_.X < x + w && o_.Y >= base - ghHeight_ && o_.Y <= base) {
            hit_ = true;
            r_.AnchorValue = st_.AnchorValue;
            r_.MouseAnchor = st_.AnchorCount;
            // Until the anchor closes on this line, its rectangle ends here.
            r_.HoverRect = Rect(st_.AnchorStart, top, x + w, lineBottom);
            hoverAnchor_ = st_.AnchorCount;
        }
        // FocusAnchor counts from 0 while anchors are numbered from 1, hence the added one.
        // HoverAnchor is compared without it.
        if (st_.InAnchor && st_.AnchorCount == o_.FocusAnchor + 1 && !o_.CheckHeight)
            r_.FocusAnchorValue = st_.AnchorValue;
        if (!Paints()) return;
        // Runs of different heights on a line share their lower edge, so the top is worked out
        // from the bottom.
        const int y = RunBottom(lineBottom, line) - h;
        if (st_.Brush != clNone) {
            c_.Brush = {st_.Brush, TBrushStyle::bsSolid};
            c_.FillRect(Rect(x, y, x + w, y + h));
        }
        c_.FontRotation = st_.Rotation;
        // The shadow is drawn first so that the text lies over it, and the text's own colour has
        // to be set again afterwards.
        if (st_.Shadow && o_.ShadowOffset) {
            c_.Font.SetColor(o_.ShadowColor);
            c_.TextRect(rect_, x + o_.ShadowOffset, y + o_.ShadowOffset, shown);
            c_.Font.SetColor(st_.Font.Color);
        }
        c_.TextRect(rect_, x, y, shown);
        c_.FontRotation = 0;
        if (st_.InAnchor && st_.AnchorCount == o_.FocusAnchor + 1)
            c_.DrawFocusRect(Rect(x - 1, base - ghHeight_, x + w + 1, base));
        if (st_.ErrorMark) {
            c_.Pen = {clRed, 1, TPenStyle::psSolid};
            c_.MoveTo(x, lineBottom - 1);
            // Draws a zigzag in steps of two pixels, switching between one and three pixels above
            // the line's bottom.
            for (int px = x, up = 0; px < x + w; px += 2, up ^= 1) c_.LineTo(px + 2, lineBottom - 1 - 2 * up);
        }
    }

    TColor ColorOr(TColor value) const { return o_.IgnoreColors ? st_.Font.Color : value; }

    // Works on the state, and on x when drawing or the width when measuring. What a tag adds to x
    // must equal what it added to the width, or the drawn line no longer matches its measured
    // place.
    TTagEffect ApplyTag(std::string_view tag, bool draw, TLine& line, int& x, int& width, int top, int lineBottom,
                        int left) {
        const std::string u = Upper(tag);
        const bool closing = u.size() > 1 && u[1] == '/';
        // The name keeps everything behind it, including the closing bracket. A comparison with
        // the bracket therefore matches a bare tag only, which tells B from BR or S from SUB.
        const std::string_view name = std::string_view(u).substr(closing ? 2 : 1);
        if (closing) {
            // The mouse was found on this anchor, so its rectangle now grows from the run under
            // the point to the anchor's real end.
            if (draw && st_.InAnchor && StartsWith(name, "A") && hoverAnchor_ == st_.AnchorCount) {
                r_.HoverRect = Rect(st_.AnchorStart, top, x, lineBottom);
                hoverAnchor_ = -1;
            }
            return CloseTag(name, draw);
        }
        switch (name.empty() ? '\0' : name[0]) {
            case 'A': {
                ++st_.AnchorCount;
                if (!draw) r_.AnchorCount = std::max(r_.AnchorCount, st_.AnchorCount);
                st_.InAnchor = true;
                st_.AnchorStart = x;
                // The anchor's value is the first quoted text in the tag, whatever attribute it
                // belongs to; without two quotes it is empty.
                const std::size_t q1 = tag.find('"');
                const std::size_t q2 = q1 == std::string_view::npos ? q1 : tag.find('"', q1 + 1);
                st_.AnchorValue =
                    q2 == std::string_view::npos ? std::string() : std::string(tag.substr(q1 + 1, q2 - q1 - 1));
                if (!o_.HoverStyleOnly || st_.AnchorCount == o_.HoverAnchor) {
                    SetStyle(fsUnderline, true);
                    st_.HoverBrush = st_.Brush;
                    st_.HoverText = st_.Font.Color;
                    if (o_.HoverColor != clNone) st_.Brush = o_.HoverColor;
                    if (o_.HoverFontColor != clNone) st_.Font.Color = o_.HoverFontColor;
                }
                // Unless colours are ignored, the anchor colour is set last and replaces a hover
                // font colour. The anchor under the mouse is left out when only that one gets the
                // hover style.
                if (!o_.IgnoreColors && !(o_.HoverStyleOnly && st_.AnchorCount == o_.HoverAnchor))
                    st_.Font.Color = o_.AnchorColor;
                break;
            }
            case 'B':
                if (StartsWith(name, "B>")) {
                    SetStyle(fsBold, true);
                } else if (StartsWith(name, "BR")) {
                    // Carriage returns in the text became BR tags in Prepare, so the plain text
                    // gets them back here.
                    if (!draw) r_.PlainText += "\r";
                    return TTagEffect::LineBreak;
                } else if (StartsWith(name, "BL")) {
                    // In the dark phase of blinking the text takes the caller's brush colour but
                    // keeps its room, so the layout does not jump.
                    if (!o_.BlinkVisible) st_.Font.Color = callBrush_;
                } else if (StartsWith(name, "BO") && draw && Paints()) {
                    // Fills the whole rectangle at the moment the tag is met, so it covers
                    // anything already drawn; the tag belongs at the start of the text.
                    if (HasAttr(u, "BGCOLOR")) {
                        c_.Brush = {AttrColor(QuotedAfter(tag, u, "BGCOLOR")), TBrushStyle::bsSolid};
                        c_.FillRect(rect_);
                    }
                    const std::string background = QuotedAfter(tag, u, "BACKGROUND");
                    if (const TRasterImage* picture = Picture(background)) TileOver(*picture);
                }
                break;
            case 'E':
                if (draw) st_.ErrorMark = true;
                break;
            case 'F':
                if (HasAttr(u, "FACE")) st_.Font.Name = QuotedAfter(tag, u, "FACE");
                // The leading blank in the name keeps this from matching the end of BGCOLOR.
                if (!o_.IgnoreColors && HasAttr(u, " COLOR")) st_.Font.Color = AttrColor(QuotedAfter(tag, u, " COLOR"));
                if (!o_.IgnoreColors && HasAttr(u, "BGCOLOR") && draw) {
                    st_.FontBrush = st_.Brush;
                    st_.Brush = AttrColor(QuotedAfter(tag, u, "BGCOLOR"));
                }
                if (const std::size_t p = u.find("SIZE"); p != std::string::npos) {
                    std::string_view v = std::string_view(u).substr(p + 4);
                    if (const std::size_t eq = v.find('='); eq != std::string_view::npos) v = v.substr(eq + 1);
                    while (!v.empty() && (v[0] == ' ' || v[0] == '"')) v.remove_prefix(1);
                    const int n = LeadingNumber(v);
                    // Sizes 1 to 5 are steps of the table, so 3 gives 12 points. Greater numbers
                    // are taken as points up to 200, and a value without digits counts as 0 and
                    // gives 1.
                    st_.Font.Size = n >= 1 && n <= 5 ? kFontSizes[n - 1] : std::clamp(n, 1, 200);
                }
                Apply(st_.Font);
                break;
            case 'H':
                if (StartsWith(name, "HI")) {
                    if (draw) {
                        st_.HighlightBrush = st_.Brush;
                        st_.HighlightText = st_.Font.Color;
                        // Set only when drawing, since colours do not affect the layout.
                        st_.Brush = clHighlight;
                        st_.Font.Color = clHighlightText;
                    }
                } else if (StartsWith(name, "HR")) {
                    if (draw && Paints()) {
                        c_.Pen = {clBlack, 1, TPenStyle::psSolid};
                        c_.MoveTo(left, lineBottom + 1);
                        c_.LineTo(rect_.Right, lineBottom + 1);
                    }
                    return TTagEffect::LineBreak;
                }
                break;
            case 'I':
                if (StartsWith(name, "I>")) {
                    SetStyle(fsItalic, true);
                } else if (StartsWith(name, "IN")) {
                    const std::size_t px = tag.find_first_of("xX");
                    // The letter is taken from the tag itself and so has the right case there,
                    // which is why the tag can stand in for its upper-case copy.
                    const int indent =
                        px == std::string_view::npos ? 0 : LeadingNumber(QuotedAfter(tag, tag, tag.substr(px, 1)));
                    // Moves forward only: with 10 pixels used an indent of 40 leads to 40, with 60
                    // used nothing changes.
                    if (width < indent) {
                        width = indent;
                        x = rect_.Left + indent;
                    }
                } else if (StartsWith(name, "IM")) {
                    return Image(tag, u, draw, line, x, width, lineBottom);
                }
                break;
            case 'L': {
                if (!draw) {
                    // A line holds one bullet. A second list item ends the line and is read again
                    // on the next one, so items need no BR between them.
                    if (line.HasBullet) return TTagEffect::LineFull;
                    line.HasBullet = true;
                    width += kListIndent * std::max(1, st_.ListLevel);
                    break;
                }
                // Together with the step after the bullet this adds up to the measured width. At
                // level 2 measuring added 24; here x moves by 12, the bullet is drawn, and x moves
                // by another 12.
                x += kListIndent * std::max(1, st_.ListLevel) - kListIndent;
                if (Paints()) {
                    const std::string saved = st_.Font.Name;
                    c_.Font.SetName("Symbol");
                    c_.TextOut(x, RunBottom(lineBottom, line) - c_.TextHeight("gh"),
                               st_.ListLevel % 2 ? "\u00B7" : "o");
                    c_.Font.SetName(saved);
                }
                x += kListIndent;
                break;
            }
            case 'P':
                if (HasAttr(u, "ALIGN")) {
                    const std::string a = QuotedAfter(tag, u, "ALIGN");
                    const std::string au = Upper(a);
                    if (au.find("RIGHT") != std::string::npos) st_.Align = TAlignment::Right;
                    if (au.find("LEFT") != std::string::npos) st_.Align = TAlignment::Left;
                    if (au.find("CENTER") != std::string::npos) st_.Align = TAlignment::Center;
                }
                if (HasAttr(u, "INDENT")) st_.Indent = std::min(LeadingNumber(QuotedAfter(tag, u, "INDENT")), 10000);
                if (HasAttr(u, "BGCOLOR")) {
                    st_.ParaBackground = true;
                    st_.ParaBrush = st_.Brush;
                    st_.Brush = AttrColor(QuotedAfter(tag, u, "BGCOLOR"));
                    if (draw) FillBand(top);
                }
                break;
            case 'R': {
                const std::size_t pa = tag.find_first_of("aA");
                // The remainder keeps the angle below a full turn, so 450 becomes 90; without a
                // value it is 0.
                st_.Rotation =
                    pa == std::string_view::npos ? 0 : LeadingNumber(QuotedAfter(tag, tag, tag.substr(pa, 1))) % 360;
                break;
            }
            case 'S':
                if (StartsWith(name, "SUB>"))
                    st_.Sub = true;
                else if (StartsWith(name, "SUP>"))
                    st_.Sup = true;
                else if (StartsWith(name, "SH"))
                    st_.Shadow = true;
                else if (StartsWith(name, "S>"))
                    SetStyle(fsStrikeOut, true);
                break;
            case 'U':
                if (StartsWith(name, "U>"))
                    SetStyle(fsUnderline, true);
                else
                    ++st_.ListLevel;
                break;
            case 'Z':
                st_.Hidden = true;
                break;
            default:
                break;
        }
        // Passes the changed font to the canvas at once, because the next run is measured or drawn
        // with it.
        Apply(st_.Font);
        return TTagEffect::Continue;
    }

    TTagEffect CloseTag(std::string_view name, bool draw) {
        TTagEffect effect = TTagEffect::Continue;
        switch (name.empty() ? '\0' : name[0]) {
            case 'A':
                if (st_.InAnchor) {
                    SetStyle(fsUnderline, false);
                    if (o_.HoverColor != clNone) st_.Brush = st_.HoverBrush;
                    if (o_.HoverFontColor != clNone) st_.Font.Color = st_.HoverText;
                    // Unless colours are ignored, text after an anchor returns to the colour the
                    // caller's font had.
                    if (!o_.IgnoreColors) st_.Font.Color = callFont_.Color;
                }
                st_.InAnchor = false;
                break;
            case 'B':
                if (StartsWith(name, "B>"))
                    SetStyle(fsBold, false);
                else
                    st_.Font.Color = callFont_.Color;
                break;
            case 'E':
                if (draw) st_.ErrorMark = false;
                break;
            case 'F':
                st_.Font.Name = callFont_.Name;
                st_.Font.Size = callFont_.Size;
                if (draw && !o_.IgnoreColors) {
                    st_.Font.Color = callFont_.Color;
                    st_.Brush = st_.FontBrush;
                }
                break;
            case 'H':
                if (draw && st_.HighlightText != clNone) {
                    st_.Brush = st_.HighlightBrush;
                    st_.Font.Color = st_.HighlightText;
                }
                break;
            case 'I':
                SetStyle(fsItalic, false);
                break;
            case 'P':
                if (st_.ParaBackground) st_.Brush = st_.ParaBrush;
                st_.ParaBackground = false;
                // The closing paragraph tag ends the line; the opening one does not, so its
                // settings apply to the line it stands on.
                effect = TTagEffect::LineBreak;
                break;
            case 'R':
                st_.Rotation = 0;
                break;
            case 'S':
                if (StartsWith(name, "SU"))
                    st_.Sub = st_.Sup = false;
                else if (StartsWith(name, "SH"))
                    st_.Shadow = false;
                else
                    SetStyle(fsStrikeOut, false);
                break;
            case 'U':
                // Outside a list a closing tag that starts with U ends underlining; inside one,
                // any but the plain U goes up one list level.
                if (StartsWith(name, "U>") || st_.ListLevel == 0)
                    SetStyle(fsUnderline, false);
                else
                    st_.ListLevel = std::max(0, st_.ListLevel - 1);
                break;
            case 'Z':
                st_.Hidden = false;
                break;
            default:
                break;
        }
        Apply(st_.Font);
        return effect;
    }

    // Answers the raster to draw, or null when there is no cache, no source or nothing loaded. The
    // cache entry itself is handed out through framed, for callers that need the frame sizes.
    const TRasterImage* Picture(const std::string& source, const TIWHTMLPicture** framed = nullptr) {
        if (!o_.Pictures || source.empty()) return nullptr;
        TIWHTMLPicture* picture = o_.Pictures->FindPicture(source);
        if (!picture) {
            picture = o_.Pictures->AddPicture();
            picture->SetID(source);
            // Addresses are told apart first, because their colon would make InsideFolder refuse
            // them. Loading is set to run synchronously, as the raster is asked for right below.
            if (source.find("://") != std::string::npos) {
                picture->SetAsynch(false);
                picture->LoadFromURL(source);
            } else if (InsideFolder(source)) {
                try {
                    picture->LoadFromFile(source);
                } catch (const Exception&) {
                    // A picture that cannot be read takes no room.
                }
            }
        }
        if (framed) *framed = picture;
        const TRasterImage* raster = picture->Empty() ? nullptr : picture->Picture();
        return raster && !raster->Empty() ? raster : nullptr;
    }

    // Tiles at the right and bottom may reach past the rectangle, so drawing is clipped to it. The
    // steps are the picture's own size, so a width or height of zero would never end the loops.
    void TileOver(const TRasterImage& picture) {
        c_.SetClipRect(rect_);
        for (int y = rect_.Top; y < rect_.Bottom; y += picture.Height)
            for (int x = rect_.Left; x < rect_.Right; x += picture.Width) c_.Draw(x, y, picture);
        c_.ClearClipRect();
    }

    TTagEffect Image(std::string_view tag, const std::string& u, bool draw, TLine& line, int& x, int& width,
                     int lineBottom) {
        ++st_.ImageCount;
        // Sources keep their case: file names on this host are case-sensitive.
        const TIWHTMLPicture* framed = nullptr;
        const TRasterImage* picture = Picture(QuotedAfter(tag, u, "SRC"), &framed);
        if (!picture || !framed) return TTagEffect::Continue;
        const int givenW = LeadingNumber(QuotedAfter(tag, u, "WIDTH"));
        const int givenH = LeadingNumber(QuotedAfter(tag, u, "HEIGHT"));
        // Both sizes must be given to count; one alone is ignored and the picture keeps its own
        // size.
        const bool sized = givenW >= 1 && givenH >= 1;
        // Layout: the given size, else the largest frame's, at the canvas's
        // resolution.
        const int ppi = c_.PixelsPerInch > 0 ? c_.PixelsPerInch : kDesignPixelsPerInch;
        // At 144 pixels per inch a size of 48 becomes 72.
        auto scaled = [ppi](int v) { return int(std::lround(double(v) * ppi / kDesignPixelsPerInch)); };
        const int w = scaled(sized ? givenW : std::max(framed->MaxWidth(), picture->Width));
        const int h = scaled(sized ? givenH : std::max(framed->MaxHeight(), picture->Height));
        if (!draw) {
            // A picture that does not fit moves to the next line, with or without word wrap. At
            // the start of a line, or when wider than the rectangle, it is placed anyway, so the
            // text always moves on.
            if (rect_.Left + 1 + width + w > rect_.Right && w < rect_.Width() && width > 0) return TTagEffect::LineFull;
            width += w;
            line.Height = std::max(line.Height, h);
            line.HasText = true;
            line.EndsInBlank = false;
            // With a line height of 40 and a text height of 16, the text is raised by 24 for the
            // top and by 12 for the middle. The height used is the one reached so far on the line.
            const std::string align = Upper(QuotedAfter(tag, u, "ALIGN"));
            if (StartsWith(align, "TOP"))
                line.Raise = line.Height - ghHeight_;
            else if (StartsWith(align, "MIDDLE"))
                line.Raise = (line.Height - ghHeight_) / 2;
            return TTagEffect::Continue;
        }
        const int bottom = lineBottom - line.SubAllowance;
        if (Paints()) {
            c_.SetClipRect(rect_);
            if (sized) {
                c_.StretchDraw(Rect(x, bottom - h, x + w, bottom), *picture);
            } else {
                // A frame of an animation lies at its offset in the largest
                // frame's box, laid on the call's brush first.
                if (framed->FrameCount() > 1) {
                    c_.Brush = {callBrush_, TBrushStyle::bsSolid};
                    c_.FillRect(
                        Rect(x, bottom - h, x + scaled(framed->MaxWidth()), bottom - h + scaled(framed->MaxHeight())));
                }
                const int fx = x + scaled(framed->FrameXPos()), fy = bottom - h + scaled(framed->FrameYPos());
                c_.StretchDraw(Rect(fx, fy, fx + scaled(picture->Width), fy + scaled(picture->Height)), *picture);
            }
            c_.ClearClipRect();
        }
        // Inside an anchor the whole picture area counts as a hit, not just the band of one text
        // line used for runs.
        if (st_.InAnchor && o_.X >= x && o_.X < x + w && o_.Y >= bottom - h && o_.Y < bottom) {
            hit_ = true;
            r_.AnchorValue = st_.AnchorValue;
            r_.MouseAnchor = st_.AnchorCount;
        }
        x += w;
        width += w;
        return TTagEffect::Continue;
    }

    TPaintCanvas& c_;
    const TRect rect_;
    const THTMLTextOptions& o_;
    THTMLTextResult& r_;
    TState st_;
    TRunFont callFont_;
    TColor callBrush_;
    TBrushStyle callBrushStyle_;
    int ghHeight_ = 0;
    bool hit_ = false;
    // Set while measuring when the rest of the text is not to be shown; Run then empties the rest
    // after that line.
    bool dropRest_ = false;
    // The anchor under the point while its closing tag is still to come.
    int hoverAnchor_ = -1;
};

}  // namespace

TColor HTMLColorByName(std::string_view name) {
    const std::string lower = Lower(name);
    for (const TNamedColor& c : kColorNames)
        if (c.Name == lower) return c.Color;
    // The position in the table is the colour's number, so entries must not be moved: clmenu, the
    // fourth, gives 0xFF000004.
    for (std::size_t i = 0; i < std::size(kSystemColorNames); ++i)
        if (kSystemColorNames[i] == lower) return static_cast<TColor>(0xFF000001u + i);
    return clBlack;
}

// Expects a leading number sign and then red, green and blue. "#FF8000" gives 255 + 128 * 256 + 0,
// which is 0x0080FF, as red goes into the lowest byte. A pair missing at the end counts as 0.
TColor HTMLHexColor(std::string_view text) {
    const std::string u = Upper(text);
    auto pair = [&](std::size_t at) {
        if (u.size() < at + 2) return 0;
        // The letter A has the code 65, so taking off 55 gives 10. Other characters give values
        // outside a digit's range, and the clamp keeps the pair from spilling into the next
        // colour.
        auto digit = [](char c) { return c < 'A' ? c - '0' : c - 55; };
        return std::clamp(digit(u[at]) * 16 + digit(u[at + 1]), 0, 255);
    };
    return static_cast<TColor>(pair(1) + pair(3) * 256 + pair(5) * 65536);
}

// Positions count from 1, and 0 means not found. The position is both returned and stored in pos.
int FindPos(std::string_view sub, std::string_view text, int& pos) {
    const std::size_t p = text.find(sub);
    pos = p == std::string_view::npos ? 0 : int(p) + 1;
    return pos;
}

bool DrawHTMLText(TPaintCanvas& canvas, std::string_view text, const TRect& rect, const THTMLTextOptions& options,
                  THTMLTextResult& result) {
    // A result used before starts empty again, as heights and plain text are added up during the
    // run.
    result = THTMLTextResult{};
    TPainter painter(canvas, rect, options, result);
    return painter.Run(std::string(text));
}

// For callers who only want to draw: options other than the picture cache keep their defaults, and
// the answer about the hit is not passed on.
THTMLTextResult DrawHTMLText(TPaintCanvas& canvas, std::string_view text, const TRect& rect,
                             TIWHTMLPictureCache* pictures) {
    THTMLTextOptions options;
    options.Pictures = pictures;
    THTMLTextResult result;
    DrawHTMLText(canvas, text, rect, options, result);
    return result;
}

}  // namespace qor
