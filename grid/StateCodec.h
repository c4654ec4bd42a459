#pragma once
// The text of the grid's hidden input, apart from the grid: the render
// writes its head and one value per column, the client adds edit entries
// and, in a callback, one marker group, and the server splits it again.
//
//   <selection flags>|R<radio + 1>|<scrollTop>^<scrollLeft>|<detail flags or x>
//   |<value of column 0>|...|<value of column n-1>
//   |E<row>C<col>^<value>|D<row>C<col>^<value>...   (direct / dynamic edits)
//   |find<text>|cellr<row>|...                        (markers)
//
// Values are percent-encoded ('%', the separators | ^ ~ , ; and CR/LF), so a
// typed value can neither shift a field nor pass for an entry or a marker.
// The codec knows the form only; which rows and columns exist, and what the
// user may change, is the grid's to check.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::gridstate {

// A value as the state carries it.
std::string EncodeValue(std::string_view value);
// The same appended to out.
void AppendEncodedValue(std::string& out, std::string_view value);
// Reverses EncodeValue; a '%' without two hex digits stays as it is.
std::string DecodeValue(std::string_view value);

// A posted number: an optional minus sign and decimal digits, nothing else,
// within the 32-bit range; anything else raises EConvertError.
int StrictInt(std::string_view text);
// Leading decimal digits (the grid's own fields): none give 0, and the value
// is clamped to the 32-bit range instead of overflowing.
int64_t LeadingDigits(std::string_view text);

// The four fields before the column values.
struct THead {
    std::string Selection;  // one '0'/'1' per row of the page
    int Radio = -1;         // selected radio row, -1 for none
    int ScrollTop = 0, ScrollLeft = 0;
    std::string Details = "x";  // one '0'/'1' per row, "x" when not sent
};
// The head's text (no trailing separator).
std::string EncodeHead(const THead& head);
// Appends one column value, separator first.
void AppendValue(std::string& state, std::string_view value);

// The marker words a callback appends, longest first where one is the
// prefix of another.
inline constexpr std::array<std::string_view, 14> kMarkers = {"ccellval", "ccellr",  "ccellc", "cellval", "cellr",
                                                              "cellc",    "chclick", "cindex", "editrow", "find",
                                                              "gotop",    "gotor",   "rselr",  "rselc"};

// A posted state text cut into its parts; views into the posted text.
class TPostedState {
public:
    // Columns: how many column values follow the head.
    TPostedState(std::string_view text, int columns);

    // Head fields 0..3, then the column values (an absent field is empty).
    const std::vector<std::string_view>& Positional() const { return FPositional; }
    THead Head() const;
    // The column value, decoded ("&nbsp;", the empty cell's text, is "").
    std::string Value(int column) const;
    // Edit entries in the order posted (fields with a '^' before the markers).
    const std::vector<std::string_view>& Entries() const { return FEntries; }
    // The first occurrence of a marker and the text after its word.
    bool Has(std::string_view marker) const;
    std::string_view Arg(std::string_view marker) const;
    // The marker's argument as a strict number; raises when it is none.
    int IntArg(std::string_view marker) const { return StrictInt(Arg(marker)); }

private:
    int MarkerIndex(std::string_view marker) const;
    std::vector<std::string_view> FPositional;
    std::vector<std::string_view> FEntries;
    std::array<std::string_view, kMarkers.size()> FMarkers{};
    std::array<bool, kMarkers.size()> FSeen{};
};

// An edit entry as posted: the row within the page, the column (-1 when the
// entry names none), the decoded value.
struct TRawEntry {
    bool Direct = true;  // 'E' (direct edit), else 'D' (dynamic editor)
    int64_t PageRow = 0;
    int64_t Col = -1;
    std::string Value;
};
TRawEntry DecodeEntry(std::string_view field);

}  // namespace qor::gridstate
