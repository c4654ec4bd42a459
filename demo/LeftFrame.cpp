#include "demo/LeftFrame.h"

#include <array>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "platform/web/IWApplication.h"

namespace qor {
namespace {

constexpr std::array<TDemoMenuEntry, kDemoMenuItemCount> kEntries{{
    {"<B>Misc Components :</B>", ""},
    {"Demo HTML Editor", "TformHtmlEdit"},
    {"Demo Calenders", "TformCalendars"},
    {"Demo Creditcards", "TformCreditcards"},
    {"Demo Edits", "TformEdits"},
    {"Demo HTML Controls", "TformHtmlControls"},
    {"Demo Images", "TformImages"},
    {"Demo ListLinks", "TformListLinks"},
    {"Demo ListLinks 2", "TformListLinks2"},
    {"Demo HelpTip", "TformHelpTip"},
    {"Demo Menus", "TformMenu"},
    {"Demo Outlookbar", "TformOutlookbar"},
    {"Demo Toolbutton", "TformToolButton"},
    {"Demo Panels ", "TformPanels"},
    {"Demo Calculating Label", "TformCalculatingLabel"},
    // The multi-column combo box lives on the tool-button page.
    {"Demo MultiColumnCombo", "TformToolButton"},
    {"Demo CheckLists", "TformCheckLists"},
    {"Demo SideNavBar", "TformSideNavBar"},
    {"Demo ExchangeBar", "TformExchangeBar"},
    {"Demo AdvSelector", "TformAdvSelector"},
    {"Demo AutoFormFill", "TformAFF"},
    {"Demo Smooth Controls", "TformAdvSmooth"},
    {"Demo AdvTreeView", "TformAdvTreeView"},
    {"Demo AdvMessageDialog", "TformAdvMessageDialog"},
    {"Demo DBAsyncNavigator", "TformAsyncNav"},
    {"Demo ContinuousScroll 1", "TformScroll1"},
    {"Demo ContinuousScroll 2", "TformScroll2"},
    {"<B>Grid Components :</B>", ""},
    {"DB Grid", "TformDBGrid"},
    {"Gridevents", "TformGridevents"},
    {"Dynamic Grid", "TformDynGrid"},
    {"Grid", "TformGrid"},
    {"Grid Row Selection", "TformGridRowSelection"},
    {"GridsInGrid", "TformGridsInGrid"},
    {"Master Detail", "TformMasterDetail"},
    {"Grid Sort", "TformGridSort"},
    {"MD Grid", "TformMDGrid"},
    {"Grid Direct Edit", "TformGridDirectEdit"},
    {"Grid Async", "TformGridAsync"},
    {"Grid Export", "TformGridExport"},
}};

// Filled by the page units at start-up, read while serving.
std::mutex gPagesMutex;
std::map<std::string, TIWAppFormClass, std::less<>>& Pages() {
    static std::map<std::string, TIWAppFormClass, std::less<>> pages;
    return pages;
}

// Releases a page that was adopted but whose set-up failed, so the session
// does not keep it.
class TReleaseOnFailure {
public:
    TReleaseOnFailure(TIWApplication& app, TIWAppForm* page)
        : app_(app), page_(page), exceptions_(std::uncaught_exceptions()) {}
    ~TReleaseOnFailure() {
        if (std::uncaught_exceptions() > exceptions_) app_.ReleaseForm(page_);
    }
    TReleaseOnFailure(const TReleaseOnFailure&) = delete;
    TReleaseOnFailure& operator=(const TReleaseOnFailure&) = delete;

private:
    TIWApplication& app_;
    TIWAppForm* page_;
    int exceptions_;
};

}  // namespace

const TDemoMenuEntry* DemoMenuEntry(int index) {
    if (index < 0 || index >= kDemoMenuItemCount) return nullptr;
    return &kEntries[static_cast<std::size_t>(index)];
}

std::string DemoMenuCaption(int index, bool mainPageCopy) {
    const TDemoMenuEntry* e = DemoMenuEntry(index);
    if (!e) return {};
    if (e->PageClass.empty()) {
        if (index == 0 && !mainPageCopy) return "<FONT face=\"@Batang\"></FONT>" + std::string(e->Label);
        return std::string(e->Label);
    }
    std::string label(e->Label);
    if (index == 2 && mainPageCopy) label = "Demo Calendars";
    std::string caption = "<FONT color=\"#7798C4\">";
    caption += index == 15 ? "<b>" : "<B>";
    caption += label;
    caption += "</B></FONT>";
    if (index == 12) caption += "\r\n";
    return caption;
}

void RegisterDemoPage(std::string_view pageClassName, TIWAppFormClass pageClass) {
    std::lock_guard lock(gPagesMutex);
    Pages().insert_or_assign(std::string(pageClassName), std::move(pageClass));
}

TIWAppFormClass DemoPageClass(int itemIndex) {
    const TDemoMenuEntry* e = DemoMenuEntry(itemIndex);
    if (!e || e->PageClass.empty()) return {};
    std::lock_guard lock(gPagesMutex);
    const auto it = Pages().find(e->PageClass);
    return it == Pages().end() ? TIWAppFormClass{} : it->second;
}

void SwitchDemoPage(TIWApplication& session, const TIWAppFormClass& AFormClass) {
    if (!AFormClass) return;
    TIWAppForm* previous = session.ActiveForm();
    // A failing constructor leaves the session as it was; a failing OnCreate
    // releases the new page again. Either way the previous page stays active
    // and the error reaches the browser.
    std::unique_ptr<TIWAppForm> created = AFormClass.Create();
    TIWAppForm* page = created.get();
    if (!page) return;
    {
        TReleaseOnFailure guard(session, page);
        session.AdoptForm(std::move(created));
    }
    if (previous && previous != page) previous->Release();
    page->Show();
}

void ShowDemoForm(const TIWAppFormClass& AFormClass) {
    if (TIWApplication* session = WebApplication()) SwitchDemoPage(*session, AFormClass);
}

TFrameLeftFrame::TFrameLeftFrame() {
    SetBounds(0, 0, 250, 785);
    SetColor(RGB(0xF1, 0xF1, 0xF1));

    IWRegion1 = CreateComponent<TIWRegion>("IWRegion1");
    IWRegion1->SetAlign(alClient);
    IWRegion1->SetZIndex(1000);

    QorStaticMenu1 = CreateComponent<TQorStaticMenu>("QorStaticMenu1");
    QorStaticMenu1->SetParent(IWRegion1);
    QorStaticMenu1->SetAlign(alClient);
    QorStaticMenu1->SetLayout(smlVertical);
    QorStaticMenu1->SetItemHeight(20);
    QorStaticMenu1->SetColor(RGB(0xF1, 0xF1, 0xF1));
    QorStaticMenu1->SetBorderColor(RGB(0xF1, 0xF1, 0xF1));
    QorStaticMenu1->Font().SetFontName("Helvetica");
    QorStaticMenu1->Font().SetSize(10);
    QorStaticMenu1->Font().SetColor(clBlack);
    QorStaticMenu1->SetHoverColor(RGB(0xFE, 0xDC, 0x92));
    QorStaticMenu1->SetHoverColorTo(clNone);
    QorStaticMenu1->SetHoverBorderColor(RGB(0x77, 0x98, 0xC4));
    QorStaticMenu1->SetHoverBorderShadow(true);
    QorStaticMenu1->SetHoverFontColor(clBlack);
    QorStaticMenu1->SetFixedColor(RGB(0xB4, 0xCE, 0xF2));
    QorStaticMenu1->SetFixedColorTo(RGB(0xC9, 0xDE, 0xF9));
    QorStaticMenu1->SetFixedColorGradientDirection(gdVertical);
    QorStaticMenu1->OnClick = [this](TIWControl& Sender, int ItemIdx) { QorStaticMenu1Click(Sender, ItemIdx); };
    for (int i = 0; i < kDemoMenuItemCount; ++i) {
        TQorStaticMenuItem* item = QorStaticMenu1->Items().Add();
        item->SetCaption(DemoMenuCaption(i));
        item->SetFixed(DemoMenuEntry(i)->PageClass.empty());
    }
}

std::unique_ptr<TIWHTMLTag> TFrameLeftFrame::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // Every item shows: a frame aligned to a shorter page grows to the
    // menu's height (rows of the item height and a border line) instead of
    // clipping the last items, and the page scrolls as a whole.
    const int menuHeight = QorStaticMenu1->Items().Count() * (QorStaticMenu1->ItemHeight() + 1) + 2;
    if (Height() < menuHeight) {
        SetHeight(menuHeight);
        AlignControls();
    }
    // The frames sit at their own places, so moving them changes no layout;
    // the top frame goes first, as it is read first. The menu opens other
    // pages: used with typed values on the page, it asks first.
    AContext.AddToInitProc(
        "(function () { var f = document.getElementById(\"" + HTMLName() +
        "\"); if (!f || !f.parentNode) return; f.setAttribute(\"data-iw-leaves\", \"\");"
        " var p = f.parentNode; p.insertBefore(f, p.firstChild);"
        " var t = document.getElementById(\"FRAMETOPFRAME1\"); if (t && t.parentNode === p) p.insertBefore(t, f); "
        "})();");
    return TIWFrame::RenderHTML(AContext);
}

void TFrameLeftFrame::QorStaticMenu1Click(TIWControl&, int ItemIdx) {
    // Headers, indexes outside the menu and pages not built yet open nothing.
    if (TIWAppFormClass page = DemoPageClass(ItemIdx)) ShowDemoForm(page);
}

}  // namespace qor
