/*
 * Keeps the sheet names in one vector sorted by upper-case full name, so that a lookup by full
 * name is a binary search. An item holds a root and a number, which joined make the name. The
 * adding methods settle on a free name and insert it where its key belongs, the order the search
 * relies on. FNextNumber remembers where numbering of a root may resume, so taking a name out of
 * the list clears it.
 */
#include "spreadsheet/records/SheetNameList.h"

#include <algorithm>
#include <unordered_set>

#include "spreadsheet/file/Messages.h"

namespace qor {

// Formulas name sheets without regard to case, so names that differ only in
// case are the same name.
int CompareSheetNames(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const std::u16string ua = UpperCaseWide(a), ub = UpperCaseWide(b);
    for (std::size_t i = 0; i < ua.size() && i < ub.size(); ++i)
        if (ua[i] != ub[i]) return ua[i] < ub[i] ? -1 : 1;
    return 0;
}

namespace {

// The order of CompareSheetNames on names already in upper case.
int CompareKeys(std::u16string_view a, std::u16string_view b) {
    // Length decides first, so "B" sorts before "AB" and "SHEET9" before "SHEET10".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Number 0 stands for no number: "Data" with 0 stays "Data", with 2 it becomes "Data2".
std::u16string WithNumber(std::u16string_view root, std::int32_t n) {
    std::u16string r(root);
    if (n != 0)
        for (char c : std::to_string(n)) r += static_cast<char16_t>(c);
    return r;
}

}  // namespace

// Key is built once here from root and number; changing either later would leave the item
// misplaced in the list.
TSheetNameList::TWideContainer::TWideContainer(std::u16string_view root, std::int32_t number)
    : S(root), n(number), Key(UpperCaseWide(WithNumber(root, number))) {}

std::u16string TSheetNameList::TWideContainer::FullName() const { return WithNumber(S, n); }

// Gives the first item whose key is not before Key, or the list's size. Key must already be in
// upper case.
std::size_t TSheetNameList::KeyPosition(std::u16string_view Key) const {
    return static_cast<std::size_t>(std::lower_bound(FList.begin(), FList.end(), Key,
                                                     [](const TWideContainer& item, std::u16string_view k) {
                                                         return CompareKeys(item.Key, k) < 0;
                                                     }) -
                                    FList.begin());
}

bool TSheetNameList::FindFullString(std::u16string_view S, std::size_t& Index) const {
    const std::u16string key = UpperCaseWide(S);
    Index = KeyPosition(key);
    return Index < FList.size() && FList[Index].Key == key;
}

bool TSheetNameList::FindRootString(std::u16string_view S, std::size_t& Index) const {
    // Items sharing a root are not neighbours in full-name order, so the one
    // with the highest number is looked for among all of them.
    bool found = false;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        if (CompareSheetNames(FList[i].S, S) == 0 && (!found || FList[i].n > FList[Index].n)) {
            Index = i;
            found = true;
        }
    }
    // Without a match Index still gets a value: the place of S by full name.
    if (!found) FindFullString(S, Index);
    return found;
}

void TSheetNameList::InsertItem(TWideContainer Item) {
    const std::size_t pos = KeyPosition(Item.Key);
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(pos), std::move(Item));
}

void TSheetNameList::Add(std::u16string_view aName) {
    std::size_t index = 0;
    if (FindFullString(aName, index)) RaiseExcel(ErrDuplicatedSheetName, aName);
    InsertItem(TWideContainer(aName, 0));
}

// Numbering goes on from the highest number under the root: with "Data" stored under 0 and 3, the
// next name is "Data4", even when "Data1" is free.
std::u16string TSheetNameList::AddUniqueName(std::u16string_view aName) {
    std::size_t index = 0;
    std::int32_t number = 0;
    std::size_t dummy = 0;
    // A name taken under another root ("Data" numbered 1 for "DATA1") is
    // taken all the same.
    if (FindRootString(aName, index))
        number = FList[index].n + 1;
    else if (FindFullString(aName, dummy))
        number = 1;
    // Zero means the name is free as it stands. Otherwise the number climbs past names stored
    // whole under other roots.
    if (number != 0)
        while (FindFullString(WithNumber(aName, number), dummy)) ++number;
    TWideContainer item(aName, number);
    std::u16string name = item.FullName();
    InsertItem(std::move(item));
    return name;
}

// The set taken holds the names of both list and file, given only those already handed out. For
// "A", "a", "A1" the second is refused by given, finds "A1" in taken and becomes "a2", so that
// "A1" can keep its name.
std::vector<std::u16string> TSheetNameList::AddLoadedNames(const std::vector<std::u16string>& Names) {
    std::unordered_set<std::u16string> taken;
    for (const TWideContainer& item : FList) taken.insert(item.Key);
    for (const std::u16string& name : Names) taken.insert(UpperCaseWide(name));
    std::unordered_set<std::u16string> given;
    for (const TWideContainer& item : FList) given.insert(item.Key);
    std::vector<std::u16string> result;
    std::vector<TWideContainer> items;
    result.reserve(Names.size());
    items.reserve(Names.size());
    for (const std::u16string& name : Names) {
        if (given.insert(UpperCaseWide(name)).second) {
            items.emplace_back(name, 0);
            result.push_back(name);
            continue;
        }
        for (std::int32_t number = 1;; ++number) {
            const std::size_t digits = std::to_string(number).size();
            // A 31-unit name loses one unit for numbers 1 to 9 and two for 10 to 99, so root and
            // digits stay within 31.
            std::u16string root = name.substr(0, MaxSheetNameLength > digits ? MaxSheetNameLength - digits : 0);
            // A cut never leaves half of a surrogate pair.
            if (root.size() < name.size() && !root.empty() && root.back() >= 0xD800 && root.back() <= 0xDBFF)
                root.pop_back();
            TWideContainer item(root, number);
            if (!taken.insert(item.Key).second) continue;
            given.insert(item.Key);
            result.push_back(item.FullName());
            items.push_back(std::move(item));
            break;
        }
    }
    for (TWideContainer& item : items) InsertItem(std::move(item));
    FNextNumber.clear();
    return result;
}

std::u16string TSheetNameList::AddNumberedName(std::u16string_view aName) { return AddNumberedNames(aName, 1).front(); }

// The variable next refers into the map, so the hint moves on as names are given. With "Sheet1"
// and "Sheet3" in the list, two names for "Sheet" are "Sheet2" and "Sheet4", and the hint ends at
// 5.
std::vector<std::u16string> TSheetNameList::AddNumberedNames(std::u16string_view aName, std::size_t Count) {
    std::vector<std::u16string> names;
    names.reserve(Count);
    // Names taken before or added now are all below the hint.
    std::int32_t& next = FNextNumber.try_emplace(UpperCaseWide(aName), 1).first->second;
    std::vector<TWideContainer> items;
    items.reserve(Count);
    std::size_t dummy = 0;
    // The new names are not in the list yet; stepping next after each one keeps them apart.
    for (std::size_t k = 0; k < Count; ++k, ++next) {
        while (FindFullString(WithNumber(aName, next), dummy)) ++next;
        items.emplace_back(aName, next);
        names.push_back(items.back().FullName());
    }
    const auto less = [](const TWideContainer& a, const TWideContainer& b) { return CompareKeys(a.Key, b.Key) < 0; };
    if (items.size() == 1) {
        InsertItem(std::move(items.front()));
        return names;
    }
    std::sort(items.begin(), items.end(), less);
    const std::size_t old = FList.size();
    FList.insert(FList.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    // The merge needs both halves in key order: the old list is kept so, the new items were just
    // sorted.
    std::inplace_merge(FList.begin(), FList.begin() + static_cast<std::ptrdiff_t>(old), FList.end(), less);
    return names;
}

// Names are all looked up before the list changes, so an unknown one raises with nothing deleted.
// A name given twice marks the same item again.
void TSheetNameList::DeleteSheets(const std::vector<std::u16string>& SheetNames) {
    std::vector<bool> gone(FList.size(), false);
    for (const std::u16string& name : SheetNames) {
        std::size_t index = 0;
        if (!FindFullString(name, index)) RaiseExcel(ErrInvalidSheet, name);
        gone[index] = true;
    }
    FNextNumber.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        if (gone[i]) continue;
        // Kept items slide forward in their old order, so the list stays sorted without a new
        // sort.
        if (kept != i) FList[kept] = std::move(FList[i]);
        ++kept;
    }
    FList.resize(kept);
}

void TSheetNameList::DeleteSheet(std::u16string_view SheetName) {
    std::size_t index = 0;
    if (!FindFullString(SheetName, index)) RaiseExcel(ErrInvalidSheet, SheetName);
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    // The deleted name may lie below a hint: with the hint for "Sheet" at 5, a freed "Sheet2"
    // would not be offered again.
    FNextNumber.clear();
}

void TSheetNameList::Rename(std::u16string_view OldName, std::u16string_view NewName) {
    if (OldName == NewName) return;
    std::size_t oldIndex = 0, newIndex = 0;
    if (!FindFullString(OldName, oldIndex)) RaiseExcel(ErrInvalidSheet, OldName);
    // A change of case alone renames the sheet itself.
    if (CompareSheetNames(OldName, NewName) != 0 && FindFullString(NewName, newIndex))
        RaiseExcel(ErrDuplicatedSheetName, NewName);
    // The new key may sort elsewhere, so the item is removed and inserted anew. The whole new name
    // becomes the root, with number 0: "Data5" does not count under "Data".
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(oldIndex));
    FNextNumber.clear();
    InsertItem(TWideContainer(NewName, 0));
}

// Replaces unit for unit: "a/b:c" gives "a_b.c". Uniqueness is not looked at, so "A/B" and "A?B"
// both give "A_B".
std::u16string TSheetNameList::MakeValidSheetName(std::u16string_view aName) {
    std::u16string r(aName.substr(0, MaxSheetNameLength));
    for (char16_t& c : r) {
        if (c == u'/' || c == u'\\' || c == u'?' || c == u'[' || c == u']' || c == u'*')
            c = u'_';
        else if (c == u':')
            c = u'.';
    }
    return r;
}

}  // namespace qor
