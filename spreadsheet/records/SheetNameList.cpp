#include "spreadsheet/records/SheetNameList.h"

#include <algorithm>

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

std::u16string TSheetNameList::TWideContainer::FullName() const {
    if (n == 0) return S;
    std::u16string r = S;
    for (char c : std::to_string(n)) r += static_cast<char16_t>(c);
    return r;
}

bool TSheetNameList::FindFullString(std::u16string_view S, std::size_t& Index) const {
    std::size_t lo = 0, hi = FList.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (CompareSheetNames(FList[mid].FullName(), S) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    Index = lo;
    return lo < FList.size() && CompareSheetNames(FList[lo].FullName(), S) == 0;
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
    if (!found) FindFullString(S, Index);
    return found;
}

void TSheetNameList::InsertItem(std::u16string_view root, std::int32_t n) {
    TWideContainer item{std::u16string(root), n};
    std::size_t pos = 0;
    FindFullString(item.FullName(), pos);
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
}

void TSheetNameList::Add(std::u16string_view aName) {
    std::size_t index = 0;
    if (FindFullString(aName, index)) RaiseExcel(ErrDuplicatedSheetName, aName);
    InsertItem(aName, 0);
}

std::u16string TSheetNameList::AddUniqueName(std::u16string_view aName) {
    std::size_t index = 0;
    std::int32_t number = 0;
    if (FindRootString(aName, index)) {
        number = FList[index].n + 1;
        std::size_t dummy = 0;
        while (FindFullString(TWideContainer{std::u16string(aName), number}.FullName(), dummy)) ++number;
    }
    InsertItem(aName, number);
    return TWideContainer{std::u16string(aName), number}.FullName();
}

std::u16string TSheetNameList::AddNumberedName(std::u16string_view aName) {
    std::int32_t number = 1;
    std::size_t dummy = 0;
    while (FindFullString(TWideContainer{std::u16string(aName), number}.FullName(), dummy)) ++number;
    InsertItem(aName, number);
    return TWideContainer{std::u16string(aName), number}.FullName();
}

std::vector<std::u16string> TSheetNameList::AddNumberedNames(std::u16string_view aName, std::size_t Count) {
    std::vector<std::u16string> names;
    std::vector<TWideContainer> items;
    std::int32_t number = 1;
    std::size_t dummy = 0;
    for (std::size_t k = 0; k < Count; ++k, ++number) {
        while (FindFullString(TWideContainer{std::u16string(aName), number}.FullName(), dummy)) ++number;
        items.push_back(TWideContainer{std::u16string(aName), number});
        names.push_back(items.back().FullName());
    }
    auto less = [](const TWideContainer& a, const TWideContainer& b) {
        return CompareSheetNames(a.FullName(), b.FullName()) < 0;
    };
    std::sort(items.begin(), items.end(), less);
    const std::size_t old = FList.size();
    FList.insert(FList.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    std::inplace_merge(FList.begin(), FList.begin() + static_cast<std::ptrdiff_t>(old), FList.end(), less);
    return names;
}

void TSheetNameList::DeleteSheets(const std::vector<std::u16string>& SheetNames) {
    std::vector<bool> gone(FList.size(), false);
    for (const std::u16string& name : SheetNames) {
        std::size_t index = 0;
        if (!FindFullString(name, index)) RaiseExcel(ErrInvalidSheet, name);
        gone[index] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        if (gone[i]) continue;
        if (kept != i) FList[kept] = std::move(FList[i]);
        ++kept;
    }
    FList.resize(kept);
}

void TSheetNameList::DeleteSheet(std::u16string_view SheetName) {
    std::size_t index = 0;
    if (!FindFullString(SheetName, index)) RaiseExcel(ErrInvalidSheet, SheetName);
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
}

void TSheetNameList::Rename(std::u16string_view OldName, std::u16string_view NewName) {
    if (OldName == NewName) return;
    std::size_t oldIndex = 0, newIndex = 0;
    if (!FindFullString(OldName, oldIndex)) RaiseExcel(ErrInvalidSheet, OldName);
    // A change of case alone renames the sheet itself.
    if (CompareSheetNames(OldName, NewName) != 0 && FindFullString(NewName, newIndex))
        RaiseExcel(ErrDuplicatedSheetName, NewName);
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(oldIndex));
    InsertItem(NewName, 0);
}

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
