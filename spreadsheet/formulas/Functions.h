#pragma once
// What the formula encoder and decoder share: the table of built-in
// functions, the literal texts of the formula language, and number text that
// does not depend on regional settings.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Class of a token: value 0x40, reference 0x20, array 0x60.
enum TFmReturnType { fmValue, fmRef, fmArray };

// The class bits a token of that class carries.
constexpr std::uint8_t TokenClassBits(TFmReturnType t) { return t == fmValue ? 0x40 : t == fmRef ? 0x20 : 0x60; }

// One built-in function.
struct TCellFunctionData {
    std::int32_t Index;
    const char16_t* Name;  // upper case, as written in formulas
    std::int32_t MinArgCount;
    std::int32_t MaxArgCount;  // equal to MinArgCount: written as ptgFunc, else ptgFuncVar
    bool Volatile;
    TFmReturnType ReturnType;
    // One class letter per argument (V, R, A; "-" for none); arguments past
    // the last letter take the last one.
    std::string_view ParamType;
};

inline constexpr std::int32_t FunctionCount = 368;
// Function numbers with a special role.
inline constexpr std::int32_t SumFunctionIndex = 4;
inline constexpr std::int32_t UserFunctionIndex = 255;

// Row i describes function number i; numbers without a function hold a
// placeholder "NotAFunction<i>" that no formula text can name.
extern const std::array<TCellFunctionData, FunctionCount> FuncNameArray;

// Exact (case-sensitive) lookup of an upper-case name; false when absent.
bool FindFunction(std::u16string_view name, std::int32_t& index);
// Class wanted for argument i (0-based) of a function; an unknown class
// letter raises "Brivant: Logical Error".
TFmReturnType ParamClass(const TCellFunctionData& row, std::int32_t i);
// The same by function number; a number outside the table raises
// "Brivant: Logical Error".
TFmReturnType ParamClass(std::int32_t functionIndex, std::int32_t i);

// Numbers in formula text: the fewest significant digits that read back to
// the same double, "." as decimal point, no thousands separators, scientific
// ("1E15", "1E-5") for very large and very small magnitudes.
std::u16string FormulaFloatToText(double value);
// The reverse; malformed text raises EConvertError
// "'<text>' is not a valid floating point value".
double FormulaTextToFloat(std::u16string_view text);

// ---- Literal texts of the formula language ----

// Error literals and their codes
inline constexpr char16_t fmErrNull[] = u"#NULL!";
inline constexpr char16_t fmErrDiv0[] = u"#DIV/0!";
inline constexpr char16_t fmErrValue[] = u"#VALUE!";
inline constexpr char16_t fmErrRef[] = u"#REF!";
inline constexpr char16_t fmErrName[] = u"#NAME?";
inline constexpr char16_t fmErrNum[] = u"#NUM!";
inline constexpr char16_t fmErrNA[] = u"#N/A";
inline constexpr char16_t fmErrUnknown[] = u"#BRIVANT_UNKNOWN";
inline constexpr char16_t fmErrStart[] = u"#";
inline constexpr std::uint8_t fmErrNullCode = 0x00;
inline constexpr std::uint8_t fmErrDiv0Code = 0x07;
inline constexpr std::uint8_t fmErrValueCode = 0x0F;
inline constexpr std::uint8_t fmErrRefCode = 0x17;
inline constexpr std::uint8_t fmErrNameCode = 0x1D;
inline constexpr std::uint8_t fmErrNumCode = 0x24;
inline constexpr std::uint8_t fmErrNACode = 0x2A;
struct TFormulaErrorLiteral {
    std::u16string_view Text;
    std::uint8_t Code;
};
inline constexpr std::int32_t FormulaErrorCount = 7;
inline constexpr TFormulaErrorLiteral FormulaErrorLiterals[FormulaErrorCount] = {
    {fmErrNull, fmErrNullCode}, {fmErrDiv0, fmErrDiv0Code}, {fmErrValue, fmErrValueCode}, {fmErrRef, fmErrRefCode},
    {fmErrName, fmErrNameCode}, {fmErrNum, fmErrNumCode},   {fmErrNA, fmErrNACode}};
// The literal of an error code; fmErrUnknown for any other code.
std::u16string FormulaErrorText(std::uint8_t code);
// The code of an error literal (exact text); false when it is none.
bool FormulaErrorCode(std::u16string_view text, std::uint8_t& code);

inline constexpr char16_t fmTrue[] = u"TRUE";
inline constexpr char16_t fmFalse[] = u"FALSE";
inline constexpr char16_t fmStartFormula[] = u"=";
inline constexpr char16_t fmFormulaDecimal[] = u".";
inline constexpr char16_t fmFunctionSep[] = u",";  // arguments, union, array columns
inline constexpr char16_t fmArrayRowSep[] = u";";
inline constexpr char16_t fmIntersect[] = u" ";
inline constexpr char16_t fmSingleQuote[] = u"'";
inline constexpr char16_t fmOpenArray[] = u"{";
inline constexpr char16_t fmCloseArray[] = u"}";
inline constexpr char16_t fmOpenParen[] = u"(";
inline constexpr char16_t fmCloseParen[] = u")";
inline constexpr char16_t fmAbsoluteRef[] = u"$";
inline constexpr char16_t fmRangeSep[] = u":";
inline constexpr char16_t fmExternalRef[] = u"!";
inline constexpr char16_t fmWorkbookOpen[] = u"[";
inline constexpr char16_t fmWorkbookClose[] = u"]";
inline constexpr char16_t fmTable[] = u"TABLE";
inline constexpr char16_t fmPlus[] = u"+";
inline constexpr char16_t fmMinus[] = u"-";
inline constexpr char16_t fmMul[] = u"*";
inline constexpr char16_t fmDiv[] = u"/";
inline constexpr char16_t fmPower[] = u"^";
inline constexpr char16_t fmPercent[] = u"%";
inline constexpr char16_t fmStr[] = u"\"";
inline constexpr char16_t fmAnd[] = u"&";
inline constexpr char16_t fmLT[] = u"<";
inline constexpr char16_t fmLE[] = u"<=";
inline constexpr char16_t fmEQ[] = u"=";
inline constexpr char16_t fmGE[] = u">=";
inline constexpr char16_t fmGT[] = u">";
inline constexpr char16_t fmNE[] = u"<>";

}  // namespace qor
