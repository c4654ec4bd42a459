/*
 * Builds small forests of tree nodes, changes them, and checks their links, their binary stream
 * and the errors raised for bad input. Shape turns a forest into one string for comparison, while
 * ExpectConsistent compares each link with its reverse. Stream and Read pass a whole tree through
 * a byte string, which can then be compared, copied or damaged. One test fixes the stream layout
 * byte by byte, and the offsets patched in the bad-stream test rely on that layout, so the two
 * have to change together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/navigation/TreeNodes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

namespace qor {
namespace {

// Texts of a sibling chain, children in brackets: "A[A1,A2],B".
std::string Shape(const TAdvTreeNode* first) {
    // Walks one sibling chain and calls itself for the children, so order and nesting show at
    // once. A null first node gives an empty string.
    std::string s;
    for (const TAdvTreeNode* n = first; n; n = n->getNextSibling()) {
        if (!s.empty()) s += ",";
        s += n->Text();
        if (n->HasChildren()) s += "[" + Shape(n->getFirstChild()) + "]";
    }
    return s;
}

// Checks that every link agrees with its reverse.
void ExpectConsistent(const TAdvTreeNodes& nodes) {
    // Holds the first node of each chain still to be walked; its siblings are reached through the
    // links. An empty forest puts a null here, which the inner loop skips.
    std::vector<const TAdvTreeNode*> todo{nodes.GetFirstNode()};
    EXPECT_TRUE(!nodes.GetFirstNode() || !nodes.GetFirstNode()->getPrevSibling());
    while (!todo.empty()) {
        const TAdvTreeNode* n = todo.back();
        todo.pop_back();
        for (; n; n = n->getNextSibling()) {
            if (n->getNextSibling()) {
                EXPECT_EQ(n->getNextSibling()->getPrevSibling(), n) << n->Text();
            }
            if (n->getFirstChild()) {
                EXPECT_EQ(n->getFirstChild()->getPrevSibling(), nullptr) << n->Text();
                for (const TAdvTreeNode* c = n->getFirstChild(); c; c = c->getNextSibling()) {
                    EXPECT_EQ(c->Parent(), n);
                }
                todo.push_back(n->getFirstChild());
            }
        }
    }
}

std::string Stream(const TAdvTreeNodes& nodes) {
    TMemoryStream s;
    nodes.WriteData(s);
    return std::string(s.Bytes());
}

void Read(TAdvTreeNodes& nodes, std::string_view bytes) {
    TMemoryStream s;
    s.WriteBytes(bytes);
    // Writing leaves the position at the end, so without this step ReadData would find no bytes.
    s.SetPosition(0);
    nodes.ReadData(s);
}

TEST(TreeNodes, AddInsertAndTheLinks) {
    TAdvTreeNodes nodes;
    EXPECT_EQ(nodes.GetFirstNode(), nullptr);
    EXPECT_EQ(nodes.GetLastNode(), nullptr);
    TAdvTreeNode* a = nodes.Add("A");
    EXPECT_EQ(nodes.GetFirstNode(), a);
    TAdvTreeNode* b = nodes.Add("B");
    TAdvTreeNode* z = nodes.AddFirst("Z");
    EXPECT_EQ(nodes.GetFirstNode(), z);
    EXPECT_TRUE(z->IsFirstNode());
    EXPECT_EQ(nodes.GetLastNode(), b);
    // Before the second root: index 1, counted and cleared like the others.
    TAdvTreeNode* i = nodes.Insert(a, "I");
    EXPECT_EQ(i->Index(), 1);
    EXPECT_EQ(nodes.Count(), 4);
    EXPECT_EQ(Shape(nodes.GetFirstNode()), "Z,I,A,B");
    // The root list keeps the order of adding.
    EXPECT_EQ(nodes.Item(2)->Text(), "Z");
    EXPECT_THROW(nodes.Item(4), EListError);
    try {
        nodes.Item(-1);
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "Index out of bounds in list read access");
    }
    // No sibling on a non-empty forest: nothing.
    EXPECT_EQ(nodes.Insert(nullptr, "none"), nullptr);
    EXPECT_EQ(nodes.Count(), 4);

    TAdvTreeNode* a1 = a->AddChild("A1");
    TAdvTreeNode* a2 = a->AddChild("A2");
    TAdvTreeNode* a0 = a->AddFirstChild("A0");
    TAdvTreeNode* ax = nodes.Insert(a1, "Ax");
    EXPECT_EQ(Shape(nodes.GetFirstNode()), "Z,I,A[A0,Ax,A1,A2],B");
    EXPECT_EQ(a2->Level(), 1);
    EXPECT_EQ(a2->Parent(), a);
    EXPECT_EQ(a->Count(), 4);
    EXPECT_EQ(a->IndexOf(a1), 2);
    EXPECT_EQ(a->IndexOf(b), -1);
    EXPECT_EQ(a->Item(0), a0);
    // A negative index gives the first child, but an index equal to Count raises: 4 for a, and
    // already 0 for the childless b.
    EXPECT_EQ(a->Item(-3), a0);
    EXPECT_EQ(a->Item(3), a2);
    EXPECT_THROW(a->Item(4), EListError);
    EXPECT_THROW(b->Item(0), EListError);
    EXPECT_EQ(a->GetLastChild(), a2);
    EXPECT_EQ(a->GetNextChild(ax), a1);
    EXPECT_EQ(a->GetPrevChild(ax), a0);
    EXPECT_EQ(a->GetNextChild(nullptr), nullptr);
    EXPECT_TRUE(a0->IsFirstChild());
    EXPECT_FALSE(ax->IsFirstChild());
    TAdvTreeNode* deep = a1->AddChild("deep");
    EXPECT_EQ(deep->Level(), 2);
    // HasAsParent looks past the direct parent: a is two levels above deep. Null is accepted too
    // and gives true.
    EXPECT_TRUE(deep->HasAsParent(a));
    EXPECT_TRUE(deep->HasAsParent(nullptr));
    EXPECT_FALSE(deep->HasAsParent(b));
    ExpectConsistent(nodes);
}

// Deletes a first child, a middle root and the first root in turn. The pointers a1, b and a are
// not used again after their own deletion.
TEST(TreeNodes, DeleteRelinksAndFreesTheSubtree) {
    TAdvTreeNodes nodes;
    TAdvTreeNode* a = nodes.Add("A");
    TAdvTreeNode* a1 = a->AddChild("A1");
    a1->AddChild("A1x");
    TAdvTreeNode* a2 = a->AddChild("A2");
    a->AddChild("A3");
    TAdvTreeNode* b = nodes.Add("B");
    nodes.Add("C");
    std::vector<std::string> deleted;
    nodes.OnDeletion = [&](TAdvTreeNode& n) { deleted.push_back(n.Text()); };

    // The first child: its next sibling becomes the first child, index 0.
    a1->Delete();
    EXPECT_EQ(a->getFirstChild(), a2);
    EXPECT_EQ(a2->Index(), 0);
    EXPECT_EQ(Shape(nodes.GetFirstNode()), "A[A2,A3],B,C");
    // A middle root, then the first root.
    nodes.Delete(b);
    EXPECT_EQ(Shape(nodes.GetFirstNode()), "A[A2,A3],C");
    a->Delete();
    EXPECT_EQ(Shape(nodes.GetFirstNode()), "C");
    EXPECT_EQ(nodes.Count(), 1);
    // Only the node whose deletion was asked for is reported: A1x went with A1, and A2 and A3 with
    // A, without entries of their own.
    EXPECT_EQ(deleted, (std::vector<std::string>{"A1", "B", "A"}));
    ExpectConsistent(nodes);

    TAdvTreeNode* c = nodes.GetFirstNode();
    c->AddChild("1");
    c->AddChild("2");
    c->DeleteChildren();
    EXPECT_FALSE(c->HasChildren());
    nodes.Clear();
    EXPECT_EQ(nodes.GetFirstNode(), nullptr);
    EXPECT_EQ(nodes.Count(), 0);
}

TEST(TreeNodes, AssignCopiesSettingsNotChildren) {
    TAdvTreeNodes nodes;
    TAdvTreeNode* a = nodes.Add("A");
    a->AddChild("kept child");
    TAdvTreeNode src(nullptr);
    int obj = 0;
    src.SetText("T");
    src.SetData(&obj);
    src.SetShowText(false);
    src.SetNodeType(ntRadioButton);
    src.SetChecked(true);
    src.SetURL("u");
    src.SetHint("h");
    src.SetImageURL("i");
    src.SetImageCollapsedURL("c");
    src.SetTag(9);
    src.SetIsExpanded(false);
    src.SetImageIndex(4);
    a->Assign(src);
    EXPECT_EQ(a->Text(), "T");
    EXPECT_EQ(a->Data(), &obj);
    EXPECT_FALSE(a->ShowText());
    EXPECT_EQ(a->NodeType(), ntRadioButton);
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(a->URL() + a->Hint() + a->ImageURL() + a->ImageCollapsedURL(), "uhic");
    EXPECT_EQ(a->Tag(), 9);
    EXPECT_FALSE(a->IsExpanded());
    // The source had 4 here; the image index is not taken over by Assign.
    EXPECT_EQ(a->ImageIndex(), -1);
    EXPECT_EQ(a->Count(), 1);
    EXPECT_THROW(a->Assign(nodes), EConvertError);
}

// Fixes the layout: the root count, then each node's record followed directly by those of its
// children. The child count, 1 for A and 0 for B, tells where a level ends.
TEST(TreeNodes, StreamOfOneRootWithOneChild) {
    TAdvTreeNodes nodes;
    nodes.Add("A")->AddChild("B");
    const std::string record = Stream(nodes);
    auto i32 = [](int v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const std::string zeros(16, '\0');
    const std::string flags = std::string{0, 0} + i32(0) + std::string{1};
    // The size 33 is the 31 bytes before the string lengths (4 + 16 + 4 + 7) plus 2 bytes of text.
    // The five length bytes are not counted, so the record takes 38 bytes.
    const std::string expected = i32(1) + i32(33) + zeros + i32(1) + flags + std::string{1, 0, 0, 0, 0} + "A" +
                                 std::string(1, '\0') + i32(33) + zeros + i32(0) + flags + std::string{1, 0, 0, 0, 0} +
                                 "B" + std::string(1, '\0');
    EXPECT_EQ(record, expected);
}

TEST(TreeNodes, StreamRoundTripKeepsTheTree) {
    TAdvTreeNodes nodes;
    TAdvTreeNode* a = nodes.Add("Äpfel \xF0\x9F\x8D\x8E");
    a->SetHint("hint");
    a->SetURL("https://example.com/?q=1&r=2");
    a->SetImageURL("/files/folder.gif");
    a->SetImageCollapsedURL("/files/folder-closed.gif");
    a->SetTag(-7);
    a->SetIsExpanded(false);
    TAdvTreeNode* r = a->AddChild("radio");
    r->SetNodeType(ntRadioButton);
    r->SetChecked(true);
    a->AddChild("c")->SetNodeType(ntCheckbox);
    r->AddChild("deeper")->SetTag(2147483647);
    nodes.Add("B");
    nodes.AddFirst("first");
    const std::string bytes = Stream(nodes);

    TAdvTreeNodes copy;
    // Added before OnChange is assigned, so it is not counted. The read must replace it, not
    // append to it.
    copy.Add("old");
    int changes = 0;
    copy.OnChange = [&](TAdvTreeNodes&) { ++changes; };
    Read(copy, bytes);
    // Six nodes are read, but the handler runs once for the whole load.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(copy.Reading());
    EXPECT_EQ(Shape(copy.GetFirstNode()), Shape(nodes.GetFirstNode()));
    // Writing the copy again must give the same bytes, which also covers streamed fields not
    // checked one by one below.
    EXPECT_EQ(Stream(copy), bytes);
    const TAdvTreeNode* ca = copy.GetFirstNode()->getNextSibling();
    EXPECT_EQ(ca->Text(), a->Text());
    EXPECT_EQ(ca->Hint(), "hint");
    EXPECT_EQ(ca->URL(), a->URL());
    EXPECT_EQ(ca->ImageCollapsedURL(), "/files/folder-closed.gif");
    EXPECT_EQ(ca->Tag(), -7);
    EXPECT_FALSE(ca->IsExpanded());
    EXPECT_EQ(ca->getFirstChild()->NodeType(), ntRadioButton);
    EXPECT_TRUE(ca->getFirstChild()->Checked());
    EXPECT_EQ(ca->Owner(), &copy);
    EXPECT_EQ(ca->getFirstChild()->getFirstChild()->Owner(), &copy);
    ExpectConsistent(copy);

    // Assign goes through the same stream.
    TAdvTreeNodes assigned;
    assigned.Assign(copy);
    EXPECT_EQ(Stream(assigned), bytes);
}

TEST(TreeNodes, LongStringsAreCutTo255Characters) {
    TAdvTreeNodes nodes;
    nodes.Add(std::string(300, 'x'));
    // A character outside the basic plane is never cut in half.
    std::string emoji;
    for (int i = 0; i < 200; ++i) emoji += "\xF0\x9F\x8D\x8E";
    nodes.Add("")->SetHint(emoji);
    TAdvTreeNodes copy;
    copy.Assign(nodes);
    EXPECT_EQ(copy.GetFirstNode()->Text(), std::string(255, 'x'));
    // A length is stored in one byte, so 255 is the limit, and each of these characters counts as
    // two. 127 of them make 254 and one more would make 256, so 127 are kept, at 4 bytes each in
    // UTF-8.
    EXPECT_EQ(copy.GetLastNode()->Hint(), emoji.substr(0, 127 * 4));
}

TEST(TreeNodes, BadStreamsRaiseAndLeaveTheTreeAsItWas) {
    TAdvTreeNodes good;
    TAdvTreeNode* a = good.Add("A");
    a->AddChild("B")->SetNodeType(ntCheckbox);
    const std::string bytes = Stream(good);
    // Overwrites as many bytes as it is given, so the stream keeps its length and only the patched
    // value is wrong.
    auto patched = [&](std::size_t at, std::string with) {
        std::string s = bytes;
        s.replace(at, with.size(), with);
        return s;
    };
    // Offsets into the first record (after the 4-byte root count).
    const std::size_t rec = 4;
    // In a record the child count is at 20, the node type at 24, the checked flag at 25 and the
    // first string length at 31. Literals that contain zero bytes pass their length, or they would
    // end at the first zero. Numbers are stored lowest byte first: 00 00 01 00 asks for 65536
    // roots.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut in the root count", bytes.substr(0, 3)},
        {"cut in a record", bytes.substr(0, 30)},
        {"cut in a string", bytes.substr(0, bytes.size() - 1)},
        {"negative root count", patched(0, "\xFF\xFF\xFF\xFF")},
        {"root count past the bytes", patched(0, std::string("\x00\x00\x01\x00", 4))},
        {"child count past the bytes", patched(rec + 20, std::string("\x40\x00\x00\x00", 4))},
        {"negative child count", patched(rec + 20, "\xFE\xFF\xFF\xFF")},
        {"node type out of range", patched(rec + 24, "\x03")},
        {"checked not 0 or 1", patched(rec + 25, "\x07")},
        {"size disagrees with the lengths", patched(rec, "\x34")},
        {"string length past the bytes", patched(rec + 31, "\xFF")},
    };
    for (const auto& [what, data] : cases) {
        TAdvTreeNodes nodes;
        // An existing tree shows whether a failed read changes anything: the old nodes must still
        // be there after the error.
        nodes.Add("keep")->AddChild("me");
        const std::string before = Stream(nodes);
        EXPECT_THROW(Read(nodes, data), EReadError) << what;
        EXPECT_EQ(Stream(nodes), before) << what;
        EXPECT_FALSE(nodes.Reading()) << what;
    }
    try {
        TAdvTreeNodes nodes;
        Read(nodes, patched(rec + 24, "\x05"));
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Invalid tree data");
    }
}

TEST(TreeNodes, NestingPastTheLimitIsRefused) {
    auto chain = [](int depth) {
        TAdvTreeNodes nodes;
        TAdvTreeNode* n = nodes.Add("0");
        for (int i = 1; i < depth; ++i) n = n->AddChild(std::to_string(i));
        return Stream(nodes);
    };
    TAdvTreeNodes nodes;
    // The limit counts levels with the root included: exactly kMaxStreamDepth levels load, and one
    // more is refused.
    Read(nodes, chain(TAdvTreeNodes::kMaxStreamDepth));
    EXPECT_EQ(nodes.GetFirstNode()->Count(), 1);
    EXPECT_THROW(Read(nodes, chain(TAdvTreeNodes::kMaxStreamDepth + 1)), EReadError);
    EXPECT_EQ(nodes.GetFirstNode()->Text(), "0");
}

// StoresData tells whether a forest differs from the one it is given. With null to compare
// against, a forest with nodes gives true and an empty one false.
TEST(TreeNodes, WhetherDataIsStored) {
    TAdvTreeNodes empty, a, b;
    EXPECT_FALSE(empty.StoresData(nullptr));
    a.Add("x");
    EXPECT_TRUE(a.StoresData(nullptr));
    EXPECT_TRUE(a.StoresData(&empty));
    b.Add("x")->AddChild("children do not count");
    // Both have one root with the text x; the extra child in b makes no difference, but the new
    // root text below does.
    EXPECT_FALSE(a.StoresData(&b));
    b.GetFirstNode()->SetText("y");
    EXPECT_TRUE(a.StoresData(&b));
}

TEST(DbgList, CheckedReadAndAssignList) {
    TAdvTreeNodes nodes;
    TList<TAdvTreeNode> src;
    src.Add(nodes.Add("a"));
    src.Add(nodes.Add("b"));
    TDbgList<TAdvTreeNode> list;
    // AssignList replaces the content, so this null entry is gone afterwards and the count is 2,
    // not 3.
    list.Add(nullptr);
    list.AssignList(src);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1]->Text(), "b");
    EXPECT_THROW(list[2], EListError);
}

}  // namespace
}  // namespace qor
