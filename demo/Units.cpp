/*
 * Starts and stops the demonstration's units from one table of names and function pointers.
 * Start-up walks the table forwards and shut-down walks it backwards, so ServerController is the
 * first up and the last down, and Main the last up and the first down. The place of a row is all
 * that decides its turn: a new unit goes after the units it uses and before Main. A null pointer
 * means that the unit has nothing to do at that stage.
 */
#include "demo/Units.h"

#include <iterator>

#include "demo/AFF.h"
#include "demo/AdvMessageDialog.h"
#include "demo/AdvSelector.h"
#include "demo/AdvSmooth.h"
#include "demo/AdvToolButton.h"
#include "demo/AdvTreeView.h"
#include "demo/CSCroll1.h"
#include "demo/CScroll2.h"
#include "demo/CalculatingLabel.h"
#include "demo/Calendars.h"
#include "demo/CheckLists.h"
#include "demo/Creditcards.h"
#include "demo/DBPages.h"
#include "demo/Edits.h"
#include "demo/ExchangeBar.h"
#include "demo/Grid.h"
#include "demo/GridAsync.h"
#include "demo/GridDirectEdit.h"
#include "demo/GridExport.h"
#include "demo/GridSort.h"
#include "demo/Gridevents.h"
#include "demo/GridsInGrid.h"
#include "demo/HTMLControls.h"
#include "demo/HTMLEdit.h"
#include "demo/HelpTip.h"
#include "demo/Images.h"
#include "demo/ListLinks.h"
#include "demo/Listlinks2.h"
#include "demo/Main.h"
#include "demo/Menu.h"
#include "demo/Outlookbar.h"
#include "demo/Panels.h"
#include "demo/ServerController.h"
#include "demo/SideNavBar.h"

namespace qor {
namespace {

// A page unit adds its entry before Main: its initialization registers the
// page with RegisterDemoPage (and, where the page does, declares itself the
// start page).
const TDemoUnit kUnits[] = {
    {"ServerController", ServerControllerInitialization, ServerControllerFinalization},
    {"Calendars", CalendarsInitialization, nullptr},
    {"Gridevents", GrideventsInitialization, nullptr},
    {"Grid", GridInitialization, nullptr},
    {"GridsInGrid", GridsInGridInitialization, nullptr},
    {"GridSort", GridSortInitialization, nullptr},
    {"GridDirectEdit", GridDirectEditInitialization, nullptr},
    {"GridAsync", GridAsyncInitialization, nullptr},
    {"GridExport", GridExportInitialization, nullptr},
    {"DBGrid", DBGridInitialization, nullptr},
    {"DynGrid", DynGridInitialization, nullptr},
    {"GridRowSelection", GridRowSelectionInitialization, nullptr},
    {"MasterDetail", MasterDetailInitialization, nullptr},
    {"MDGrid", MDGridInitialization, nullptr},
    {"AsyncNav", AsyncNavInitialization, nullptr},
    {"AdvMessageDialog", AdvMessageDialogInitialization, nullptr},
    {"Menu", MenuInitialization, nullptr},
    {"HTMLControls", HTMLControlsInitialization, nullptr},
    {"AFF", AFFInitialization, nullptr},
    {"AdvToolButton", AdvToolButtonInitialization, nullptr},
    {"AdvTreeView", AdvTreeViewInitialization, nullptr},
    {"ListLinks", ListLinksInitialization, nullptr},
    {"Listlinks2", Listlinks2Initialization, nullptr},
    {"CheckLists", CheckListsInitialization, nullptr},
    {"AdvSelector", AdvSelectorInitialization, nullptr},
    {"AdvSmooth", AdvSmoothInitialization, nullptr},
    {"HelpTip", HelpTipInitialization, nullptr},
    {"CalculatingLabel", CalculatingLabelInitialization, nullptr},
    {"Panels", PanelsInitialization, nullptr},
    {"CSCroll1", CSCroll1Initialization, nullptr},
    {"CScroll2", CScroll2Initialization, nullptr},
    {"Creditcards", CreditcardsInitialization, nullptr},
    {"Edits", EditsInitialization, nullptr},
    {"Outlookbar", OutlookbarInitialization, nullptr},
    {"SideNavBar", SideNavBarInitialization, nullptr},
    {"ExchangeBar", ExchangeBarInitialization, nullptr},
    {"HTMLEdit", HTMLEditInitialization, nullptr},
    {"Images", ImagesInitialization, nullptr},
    {"Main", MainInitialization, MainFinalization},
};

}  // namespace

// Hands out the table itself, not a copy. It lives as long as the program, so the caller must not
// free it, and the valid indices run from 0 to count - 1.
const TDemoUnit* DemoUnits(int& count) {
    count = static_cast<int>(std::size(kUnits));
    return kUnits;
}

void InitializeDemoUnits() {
    // Nothing here remembers an earlier call, so a second one runs every initialization again and
    // units that must run once count for themselves. An exception leaves the loop at once, and the
    // rows after it are not reached.
    for (const TDemoUnit& u : kUnits)
        if (u.Initialization) u.Initialization();
}

// Call it once for each InitializeDemoUnits. A matched pair takes the count in ServerController
// from 0 to 1 and back; one call too many would leave it at -1, and the next start-up would then
// register no controller.
void FinalizeDemoUnits() {
    for (auto it = std::rbegin(kUnits); it != std::rend(kUnits); ++it)
        if (it->Finalization) it->Finalization();
}

}  // namespace qor
