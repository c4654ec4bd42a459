#pragma once
// What the side navigation and exchange bar pages share: the login box a
// panel hosts, its client placement code, the outside links of the topics
// panel, how an item is added, and the list lines of clicks and logins.
#include <string>
#include <string_view>

#include "platform/rtl/Classes.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompImage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

// The members area: the panel hosting the login box.
inline constexpr int kMembersArea = 2;

struct TNavBarLink {
    const char* Caption;
    const char* Link;
};
inline constexpr TNavBarLink kNavBarLinks[] = {
    {"Debian", "https://www.debian.org/"},
    {"GNU", "https://www.gnu.org/"},
    {"ISO C++", "https://isocpp.org/"},
};

// The controls both pages place the same way: title, event list, "Add
// Panel", the image a panel hosts and the login box.
struct TNavBarPageControls {
    TIWLabel* Title;
    TIWLabel* Events;
    TIWImageFile* Image;
    TIWEdit* User;
    TIWEdit* Password;
    TIWButton* Login;
    TIWListbox* List;
    TIWButton* AddPanel;
};
TNavBarPageControls CreateNavBarPageControls(TIWAppForm& form, const char* title, const char* events);

// Client code of the members area's events; prefix "SB" or "EB" names the
// bar's placement functions. With `update`, ctrlVisibility false hides.
TStringList LoginPlacement(std::string_view prefix, bool update = false);
TStringList LoginHiding(std::string_view prefix);

// Appends an item to a panel of either bar: caption, tree level and glyph.
template <class TPanel>
auto& AddBarItem(TPanel& panel, const char* caption, int level = 0, const char* glyph = "") {
    auto& item = panel.Items().Add();
    item.SetCaption(caption);
    item.SetLevel(level);
    item.Glyph().SetFileName(glyph);
    return item;
}

// Keeps the shared controls in a bar page's fields and wires its login and
// "Add Panel" buttons to the page's handlers.
template <class TForm>
void UseNavBarPageControls(TForm& form, const TNavBarPageControls& c) {
    form.IWLabel7 = c.Title;
    form.IWLabel2 = c.Events;
    form.IWImage1 = c.Image;
    form.IWEdit1 = c.User;
    form.IWEdit2 = c.Password;
    form.IWButton3 = c.Login;
    form.IWListbox1 = c.List;
    form.IWButton1 = c.AddPanel;
    form.IWButton3->OnClick = [&form](TIWControl& s) { form.IWButton3Click(s); };
    form.IWButton1->OnClick = [&form](TIWControl& s) { form.IWButton1Click(s); };
}

// The items of the topics panel: a small tree, a scripted item at
// `helpLevel`, a divider and the outside links.
template <class TPanel>
void AddTopicItems(TPanel& topics, int helpLevel) {
    AddBarItem(topics, "Documents", 0);
    AddBarItem(topics, "Reports", 1);
    AddBarItem(topics, "Graphs", 2);
    AddBarItem(topics, "Help", helpLevel).SetScript("alert(\"Item Clicked\");");
    AddBarItem(topics, "Options").SetIsDivider(true);
    AddBarItem(topics, "Links");
    for (const TNavBarLink& l : kNavBarLinks) {
        auto& item = AddBarItem(topics, l.Caption, 1);
        item.SetLink(l.Link);
        item.SetTarget("_blank");
    }
}

// The list line of an item click.
inline std::string ItemClickLine(int index, const std::string& caption) {
    return "Clicked Item " + std::to_string(index) + ": " + caption;
}

// The list line of a login: the user name and a mask, never the password.
std::string LoginLine(const std::string& caption, const std::string& user);

}  // namespace qor
