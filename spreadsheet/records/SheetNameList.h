#pragma once
// The names of a workbook's sheets, kept sorted so that a name can be tested
// for uniqueness and a unique name made from a wanted one.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

// Longest sheet name the file format allows.
inline constexpr std::size_t MaxSheetNameLength = 31;

class TSheetNameList {
public:
    // Raises "Sheet name already exists: %s" when the name is taken (in
    // any case).
    void Add(std::u16string_view aName);
    // aName when free; otherwise aName followed by the lowest number after
    // the last one given for that root that makes it free. Records it.
    std::u16string AddUniqueName(std::u16string_view aName);
    // The names of a file's sheets, in order, made unique as formulas tell
    // them apart, and recorded: the first of names equal but for case keeps
    // it; each later one takes the lowest number from 1 that gives a name no
    // sheet of the file has or was given, its root cut so that the name
    // stays within MaxSheetNameLength. Every other name stays as it is.
    std::vector<std::u16string> AddLoadedNames(const std::vector<std::u16string>& Names);
    // aName followed by the lowest number from 1 that makes it free (new
    // sheets are numbered "Sheet2", "Sheet3" after "Sheet1"). Records it.
    std::u16string AddNumberedName(std::u16string_view aName);
    // Count such names in turn, recorded in one merge.
    std::vector<std::u16string> AddNumberedNames(std::u16string_view aName, std::size_t Count);
    // Raises "Invalid sheet: %s" when the name is not in the list.
    void DeleteSheet(std::u16string_view SheetName);
    // Several names in one pass (each must be in the list).
    void DeleteSheets(const std::vector<std::u16string>& SheetNames);
    // Nothing when equal; raises when OldName is absent or NewName taken by
    // another sheet (a change of case alone is allowed).
    void Rename(std::u16string_view OldName, std::u16string_view NewName);
    // First 31 characters, "/\?[]*" made "_" and ":" made ".".
    static std::u16string MakeValidSheetName(std::u16string_view aName);

    // Binary searches by full name and by root; Index gets the first item
    // not before S.
    bool FindFullString(std::u16string_view S, std::size_t& Index) const;
    bool FindRootString(std::u16string_view S, std::size_t& Index) const;

    std::size_t Count() const { return FList.size(); }
    std::u16string FullName(std::size_t i) const { return FList.at(i).FullName(); }
    void Clear() {
        FList.clear();
        FNextNumber.clear();
    }

private:
    struct TWideContainer {
        TWideContainer() = default;
        TWideContainer(std::u16string_view root, std::int32_t number);
        std::u16string S;
        std::int32_t n = 0;
        // The full name in upper case, which the list is sorted by.
        std::u16string Key;
        std::u16string FullName() const;
    };
    std::size_t KeyPosition(std::u16string_view Key) const;
    void InsertItem(TWideContainer Item);
    std::vector<TWideContainer> FList;
    // By upper-case root: a number below which every numbered name is
    // taken, so that adding sheets one at a time does not probe from 1 each
    // time. Forgotten when a name leaves the list.
    std::unordered_map<std::u16string, std::int32_t> FNextNumber;
};

// Shorter names first; equal lengths by 16-bit units of their upper-case
// forms, unsigned: names that differ only in case compare equal.
int CompareSheetNames(std::u16string_view a, std::u16string_view b);

}  // namespace qor
