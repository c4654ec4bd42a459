#pragma once
// The menu down the left of every demonstration page, the table of which
// page each item opens, and the page switch.
#include <string>
#include <string_view>

#include "controls/navigation/Menus.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWControl.h"

namespace qor {

class TIWApplication;

// The menu's items: 40 entries, two of them section headers.
inline constexpr int kDemoMenuItemCount = 40;

struct TDemoMenuEntry {
    // The text inside the item's bold tag; the whole caption for a header.
    std::string_view Label;
    // Class name of the page the item opens; empty for a header.
    std::string_view PageClass;
};
// Entry of an index, or nullptr outside 0 to kDemoMenuItemCount - 1.
const TDemoMenuEntry* DemoMenuEntry(int index);

// The caption of item `index` as the left frame stores it; the main page
// keeps its own copy, which differs in items 0 and 2.
std::string DemoMenuCaption(int index, bool mainPageCopy = false);

// Which pages exist. A page unit registers its class under its class name
// at start-up (before the server listens); until then the items naming it
// open nothing.
void RegisterDemoPage(std::string_view pageClassName, TIWAppFormClass pageClass);
// The page class an item opens; empty for a header, an index outside the
// menu, or a page not registered.
TIWAppFormClass DemoPageClass(int itemIndex);

// Switches the current session to a new page of the class: the new page is
// created first, then the active one is released, then the new one shown.
// When the creation fails, the session keeps its page.
void ShowDemoForm(const TIWAppFormClass& AFormClass);
// The same for a given session.
void SwitchDemoPage(TIWApplication& session, const TIWAppFormClass& AFormClass);

class TFrameLeftFrame : public TIWFrame {
public:
    TFrameLeftFrame();
    // The frame, and the page's init code that puts it first in the page:
    // pages make their controls before the frames, and Tab follows the
    // page's order, so the menu would come last.
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

    TIWRegion* IWRegion1;
    TQorStaticMenu* QorStaticMenu1;

    void QorStaticMenu1Click(TIWControl& Sender, int ItemIdx);
};

}  // namespace qor
