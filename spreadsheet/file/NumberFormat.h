#pragma once
// The text a cell shows: a value rendered through the cell's number-format
// text (sections, conditions, colours, dates and times, percent, scientific
// and text formats), with the colour the format asks for.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace qor {

// Shown when no section fits the value, or for a negative date.
inline constexpr char16_t NumberFormatOverflow[] = u"###################";
// A format has at most this many sections.
inline constexpr std::size_t MaxFormatSections = 4;

struct TResultCondition {
    bool SupressNeg = false;
    bool SupressNegComp = false;
    bool Complement = false;
    bool Assigned = false;
};
TResultCondition MakeSectionCondition(bool SupressNeg, bool SupressNegComp, bool Complement, bool Assigned);
using TResultConditionArray = std::vector<TResultCondition>;

// Color (0x00BBGGRR) changes only when the chosen section names a colour.
// Locale blocks ("[$-409]") change nothing: the caller's settings are used
// for the whole text.
std::u16string FormatValueText(const Variant& Value, std::u16string_view Format, bool Use1904, std::uint32_t& Color,
                               const TFormatSettings& fs = CurrentFormatSettings());
std::u16string FormatValueTextEx(const Variant& Value, std::u16string_view Format, bool Use1904, std::uint32_t& Color,
                                 bool& HasDate, bool& HasTime, const TFormatSettings& fs = CurrentFormatSettings());

}  // namespace qor
