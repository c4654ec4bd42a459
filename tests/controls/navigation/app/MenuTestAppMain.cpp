// Server of the menu client script's browser test: a main menu that opens
// on click and reports clicks by callback, a root item without sub-items,
// a list box under the first submenu, and a popup menu button.
#include "controls/navigation/Menus.h"
#include "controls/navigation/PopupMenu.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWServer.h"
#include "platform/web/Menus.h"

namespace qor::test {

class TMenuTestForm : public TIWAppForm {
public:
    // The pieces are created in order of use: the menu source first, since the bar is attached to
    // it by SetMenu.
    TMenuTestForm() {
        SetBounds(0, 0, 800, 500);
        SetTitle("Menu test");
        Source = CreateComponent<TMainMenu>("Source");
        TMenuItem& r = Source->Items();
        TMenuItem* file = Add(r, "File1", "File");
        Add(*file, "Open1", "Open");
        // A caption of a single dash is the usual way to ask for a separator line.
        Add(*file, "N1", "-");
        TMenuItem* recent = Add(*file, "Recent1", "Recent");
        Add(*recent, "A1", "a.txt");
        Add(*recent, "B1", "b.txt");
        Add(r, "Go1", "Go");
        TMenuItem* edit = Add(r, "Edit1", "Edit");
        Add(*edit, "Cut1", "Cut");
        // The disabled item lets a test see that Copy does not react like its neighbour Cut.
        Add(*edit, "Copy1", "Copy")->SetEnabled(false);

        Bar = CreateComponent<TQorMainMenu>("Bar");
        Bar->SetBounds(20, 20, 300, 24);
        Bar->SetOpen(moClick);
        Bar->SetMenu(Source);
        TMenuClientEvent* cut = Bar->ClientEvents().Add();
        cut->SetItemName("Cut1");
        // Counts clicks in a page variable, starting from 0 when it is not yet defined, so the
        // client event can be observed apart from the server callback.
        cut->SetItemScript("window.qorCut = (window.qorCut || 0) + 1;");
        // Clicked is created further down. That works because the lambda captures this and reads
        // the field only when a click arrives, after the constructor is done.
        Bar->OnAsyncMenuClick = [this](TIWControl&, TStringList&, TMenuItem& item) {
            Clicked->SetCaption(item.Caption());
        };

        List = CreateComponent<TIWListbox>("List");
        // The bar ends at y 44 and the list starts at y 60, within the area an opened File menu
        // drops into.
        List->SetBounds(40, 60, 120, 80);
        List->Items().Add("one");
        List->Items().Add("two");

        Clicked = CreateComponent<TIWLabel>("Clicked");
        Clicked->SetBounds(400, 20, 200, 20);
        Clicked->SetCaption("none");

        PopupSource = CreateComponent<TPopupMenu>("PopupSource");
        TMenuItem* more = Add(PopupSource->Items(), "More1", "More");
        Add(*more, "Deep1", "Deep");
        Add(PopupSource->Items(), "Plain1", "Plain");
        Popup = CreateComponent<TQorPopupMenuButton>("Pop");
        Popup->SetBounds(400, 200, 120, 24);
        Popup->SetCaption("Pop");
        Popup->SetMenu(PopupSource);
        Popup->OnAsyncMenuClick = [this](TIWControl&, TStringList&, TMenuItem& item) {
            // The prefix tells popup clicks from bar clicks, as both write to the same label.
            Clicked->SetCaption("popup " + item.Caption());
        };
    }

    // Sets the name separately from the caption; client events find their item by that name, as
    // Cut1 does above.
    static TMenuItem* Add(TMenuItem& parent, const char* name, const char* caption) {
        TMenuItem* i = parent.Add(caption);
        i->SetName(name);
        return i;
    }

    TMainMenu* Source;
    TQorMainMenu* Bar;
    TIWListbox* List;
    TIWLabel* Clicked;
    TPopupMenu* PopupSource;
    TQorPopupMenuButton* Popup;
};

}  // namespace qor::test

int main(int argc, char** argv) {
    // The main form must be registered before the server starts, because RunStandalone takes no
    // form itself.
    qor::TIWAppForm::SetAsMainForm<qor::test::TMenuTestForm>();
    return qor::RunStandalone(argc, argv);
}
