// The menu model (items, sub-items, clicks, the image list a menu forgets)
// and GoToURL, which the menu page's items use to leave the site.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWImageList.h"
#include "platform/web/Menus.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

// Exercises the tree of menu items, click handling, a menu's reference to its image list, and a
// session's redirect requests. The menu tests work on the objects directly, while the redirect
// tests run inside a TestApp that supplies the session and keeps the last reply. TGoForm sends one
// address from both a submit handler and a callback handler, so the two ways of answering can be
// compared.
TEST(MenuItem, TreeOfSubItems) {
    TMainMenu menu;
    TMenuItem& root = menu.Items();
    EXPECT_EQ(root.Parent(), nullptr);
    // The root sits in no parent's list, so it reports -1 rather than 0, which would mean a first
    // child.
    EXPECT_EQ(root.MenuIndex(), -1);
    EXPECT_EQ(root.GetParentMenu(), &menu);

    TMenuItem* file = root.Add("File");
    TMenuItem* edit = root.Add("Edit");
    TMenuItem* open = file->Add("Open");
    TMenuItem* line = file->Add("-");
    // Inserting at 1 pushes the "-" item from index 1 to 2, giving Open, Save, "-".
    TMenuItem* save = file->Insert(1, "Save");
    ASSERT_EQ(file->Count(), 3);
    EXPECT_EQ(file->Items(0), open);
    EXPECT_EQ((*file)[1], save);
    EXPECT_EQ(file->Items(2), line);
    EXPECT_EQ(save->Parent(), file);
    EXPECT_EQ(save->MenuIndex(), 1);
    // Indexes count within one parent: Edit is second under the root just as Save is second under
    // File, so both report 1.
    EXPECT_EQ(edit->MenuIndex(), 1);
    EXPECT_EQ(save->GetParentMenu(), &menu);
    EXPECT_TRUE(line->IsLine());
    EXPECT_FALSE(save->IsLine());

    // Defaults of a new item.
    EXPECT_TRUE(open->Enabled());
    EXPECT_TRUE(open->Visible());
    EXPECT_FALSE(open->Checked());
    EXPECT_FALSE(open->AutoCheck());
    EXPECT_EQ(open->ImageIndex(), -1);
    EXPECT_EQ(open->ShortCut(), 0);
    open->SetShortCut(scCtrl | 'O');
    // The modifier is a bit above the key code, so both fit in one value.
    EXPECT_EQ(open->ShortCut(), 0x4000 | 'O');

    // With three items the valid indexes are 0 to 2, so 3 probes the first one past the end.
    for (int bad : {-1, 3, 100}) EXPECT_THROW(file->Items(bad), EListError) << bad;
    EXPECT_THROW(file->Insert(4), EListError);
    EXPECT_THROW(file->Delete(3), EListError);
    file->Delete(0);
    EXPECT_EQ(file->Items(0), save);
    file->Clear();
    EXPECT_EQ(file->Count(), 0);

    TMenuItem loose;
    EXPECT_EQ(loose.GetParentMenu(), nullptr);
}

TEST(MenuItem, ClickTogglesAutoCheckBeforeOnClick) {
    TPopupMenu menu;
    TMenuItem* item = menu.Items().Add("Bold");
    std::vector<bool> seen;
    item->OnClick = [&](TMenuItem& sender) {
        EXPECT_EQ(&sender, item);
        seen.push_back(sender.Checked());
    };
    item->Click();
    item->SetAutoCheck(true);
    item->Click();
    item->Click();
    // The first click comes before auto-check is on and records false. The next two flip the mark
    // to true and back before the handler reads it; flipping afterwards would record false, false,
    // true.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));

    // Without OnClick only the check mark moves.
    TMenuItem* other = menu.Items().Add("Italic");
    other->SetAutoCheck(true);
    other->Click();
    EXPECT_TRUE(other->Checked());
}

TEST(Menu, ForgetsItsImageListWhenItGoesAway) {
    TIWAppForm form;
    TMainMenu* menu = form.CreateComponent<TMainMenu>("MainMenu1");
    TImageList* images = form.CreateComponent<TImageList>("ImageList1", 16, 16);
    menu->SetImages(images);
    // A notice about any component other than the image list must leave the reference alone.
    menu->Notification(menu);
    EXPECT_EQ(menu->Images(), images);
    menu->Notification(images);
    EXPECT_EQ(menu->Images(), nullptr);
}

// A page whose button sends the browser to the address in `Target`.
class TGoForm : public TIWAppForm {
public:
    TGoForm() {
        SetBounds(0, 0, 200, 100);
        Target = "https://example.org/a?b=1";
        Button = CreateComponent<TIWButton>("Go");
        // Target is read when the click arrives, not when the form is built.
        Button->OnClick = [this](TIWControl&) { WebApplication()->GoToURL(Target); };
        Button->OnAsyncClick = [this](TIWControl&, TStringList&) { WebApplication()->GoToURL(Target); };
    }
    std::string Target;
    TIWButton* Button;
};

TEST(GoToURL, TakesWebAddressesAndPathsOnly) {
    test::TestApp app;
    app.InSession([&] {
        TIWApplication& s = app.Session();
        for (const char* good :
             {"https://example.org/", "http://example.org/x?y=1#z", "HTTPS://EXAMPLE.ORG/", "/files/iw.css"}) {
            EXPECT_NO_THROW(s.GoToURL(good)) << good;
            EXPECT_EQ(s.PendingURL(), good);
        }
        // Drops the last accepted path, which could otherwise still be pending and upset the empty
        // checks below.
        s.ClearPendingURL();
        // Two leading slashes, or a slash and a backslash, look like a local path, but browsers
        // take what follows as a host. A line break would start a new header in the reply.
        for (const char* bad :
             {"", "javascript:alert(1)", "//evil.example/", "/\\evil.example", "https://", "ftp://example.org/",
              "https://example.org/\r\nSet-Cookie: x=1", "https://example.org/a b", "data:text/html,x", "/"}) {
            EXPECT_THROW(s.GoToURL(bad), EInvalidArgument) << bad;
            EXPECT_EQ(s.PendingURL(), "") << bad;
        }
    });
}

TEST(GoToURL, FullSubmitRedirectsAndCallbackRunsScript) {
    test::TestApp app;
    app.CreateForm<TGoForm>();
    app.RenderPage();
    app.Submit("GO", "");
    const TIWReply& reply = app.LastReply();
    // Status 303 makes the browser fetch the new address with GET instead of repeating the post.
    EXPECT_EQ(reply.status, 303);
    std::string location;
    for (const auto& [k, v] : reply.headers)
        if (k == "Location") location = v;
    EXPECT_EQ(location, "https://example.org/a?b=1");
    EXPECT_THAT(reply.body, ::testing::HasSubstr("<a href=\"https://example.org/a?b=1\">"));

    // The address is used once: the next request renders the page again.
    EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr("id=\"GO\""));
    EXPECT_EQ(app.LastReply().status, 200);

    // A callback's reply is read by script and does not replace the page, so the address travels
    // as a statement to run.
    const std::string xml = app.CallBack("GO.DoOnAsyncClick");
    EXPECT_THAT(xml, ::testing::HasSubstr("window.location.assign(\"https://example.org/a?b=1\");")) << xml;
    // The earlier redirect must not leave the session answering later callbacks with a reload.
    EXPECT_THAT(app.CallBack("GO.DoOnAsyncClick"), ::testing::Not(::testing::HasSubstr("IWReload")));
}

}  // namespace
}  // namespace qor
