#pragma once
// Formula text to BIFF8 tokens: a recursive-descent parser that writes the
// tokens in reverse Polish order while it reads, with no scanner pass and no
// tree. Every token array it hands out has been proved by decoding it again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formulas/Functions.h"
#include "spreadsheet/formulas/Stacks.h"

namespace qor {

class TFormulaContext;

// Most characters a formula may consume.
inline constexpr std::int32_t MaxFormulaLen = 1023;
// Most parentheses and argument lists open at once; deeper text is refused
// as too long rather than risking the parser's stack.
inline constexpr std::int32_t MaxFormulaNesting = 100;
// Most characters of a formula a message repeats; a longer one is cut there.
inline constexpr std::size_t MaxFormulaShownInMessage = 80;
// Most arguments of a function that is no built-in one (the add-in and
// macro functions a name stands for).
inline constexpr std::int32_t MaxUserFunctionArgs = 30;

// The formula as a message shows it: cut behind MaxFormulaShownInMessage
// characters, "..." marking the cut.
std::u16string FormulaForMessage(const std::u16string& Formula);

class TParseString {
public:
    TParseString(std::u16string aw, TFormulaContext* aCellList, TFmReturnType ReturnType);
    // Every reference becomes a 3-D reference to aDefault3DExternSheet when
    // aForce3D is set (the definition of a named range).
    static std::unique_ptr<TParseString> CreateExt(std::u16string aw, TFormulaContext* aCellList, bool aForce3D,
                                                   std::u16string aDefault3DExternSheet, TFmReturnType ReturnType);

    // The sheet the formula belongs to (0-based; -1, the default, for none):
    // a name local to it is found before the workbook's.
    void SetFormulaSheet(std::int32_t Sheet) { FFormulaSheet = Sheet; }
    // Encodes the text or raises the parser's message; called once.
    void Parse();
    // Token bytes and trailing data, plus the 2-byte length in front.
    std::int32_t TotalSize() const;
    // At Ptr + aPos: the 16-bit length, then the tokens and trailing data.
    void CopyToPtr(std::uint8_t* Ptr, std::int32_t aPos) const;
    // The tokens and trailing data without the length.
    void CopyToPtrNoLen(std::uint8_t* Ptr, std::int32_t destIndex) const;

    const std::vector<std::uint8_t>& ParsedData() const { return FParsedData; }

private:
    struct TCellPart {
        std::int32_t Col = 0;  // 1-based, 0 when absent
        std::int32_t Row = 0;  // 1-based, 0 when absent
        bool ColAbs = false;
        bool RowAbs = false;
        bool HasLetters = false;
        bool HasDigits = false;
    };

    // Characters
    void NextChar();
    bool PeekChar(char16_t& c) const;
    bool PeekNextChar(char16_t& c) const;
    bool PeekNonBlank(char16_t& c) const;
    void SkipWhiteSpace();
    bool AtEnd() const;

    // Tokens
    void AddParsed(std::initializer_list<std::uint8_t> bytes, bool flag = true);
    void AddParsedBytes(const std::vector<std::uint8_t>& bytes, bool flag = true);
    void AddWhiteSpaceToken();
    void AddArgWhiteSpaceToken();
    void RestorePos(std::int32_t p);
    void ConvertLastOperand(TFmReturnType mode);

    // Grammar
    void Expression();
    void Comparison();
    void Concatenation();
    void Additive();
    void Multiplicative();
    void Power();
    void Percent();
    void Sign();
    void Union();
    void Intersection();
    bool AtIntersection() const;
    void Range();
    void Factor();

    void ReadCellRef(TCellPart& part);
    bool GetRef();
    bool GetAreaEnd(TCellPart& first, const std::u16string* sheet);
    // The end of an area behind the colon at the cursor, the whole-row and
    // whole-column forms filled in; false, the cursor back on the colon, for
    // no area.
    bool ReadAreaEnd(TCellPart& first, TCellPart& second);
    void GetSheetRef(const std::u16string& sheetText);
    void GetQuotedSheet();
    std::int32_t GetExternSheet(const std::u16string& text);
    void AddRef(const TCellPart& p);
    void AddRef3d(std::int32_t ixti, const TCellPart& p);
    // ixti -1: an area of the formula's own sheet.
    void AddArea(std::int32_t ixti, const TCellPart& a, const TCellPart& b);
    void GetNumber();
    void GetString();
    void GetError();
    bool GetRefOfDeletedSheet();
    void AddRefError();
    void GetIdentifier();
    void GetFunction(const std::u16string& name, const std::u16string& text);
    // The arguments up to the closing parenthesis; fn gives their classes
    // (none: references stay references). Returns their count.
    std::int32_t GetArguments(const TCellFunctionData* fn);
    void GetSheetName(const std::u16string& sheetText, std::int32_t afterBang);
    void AddName(std::int32_t nameId);
    void AddNameX(std::int32_t ixti, std::int32_t nameId);
    std::u16string ReadIdentifierText();
    const std::u16string& Shown();

    [[noreturn]] void UnexpectedChar();
    [[noreturn]] void UnexpectedEnd();

    std::int32_t ParsePos = 1;
    std::u16string Fw;
    std::vector<std::uint8_t> FParsedData;
    std::vector<std::uint8_t> FParsedArrayData;
    std::int32_t MaxErrorLen = 0;
    std::string DirectlyInFormula;
    std::int32_t LastRefOp = -1;
    TFormulaContext* FCellList;
    TWhiteSpaceStack StackWs;
    std::u16string Default3DExternSheet;
    bool Force3d = false;
    TFmReturnType InitialRefMode;
    std::int32_t FFormulaSheet = -1;
    std::u16string FShown;
};

}  // namespace qor
