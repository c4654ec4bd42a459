// The tree page: its nodes as the page builds them, the click log, and the
// add, rename and delete buttons by callback, with a user's node text
// escaped wherever it goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "demo/AdvTreeView.h"
#include "demo/LeftFrame.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWServerController.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

class AdvTreeViewPage : public ::testing::Test {
protected:
    void SetUp() override {
        SetGServerController(&app.Controller());
        form = app.CreateForm<TformAdvTreeView>();
        html = app.RenderPage();
    }
    void TearDown() override { SetGServerController(nullptr); }

    // Texts of every node in pre-order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        std::function<void(const TAdvTreeNode*)> walk = [&](const TAdvTreeNode* first) {
            for (const TAdvTreeNode* n = first; n; n = n->getNextSibling()) {
                out.push_back(n->Text());
                walk(n->getFirstChild());
            }
        };
        walk(form->QorAdvTreeView1->Items().GetFirstNode());
        return out;
    }
    TAdvTreeNode* Find(const std::string& text) const {
        std::function<TAdvTreeNode*(TAdvTreeNode*)> in = [&](TAdvTreeNode* first) -> TAdvTreeNode* {
            for (TAdvTreeNode* n = first; n; n = n->getNextSibling()) {
                if (n->Text() == text) return n;
                if (TAdvTreeNode* c = in(n->getFirstChild())) return c;
            }
            return nullptr;
        };
        return in(form->QorAdvTreeView1->Items().GetFirstNode());
    }
    // A node click as the browser posts it: the current flags, the index.
    std::string Click(int index) {
        const std::string state = form->QorAdvTreeView1->StateText();
        const std::string posted = state.substr(0, state.find('|')) + "|" + std::to_string(index) + "~IT";
        return app.CallBack("QORADVTREEVIEW1.DoAsyncItemClick", {{"QORADVTREEVIEW1", posted}});
    }
    std::string Button(int n, std::vector<TIWField> fields = {}) {
        return app.CallBack("IWBUTTON" + std::to_string(n) + ".DoOnAsyncClick", std::move(fields));
    }

    test::TestApp app;
    TformAdvTreeView* form = nullptr;
    std::string html;
};

TEST_F(AdvTreeViewPage, NodesAsThePageBuildsThem) {
    AdvTreeViewInitialization();
    EXPECT_TRUE(DemoPageClass(22));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Folder 1", "File A", "File B", "Folder 2", "Subfolder 1", "File C", "Options",
                                        "Operating System", "Windows XP", "Windows Vista", "Windows 7", "Browsers",
                                        "Chrome", "FireFox", "Internet Explorer", "Opera", "Safari", "QVO Software"}));
    TAdvTreeNode* browsers = Find("Browsers");
    EXPECT_EQ(form->QorAdvTreeView1->SelectedNode(), browsers);
    EXPECT_EQ(form->QorAdvTreeView1->SelectedFontColor(), clNavy);
    EXPECT_EQ(browsers->Tag(), 12);
    EXPECT_EQ(browsers->Hint(), "Select the currently installed browsers.");
    EXPECT_FALSE(Find("Folder 1")->IsExpanded());
    EXPECT_EQ(Find("Folder 2")->ImageCollapsedURL(), "/files/folder-closed.gif");
    EXPECT_EQ(Find("Windows 7")->NodeType(), ntRadioButton);
    EXPECT_TRUE(Find("Windows 7")->Checked());
    EXPECT_EQ(Find("Opera")->NodeType(), ntCheckbox);
    EXPECT_TRUE(Find("Internet Explorer")->Checked());
    EXPECT_FALSE(Find("Safari")->Checked());
    EXPECT_EQ(Find("QVO Software")->Tag(), 18);
    EXPECT_FALSE(Find("QVO Software")->URL().empty());
    // Browsers is node 12 of the page; its span carries the selection.
    EXPECT_THAT(html, ::testing::HasSubstr("<span id=\"QORADVTREEVIEW112\" style=\"color:#000080;"));
    for (const std::string& script : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(script));

    form->RetrieveChildNodes(form->QorAdvTreeView1->Items().GetFirstNode()->getNextSibling(), 6);
    EXPECT_EQ(form->ParentNode(), Find("File C"));
}

TEST_F(AdvTreeViewPage, StoredTreeReadsBackTheSame) {
    TMemoryStream s;
    form->QorAdvTreeView1->Items().WriteData(s);
    s.SetPosition(0);
    TAdvTreeNodes copy;
    copy.ReadData(s);
    TMemoryStream again;
    copy.WriteData(again);
    EXPECT_EQ(again.Bytes(), s.Bytes());
    EXPECT_EQ(copy.GetFirstNode()->getNextSibling()->getNextSibling()->Item(1)->Item(4)->Text(), "Safari");
}

TEST_F(AdvTreeViewPage, ClicksAreLogged) {
    Click(11);  // Browsers, a parent without a check box
    Click(12);  // Chrome
    Click(13);  // FireFox
    Click(0);   // Folder 1, collapsed
    EXPECT_EQ(form->IWListbox1->Items().Text(),
              "Browsers (Expanded)\r\nChrome (Checked)\r\nFireFox (Unchecked)\r\nFolder 1 (Collapsed)\r\n");
    // A full submit carries the radio buttons' own fields too; they are
    // nobody's and change nothing.
    const std::string page = app.Submit("", "", {{"QORADVTREEVIEW1radiogroup02", "on"}});
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_THAT(page, ::testing::HasSubstr("QORADVTREEVIEW1tvdiv"));
}

TEST_F(AdvTreeViewPage, AddRenameAndDeleteByCallback) {
    const std::string hostile = "a\"b\\c]]></script><b>d";
    std::string reply = Button(1, {{"IWEDIT1", hostile}});
    EXPECT_EQ(Texts().back(), hostile);
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>") << reply;
    EXPECT_THAT(reply, ::testing::HasSubstr("QORADVTREEVIEW1tvdiv"));
    // An empty text adds nothing.
    Button(1, {{"IWEDIT1", ""}});
    EXPECT_EQ(Texts().size(), 19u);

    // Rename the selected node (Browsers).
    reply = Button(2, {{"IWEDIT2", hostile + "2"}});
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>") << reply;
    EXPECT_EQ(Texts()[11], hostile + "2");

    // Delete it with its five children; then nothing is selected, so rename
    // and delete do nothing.
    Button(3);
    EXPECT_EQ(Texts().size(), 13u);
    EXPECT_EQ(form->QorAdvTreeView1->SelectedNode(), nullptr);
    Button(2, {{"IWEDIT2", "x"}});
    Button(3);
    EXPECT_EQ(Texts().size(), 13u);
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("</script><b>d")));
    EXPECT_THAT(page, ::testing::HasSubstr("a\"b\\c]]&gt;&lt;/script&gt;&lt;b&gt;d</span>"));
}

}  // namespace
}  // namespace qor
