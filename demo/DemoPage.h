#pragma once
// What every demonstration page shares: its settings and the two frames it
// embeds.
#include <string_view>

#include "demo/LeftFrame.h"
#include "demo/TopFrame.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

inline constexpr const char* kDemoTitle = "QVO Web Components Demo";
inline constexpr const char* kDemoStyleSheet = "iw.css";

// Title, the style sheet of the files folder (unless withStyleSheet is
// false), and the page lock while the page loads and while it submits.
void ApplyDemoPageSettings(TIWAppForm& form, bool withStyleSheet = true);

// The frames at their design places: the top frame at (0,0), the left frame
// at (0,100), neither aligned.
struct TDemoFrames {
    TFrameTopFrame* Top;
    TFrameLeftFrame* Left;
};
TDemoFrames EmbedDemoFrames(TIWAppForm& form);
// What the pages' OnCreate starts with: top frame to the top, left frame to
// the left.
void AlignDemoFrames(const TDemoFrames& frames);
// Puts the page's controls in the order they are read, line by line from
// the top and from the left on a line (tops a few pixels apart share a
// line): the page is written in that order, and Tab follows it.
void KeepReadingOrder(TIWAppForm& form);

// A label of the page at its design place, 21 pixels high.
TIWLabel* AddDemoLabel(TIWAppForm& form, const char* name, const char* caption, int left, int top, int width,
                       bool bold);

// Names a control to the user as the label beside it reads: "Spin edit :"
// gives "Spin edit". Messages about the control's input use that name.
void NameByLabel(TIWControl& control, const TIWLabel& label);

// The list items prefix + "1" ... prefix + "n" (from, to inclusive).
TStringList NumberedItems(std::string_view prefix, int from, int to);

}  // namespace qor
