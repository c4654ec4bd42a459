/*
 * Pins down how the string list, the owned item collection and the object lists behave through
 * their public calls. The string list tests mostly change a list and compare its whole contents
 * through ItemsOf, so a wrong order shows as well as a wrong item. Tables of cases drive the text
 * and comma-text readers, and the file tests compare raw bytes on disk before loading them back.
 * The collection tests record update callbacks, because who is reported and how often is part of
 * the contract.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/Classes.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

std::vector<std::string> ItemsOf(const TStringList& list) { return list.Items(); }
using V = std::vector<std::string>;

TEST(StringList, AddInsertDeleteAndIndexErrors) {
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 1);
    list.Insert(0, "c");
    // An index equal to the count is accepted and appends: [c, b, a] has three items, so 3 puts d
    // at the end. Insert(5) on a three-item list further down is refused.
    list.Insert(3, "d");
    EXPECT_EQ(ItemsOf(list), (V{"c", "b", "a", "d"}));
    list.Delete(1);
    list.Exchange(0, 2);
    EXPECT_EQ(ItemsOf(list), (V{"d", "a", "c"}));
    // The target index counts after the item has been taken out: d leaves [d, a, c], and index 2
    // of the remaining [a, c] is the end.
    list.Move(0, 2);
    EXPECT_EQ(ItemsOf(list), (V{"a", "c", "d"}));
    EXPECT_EQ(list.IndexOf("C"), 1);  // case-insensitive by default
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("C"), -1);
    // These are the nearest bad indexes on either side, as the list holds three items and its last
    // index is 2.
    for (int bad : {-1, 3}) {
        try {
            (void)list.Strings(bad);
            FAIL();
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
    EXPECT_THROW(list.Delete(3), EStringListError);
    EXPECT_THROW(list.Insert(5, "x"), EStringListError);
    // Unlike Insert, Move refuses a target equal to the count.
    EXPECT_THROW(list.Move(0, 3), EStringListError);
}

TEST(StringList, SortedListsAndDuplicates) {
    struct Case {
        TDuplicates dup;
        V expected;
        bool raises;
    } cases[] = {
        {dupIgnore, {"apple", "Banana", "cherry"}, false},
        {dupAccept, {"apple", "banana", "Banana", "cherry"}, false},  // a duplicate goes first
        {dupError, {"apple", "Banana", "cherry"}, true},
    };
    for (const auto& c : cases) {
        TStringList list;
        // Sorting and the duplicate rule are set before anything is added, so each Add below is
        // placed and checked under them.
        list.SetSorted(true);
        list.SetDuplicates(c.dup);
        list.Add("cherry");
        list.Add("Banana");
        list.Add("apple");
        if (c.raises) {
            // Comparison ignores case by default, so "banana" collides with "Banana". The refused
            // Add leaves the three earlier items as they were, which the comparison below
            // confirms.
            EXPECT_THROW(list.Add("banana"), EStringListError);
        } else {
            list.Add("banana");
        }
        EXPECT_EQ(ItemsOf(list), c.expected);
        int index;
        EXPECT_TRUE(list.Find("CHERRY", index));
        // "cherry" sorts last in each case, so its index is 2 with three items and 3 when the
        // duplicate was accepted.
        EXPECT_EQ(index, static_cast<int>(c.expected.size()) - 1);
        EXPECT_FALSE(list.Find("avocado", index));
        EXPECT_EQ(index, 1);  // where it would go
        // A sorted list chooses positions itself. Inserting at a given index or overwriting an
        // item in place could break the order, so both raise, whatever the duplicate rule.
        EXPECT_THROW(list.Insert(0, "x"), EStringListError);
        EXPECT_THROW(list.SetStrings(0, "x"), EStringListError);
    }
    TStringList unsorted{"b", "c", "a"};
    // Switching sorting on also reorders the items already in the list, not just later additions.
    unsorted.SetSorted(true);
    EXPECT_EQ(ItemsOf(unsorted), (V{"a", "b", "c"}));
    TStringList custom{"ccc", "a", "bb"};
    // The comparison receives two indexes into the list rather than two strings, and its sign
    // gives the order: "ccc" against "a" yields 3 - 1 = 2, so "a" goes first.
    custom.CustomSort([](const TStringList& l, int a, int b) {
        return static_cast<int>(l[a].size()) - static_cast<int>(l[b].size());
    });
    EXPECT_EQ(ItemsOf(custom), (V{"a", "bb", "ccc"}));
}

TEST(StringList, NamesAndValues) {
    // An item splits at its first separator, so "Eq=a=b" has the value "a=b". An item without a
    // separator, such as "plain", has neither name nor value, and both calls return an empty
    // string for it.
    TStringList list{"Width=100", "height=20", "plain", "Empty=", "Eq=a=b"};
    EXPECT_EQ(list.Names(0), "Width");
    EXPECT_EQ(list.ValueFromIndex(0), "100");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Values("HEIGHT"), "20");
    EXPECT_EQ(list.Values("Eq"), "a=b");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.IndexOfName("empty"), 3);
    list.SetValues("height", "30");
    EXPECT_EQ(list[1], "height=30");
    // A name that is not found is appended as a new pair, here at index 5 after the five original
    // items.
    list.SetValues("Depth", "5");
    EXPECT_EQ(list[5], "Depth=5");
    list.SetValues("Width", "");  // an empty value removes the pair
    EXPECT_EQ(list.IndexOfName("Width"), -1);
    // The separator is applied when items are read, so a pair added after the change is split at
    // the colon.
    list.SetNameValueSeparator(':');
    list.Add("k:v");
    EXPECT_EQ(list.Values("k"), "v");
}

TEST(StringList, TextUsesCrLfAndReadsEveryLineBreak) {
    // A carriage return followed by a line feed counts as one break, and either one alone counts
    // as well. A break ends a line rather than starting another, so "a\rb\r" gives two items, a
    // lone break gives one empty item and empty text gives none.
    struct Case {
        const char* text;
        V lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"one", {"one"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(ItemsOf(list), c.lines) << c.text;
    }
    TStringList list{"x", "", "y"};
    // Each item is followed by a break, the last one included, so the empty middle item shows up
    // as two breaks in a row.
    EXPECT_EQ(list.Text(), "x\r\n\r\ny\r\n");
}

TEST(StringList, CommaTextQuotingTable) {
    // Items holding a blank, tab, comma or quote are written in quotes, with inner quotes doubled.
    // An empty item among others needs no quotes, but a lone empty item is written as a quoted
    // pair; otherwise it would look the same as an empty list.
    struct Case {
        V items;
        const char* text;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\"", "x"}, "\"say \"\"hi\"\"\",x"},
        {{"1,5", "2"}, "\"1,5\",2"},
        {{"a", "", "b"}, "a,,b"},
        {{""}, "\"\""},
        {{}, ""},
        {{" lead", "tab\there"}, "\" lead\",\"tab\there\""},
        {{"x\"y"}, "\"x\"\"y\""},
    };
    for (const auto& c : cases) {
        TStringList list;
        for (const auto& s : c.items) list.Add(s);
        EXPECT_EQ(list.CommaText(), c.text);
        // Reading into a fresh list proves that the written text alone is enough to restore the
        // items.
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(back), c.items) << c.text;
    }
}

TEST(StringList, CommaTextReadingRules) {
    // Blanks around a comma do not create extra items, but a trailing comma adds an empty one, so
    // "," gives two. A closing quote ends its item even with no separator after it: "a" in quotes
    // followed by b,c gives three items. A missing closing quote takes the rest of the text.
    struct Case {
        const char* text;
        V items;
    } cases[] = {
        {"a b c", {"a", "b", "c"}},  // unquoted blanks separate
        {"  a ,  b  ", {"a", "b"}},    {"a,", {"a", ""}},
        {"\"a, b\" c", {"a, b", "c"}}, {"\"unterminated", {"unterminated"}},
        {"\"a\"b,c", {"a", "b", "c"}}, {",", {"", ""}},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(list), c.items) << c.text;
    }
}

TEST(StringList, DelimitedTextWithOwnDelimiterAndStrictMode) {
    TStringList list;
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    // Without strict mode a blank still separates items next to the chosen delimiter, so "a b"
    // becomes two items while the quotes keep "c;d" whole.
    list.SetDelimitedText("a b;'c;d';e");
    EXPECT_EQ(ItemsOf(list), (V{"a", "b", "c;d", "e"}));
    // In strict mode the delimiter alone separates and blanks belong to the items, so " c " keeps
    // both of its spaces. Writing then needs no quotes for blanks, but still quotes and doubles
    // the quote character.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText("a b; c ;'it''s'");
    EXPECT_EQ(ItemsOf(list), (V{"a b", " c ", "it's"}));
    EXPECT_EQ(list.DelimitedText(), "a b; c ;'it''s'");
    // CommaText ignores the list's own settings and restores them.
    EXPECT_EQ(list.CommaText(), "\"a b\",\" c \",it's");
    // The list is still strict with a semicolon here, yet the blank splits the text, and the two
    // checks that follow show those settings survived.
    list.SetCommaText("x y");
    EXPECT_EQ(ItemsOf(list), (V{"x", "y"}));
    EXPECT_EQ(list.Delimiter(), ';');
    EXPECT_TRUE(list.StrictDelimiter());
}

TEST(StringList, ChangeEventsAndUpdates) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TStringList&) { ++changes; };
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(changes, 2);
    // Changes made until EndUpdate are held back and reported together: the Add and the Delete
    // raise the count from 2 to 3, not to 4.
    list.BeginUpdate();
    list.Add("c");
    list.Delete(0);
    EXPECT_EQ(changes, 2);
    list.EndUpdate();
    EXPECT_EQ(changes, 3);
    // Replacing the contents is a bulk change too, so three new items cause a single event.
    list.SetCommaText("x,y,z");
    EXPECT_EQ(changes, 4);
    TStringList copy(list);  // events are not copied
    copy.Add("w");
    EXPECT_EQ(changes, 4);
    // A failing Add inside a bulk change does not leave the list updating.
    TStringList strict;
    strict.SetSorted(true);
    strict.SetDuplicates(dupError);
    int strictChanges = 0;
    strict.OnChange = [&](TStringList&) { ++strictChanges; };
    // The first "a" goes in and the second raises, part way through the bulk change.
    EXPECT_THROW(strict.SetCommaText("a,a"), EStringListError);
    strict.Add("b");
    // One event comes from the aborted bulk change as it closes and one from the Add of "b". If
    // the list were still updating, the Add would go unreported.
    EXPECT_EQ(strictChanges, 2);
}

// The test framework builds a new fixture object for each test, so each one gets its own scratch_
// member. The helpers open files in binary mode so that line breaks and byte-order marks are
// compared exactly as stored.
class StringListFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return scratch_.File(name); }
    // A file that cannot be opened yields an empty string rather than an error, so a failed save
    // shows up as a mismatch in the comparison.
    std::string Bytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // bytes are in the file before a test loads it.
    void Write(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    test::ScratchFolder scratch_{"qor-strings"};
};

TEST_F(StringListFiles, SaveInEveryEncodingAndLoadBack) {
    const TStringList list{"caf\xC3\xA9", "\xE2\x82\xAC 5"};  // café, € 5
    struct Case {
        TEncoding encoding;
        // The UTF-16 texts contain zero bytes, so their length is passed explicitly: a 2-byte mark
        // plus 11 units of 2 bytes is 24. Some literals are split on purpose. Joined up, the c of
        // "caf" would be read as part of the hex escape before it, and the 5 as part of the octal
        // one.
        std::string bytes;
    } cases[] = {
        {TEncoding::Default, "caf\xC3\xA9\r\n\xE2\x82\xAC 5\r\n"},
        {TEncoding::UTF8, "caf\xC3\xA9\r\n\xE2\x82\xAC 5\r\n"},
        {TEncoding::UTF8WithBOM,
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n\xE2\x82\xAC 5\r\n"},
        {TEncoding::ANSI, "caf\xE9\r\n\x80 5\r\n"},
        {TEncoding::UTF16LE, std::string("\xFF\xFE"
                                         "c\0a\0f\0\xE9\0\r\0\n\0\xAC\x20 \0"
                                         "5\0\r\0\n\0",
                                         24)},
        {TEncoding::UTF16BE, std::string("\xFE\xFF"
                                         "\0c\0a\0f\0\xE9\0\r\0\n\x20\xAC\0 \0"
                                         "5\0\r\0\n",
                                         24)},
    };
    for (const auto& c : cases) {
        // Each case saves to the same path, so a save must replace the earlier contents
        // completely.
        std::string path = Path("out.txt");
        list.SaveToFile(path, c.encoding);
        EXPECT_EQ(Bytes(path), c.bytes);
        // The ANSI file carries no mark, but E9 followed by a carriage return is not valid UTF-8,
        // so the loader has to fall back to ANSI by looking at the bytes.
        TStringList back;
        back.LoadFromFile(path);  // the byte-order mark or the bytes decide
        EXPECT_EQ(ItemsOf(back), ItemsOf(list));
    }
}

TEST_F(StringListFiles, LoadingForcedEncodingsAndErrors) {
    std::string path = Path("in.txt");
    // E9 is a lone byte above 7F, which each forced encoding below reads differently from the same
    // file.
    Write(path, "a\xE9\nb");
    TStringList list;
    list.LoadFromFile(path, TEncoding::UTF8);
    EXPECT_EQ(list[0], "a\xEF\xBF\xBD");  // malformed UTF-8 becomes U+FFFD
    list.LoadFromFile(path, TEncoding::ANSI);
    EXPECT_EQ(list[0], "a\xC3\xA9");
    list.LoadFromFile(path, TEncoding::OEM);
    EXPECT_EQ(list[0], "a\xCE\x98");  // code page 437 0xE9 is a capital theta
    list.LoadFromFile(path, TEncoding::ASCII);
    EXPECT_EQ(list[0], "a?");
    // The text is the box corner U+2554, an x and the euro sign. Code page 437 has the corner at
    // C9 but no euro, so one question mark is saved; ASCII has neither, so two are.
    list.SetText("\xE2\x95\x94x\xE2\x82\xAC");
    list.SaveToFile(path, TEncoding::OEM);
    EXPECT_EQ(Bytes(path), "\xC9x?\r\n");
    list.SaveToFile(path, TEncoding::ASCII);
    EXPECT_EQ(Bytes(path), "?x?\r\n");
    EXPECT_THROW(list.LoadFromFile(Path("missing.txt")), EFOpenError);
    try {
        list.LoadFromFile(Path("missing.txt"));
    } catch (const EFOpenError& e) {
        // Searching backwards from position 0 matches only at the start, so the reason after the
        // fixed prefix may vary with the system.
        EXPECT_EQ(e.Message().rfind("Cannot open file \"" + Path("missing.txt") + "\". ", 0), 0u) << e.Message();
    }
    // Saving does not create missing parent folders.
    EXPECT_THROW(list.SaveToFile(Path("no/such/dir/x.txt")), EFCreateError);
}

// Collections -------------------------------------------------------------

class TColumn : public TCollectionItem {
public:
    std::string ClassName() const override { return "TColumn"; }
    const std::string& Title() const { return title_; }
    // The title is stored before Changed is called, so a listener that looks at the item sees the
    // new text. An equal title is reported as well.
    void SetTitle(const std::string& t) {
        title_ = t;
        Changed();
    }
    // The pointer cast gives null for a source of another type, which is then left to the base
    // class; for a TGridLike that ends in EConvertError. Unlike SetTitle, this copies the title
    // without calling Changed.
    void Assign(const TPersistent& source) override {
        if (auto* c = dynamic_cast<const TColumn*>(&source)) {
            title_ = c->title_;
            return;
        }
        TCollectionItem::Assign(source);
    }

private:
    std::string title_;
};

class TGridLike : public TPersistent {
public:
    std::string ClassName() const override { return "TGridLike"; }
    // Passing this makes the grid the owner that the collection reports. Being a member, the
    // collection is destroyed with its grid.
    TOwnedCollection<TColumn> Columns{this};
};

TEST(Collection, OwnsItemsAndNotifiesTheOwner) {
    TGridLike grid;
    std::vector<TCollectionItem*> updates;
    // The callback gets the item when one item changed and null when the collection as a whole
    // did, so the two Adds record two nulls and SetTitle records b.
    grid.Columns.OnUpdate = [&](TCollectionItem* item) { updates.push_back(item); };
    TColumn& a = grid.Columns.Add();
    TColumn& b = grid.Columns.Add();
    EXPECT_EQ(grid.Columns.Owner(), &grid);
    EXPECT_EQ(updates, (std::vector<TCollectionItem*>{nullptr, nullptr}));
    updates.clear();
    b.SetTitle("B");
    EXPECT_EQ(updates, (std::vector<TCollectionItem*>{&b}));
    EXPECT_EQ(a.Index(), 0);
    EXPECT_EQ(b.Index(), 1);
    EXPECT_NE(a.ID(), b.ID());
    EXPECT_EQ(grid.Columns.FindItemID(b.ID()), &b);
    // Moving an item changes the indexes but not the objects: the references a and b taken earlier
    // must still name the same items after this and after the Insert.
    b.SetIndex(0);
    EXPECT_EQ(&grid.Columns[0], &b);
    EXPECT_EQ(a.Index(), 1);
    TColumn& c = grid.Columns.Insert(1);
    EXPECT_EQ(c.Index(), 1);
    EXPECT_EQ(c.Collection(), &grid.Columns);

    updates.clear();
    grid.Columns.BeginUpdate();
    a.SetTitle("A");
    // The order here is b, c, a, so this removes c. As c has no title, the joined "BA" would look
    // the same with it, and it is the count that proves the removal.
    grid.Columns.Delete(1);
    EXPECT_TRUE(updates.empty());
    grid.Columns.EndUpdate();
    // A title change and a deletion were held back together, so they arrive as one null rather
    // than as a particular item.
    EXPECT_EQ(updates, (std::vector<TCollectionItem*>{nullptr}));
    EXPECT_EQ(grid.Columns.Count(), 2);
    std::string titles;
    for (TColumn& col : grid.Columns) titles += col.Title();
    EXPECT_EQ(titles, "BA");
    try {
        grid.Columns.Items(2);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
}

TEST(Collection, AssignCopiesItemsAndRejectsStrangers) {
    TGridLike from, to;
    from.Columns.Add().SetTitle("x");
    from.Columns.Add().SetTitle("y");
    to.Columns.Add().SetTitle("old");
    int updates = 0;
    to.Columns.OnUpdate = [&](TCollectionItem*) { ++updates; };
    to.Columns.Assign(from.Columns);
    ASSERT_EQ(to.Columns.Count(), 2);
    EXPECT_EQ(to.Columns[1].Title(), "y");
    EXPECT_EQ(updates, 1);  // one notification for the whole assignment

    try {
        // TColumn::Assign does not recognise a grid and passes it to the base class, whose message
        // names both classes.
        to.Columns[0].Assign(from);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TGridLike to a TColumn");
    }
    TStringList strings;
    EXPECT_THROW(strings.Assign(from), EConvertError);
    TStringList other{"p", "q"};
    other.SetSorted(true);
    // Assigning a string list takes over its sorted setting along with the items.
    strings.Assign(other);
    EXPECT_EQ(ItemsOf(strings), (V{"p", "q"}));
    EXPECT_TRUE(strings.Sorted());
}

TEST(Lists, OwningAndNonOwningLists) {
    TObjectList<std::string> owned;
    owned.Add(std::make_unique<std::string>("a"));
    owned.Add(std::make_unique<std::string>("b"));
    owned.Insert(0, std::make_unique<std::string>("c"));
    EXPECT_EQ(owned[0], "c");
    // Extract hands ownership back to the caller, so the string lives on in taken while the list
    // shrinks from three to two.
    std::unique_ptr<std::string> taken = owned.Extract(0);
    EXPECT_EQ(*taken, "c");
    EXPECT_EQ(owned.Count(), 2);
    owned.Move(0, 1);
    EXPECT_EQ(owned[0], "b");
    EXPECT_THROW(owned.Items(5), EListError);

    // This list holds plain pointers to strings that taken and owned still own, so it must not
    // free them when they are removed.
    TList<std::string> refs;
    refs.Add(taken.get());
    refs.Add(&owned[0]);
    EXPECT_EQ(refs.IndexOf(&owned[0]), 1);
    // Remove returns the index the item had, which leaves one entry and makes index 1 out of
    // range.
    EXPECT_EQ(refs.Remove(taken.get()), 0);
    EXPECT_EQ(refs.Count(), 1);
    EXPECT_THROW(refs.Delete(1), EListError);
}

}  // namespace
}  // namespace qor
