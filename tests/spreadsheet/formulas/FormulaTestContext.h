/*
 * Gives formula code a workbook to talk to without opening a file. One fake answers for sheets and
 * defined names, the other answers for formula cells from a map and hands the names and references
 * it receives to its base class. Both read their public members on each call, so a test can change
 * the data between calls. The helpers turn token bytes into hex text and back, and put a length in
 * front of them.
 */
#pragma once
// A small workbook for the formula tests: three sheets, a few defined names,
// the references, and formula cells placed by hand.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/formulas/FormulaContext.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/References.h"

namespace qor::test {

class TFakeWorkbook : public TWorkbookNames {
public:
    std::vector<std::u16string> Sheets{u"Sheet1", u"Sheet2", u"Sheet3"};
    std::vector<std::u16string> Names{u"Total", u"Rates"};
    // Sheet of each name, -1 for the workbook's; missing entries are -1.
    std::vector<std::int32_t> NameSheets;

    std::int32_t GetSheetCount() const override { return static_cast<std::int32_t>(Sheets.size()); }
    std::u16string GetSheetName(std::int32_t i) const override { return Sheets.at(static_cast<std::size_t>(i)); }
    std::int32_t DefinedNameCount() const override { return static_cast<std::int32_t>(Names.size()); }
    std::u16string DefinedName(std::int32_t i) const override { return Names.at(static_cast<std::size_t>(i)); }
    // An index beyond NameSheets gives -1, so the vector need only reach the last sheet-level
    // name: with {2}, name 0 is on sheet 2 and name 1 is the workbook's.
    std::int32_t DefinedNameSheet(std::int32_t i) const override {
        return static_cast<std::size_t>(i) < NameSheets.size() ? NameSheets[static_cast<std::size_t>(i)] : -1;
    }
};

class TFakeCellList : public TCellListFormulaContext {
public:
    TFakeCellList(const TWorkbookNames* globals, TReferences* refs) : TCellListFormulaContext(globals, refs) {}

    std::int32_t Rows = 100;
    // Keyed by row, then column. The map owns the records, so a pointer from FormulaCellAt lasts
    // until its entry is replaced or erased.
    std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<TBaseRecord>> Cells;

protected:
    // Not derived from Cells: placing a record does not raise it.
    std::int32_t FormulaRowCount() const override { return Rows; }
    const TBaseRecord* FormulaCellAt(std::int32_t Row, std::int32_t Col) const override {
        auto it = Cells.find({Row, Col});
        return it == Cells.end() ? nullptr : it->second.get();
    }
};

// Hex text of bytes ("25 00 00 01").
inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) s += ' ';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

inline std::vector<std::uint8_t> HexBytes(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size() + 1;) {
        while (i < hex.size() && hex[i] == ' ') ++i;
        // Trailing spaces end here; without this check stoi would get an empty string and throw.
        if (i >= hex.size()) break;
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Tokens with their 16-bit length in front, ready for the decoder at 2.
inline std::vector<std::uint8_t> WithLength(const std::vector<std::uint8_t>& tokens,
                                            const std::vector<std::uint8_t>& trailing = {}) {
    // Low byte first, counting the tokens but not the trailing bytes: 300 token bytes give 2C 01.
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(tokens.size()),
                                  static_cast<std::uint8_t>(tokens.size() >> 8)};
    out.insert(out.end(), tokens.begin(), tokens.end());
    out.insert(out.end(), trailing.begin(), trailing.end());
    return out;
}

}  // namespace qor::test
