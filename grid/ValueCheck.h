#pragma once
// What a grid cell can hold, apart from the grid: the kinds of value its
// editors and fields take, and the one check every posting path (the row
// editors, direct edits, dynamic editors, asynchronous posts) and the
// browser's own check on leaving a cell apply. The client script mirrors
// these rules (GACheckValue in IW_JS_QVOGRID.js).

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

enum class TCellValueKind : char {
    Text,             // anything
    Integer,          // "-12"
    UnsignedInteger,  // "12"
    Number,           // "-12.5", the grid's decimal point
    UnsignedNumber,   // "12.5"
    Date,             // "31/1/2024", the grid's date order and separator
    DateTime          // a date, a time or both, as a date field reads them
};

struct TCellValueRules {
    TCellValueKind Kind = TCellValueKind::Text;
    char DecimalPoint = '.';
    // Date order: month first ("m/d/yyyy") when set, else day first.
    bool MonthFirst = false;
    char DateSeparator = '/';
    // Bounds of an integer (a spin editor's), both included, when set.
    bool Bounded = false;
    int64_t Min = 0, Max = 0;
    // The most digits a number takes after its decimal point; -1: any.
    int Decimals = -1;
    // The cell cannot be cleared (a key of a stored record).
    bool Required = false;
};

namespace cellvalue {

// Digits with an optional leading minus (signed); no blanks, no plus.
bool TryInteger(std::string_view text, bool isSigned, int64_t& value);
// Digits, then at most one decimal point with digits after it, the whole
// with an optional leading minus (signed).
bool TryNumber(std::string_view text, bool isSigned, char decimalPoint, double& value);
// "d/m/yyyy" (or month first) of a date that exists; year from 1.
bool TryDate(std::string_view text, bool monthFirst, char separator, int& year, int& month, int& day);

// Why the text cannot be a value of the rules' kind ("'99x1' is not a valid
// integer value"); empty when it can. An empty text clears the cell: taken
// unless the rules require a value.
std::string Refusal(std::string_view text, const TCellValueRules& rules);

// The rules as the client script's column array names them: the kind
// ("int", "date"...; "" for text), a number's decimals after it ("num2").
std::string ClientName(const TCellValueRules& rules);

}  // namespace cellvalue

}  // namespace qor
