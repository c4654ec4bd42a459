/*
 * Rebuilds formula text from binary tokens by running them over a stack of text fragments. Decode
 * finds the token length in front of the start position, then hands each token to Token, which
 * returns the position of its last byte so that the loop can step on. Array constants and cached
 * areas lie behind the tokens; FTrail moves through them in the order their tokens appear, so a
 * token that owns such data must consume exactly its own share. Array and table formulas are
 * fetched from the context, the former being decoded by a nested decoder. Malformed input ends in
 * an exception, not in partial text.
 */
#include "spreadsheet/formulas/Decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/FormulaContext.h"
#include "spreadsheet/formulas/Functions.h"
#include "spreadsheet/formulas/Stacks.h"
#include "spreadsheet/formulas/TokenArray.h"

namespace qor {

namespace {

// An ARRAY record's formula may not lead to another array formula; a file
// that makes it do so is refused before the nesting gets deep.
constexpr int MaxArrayNesting = 8;
// Zero-based last row of a sheet. An area from row 0 to this row covers whole columns.
constexpr std::uint16_t WholeColumnLastRow = 0xFFFF;

[[noreturn]] void PastEnd() { RaiseExcel(ErrReadingRecord); }

// Turns a null context into an error at the moment a token needs it, so formulas without names or
// sheets still decode with none. The class has a member of the same name that hides this one,
// hence the qor:: in its calls.
const TFormulaContext& Need(const TFormulaContext* c) {
    if (c == nullptr) RaiseExcel(ErrInternal);
    return *c;
}

// Widens byte by byte, which gives the right text for ASCII input only.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string Decimal(std::int64_t v) { return Ascii(std::to_string(v)); }

// The low 8 bits hold the zero-based column, while the letters are made from a one-based one.
// 0x4001 gives "B"; 0x0001, with bit 14 clear, gives "$B".
std::u16string ColumnText(std::uint16_t field) {
    std::u16string s;
    if ((field & 0x4000) == 0) s += u'$';
    s += ColumnIndexToLetters((field & 0xFF) + 1);
    return s;
}

// Serves one token block and one Decode call: the stack and FPrefixDropped carry over and are not
// reset. The data and the context are borrowed, so both must outlive the decoder.
class TDecoder {
public:
    TDecoder(const std::uint8_t* data, std::size_t size, const TFormulaContext* cellList, int depth)
        : FData(data), FSize(size), FCellList(cellList), FDepth(depth) {}

    // For the block 03 00 1E 05 00 and aPos 2, the length is 3 and the end 5. The token at 2
    // reports its last byte as 4, the loop stops at 5 and the result is "=5".
    std::u16string Decode(std::int32_t aPos) {
        // The lower bound comes first, because the length word sits at aPos - 2 and the casts
        // below need a position that is not negative. A start equal to FSize passes here, but then
        // only a length of 0 gets through the next check.
        if (aPos < 2 || static_cast<std::size_t>(aPos) > FSize) PastEnd();
        const std::size_t cce = GetWord(FData, static_cast<std::size_t>(aPos) - 2);
        const std::size_t end = static_cast<std::size_t>(aPos) + cce;
        if (end > FSize) PastEnd();
        FEnd = end;
        FTrail = end;
        std::size_t p = static_cast<std::size_t>(aPos);
        while (p < FEnd) p = Token(p) + 1;
        std::u16string top;
        FStack.Pop(top);
        // Array and table text already holds its own "=" inside the braces, so a second one in
        // front is left out.
        return FPrefixDropped ? top : u"=" + top;
    }

private:
    // Payload of n bytes behind the id at p must lie within the tokens.
    void Need(std::size_t p, std::size_t n) const {
        // The 1 stands for the id itself. With p = 2 and FEnd = 5 a payload of 2 bytes fits and
        // one of 3 does not.
        if (p + 1 + n > FEnd) PastEnd();
    }
    // Measured from the current FTrail against the whole block, since trailing data lies beyond
    // FEnd.
    void NeedTrail(std::size_t n) const {
        if (FTrail + n > FSize) PastEnd();
    }
    std::u16string Pop() {
        std::u16string s;
        FStack.Pop(s);
        return s;
    }
    void Push(const std::u16string& s) { FStack.Push(s); }

    // Handles the token at p; returns the position of its last byte.
    std::size_t Token(std::size_t p) {
        const std::uint8_t id = FData[p];
        if (id >= 0x80) throw ETokenException(id);
        // Bits 5 and 6 carry the operand class, which makes no difference to the text. Value and
        // array forms are folded onto the reference form: 0x44 and 0x64 both become 0x24.
        const std::uint8_t base = (id & 0x40) ? static_cast<std::uint8_t>((id & 0x3F) | 0x20) : id;
        if (base >= 0x03 && base <= 0x0E) {
            static constexpr std::u16string_view ops[] = {u"+", u"-",  u"*", u"/",  u"^", u"&",
                                                          u"<", u"<=", u"=", u">=", u">", u"<>"};
            // The right operand was pushed last, so it comes off first; swapping these two pops
            // would turn A1-B1 into B1-A1.
            const std::u16string right = Pop();
            const std::u16string left = Pop();
            Push(left + FStack.FmSpaces + std::u16string(ops[base - 0x03]) + right);
            return p;
        }
        switch (base) {
            case 0x01:
                return Exp(p);
            case 0x02:
                return Table(p);
            case 0x0F:
            case 0x10:
            case 0x11: {
                const std::u16string right = Pop();
                const std::u16string left = Pop();
                // For an intersection the operator is itself a blank. Recorded blanks come on top
                // of it, so two blanks in the text are one recorded blank plus the operator.
                const char16_t* op = base == 0x0F ? u" " : base == 0x10 ? u"," : u":";
                Push(left + FStack.FmSpaces + op + right);
                return p;
            }
            case 0x12:
            case 0x13: {
                const std::u16string operand = Pop();
                Push(FStack.FmSpaces + (base == 0x12 ? u"+" : u"-") + operand);
                return p;
            }
            case 0x14: {
                const std::u16string operand = Pop();
                Push(operand + FStack.FmSpaces + u"%");
                return p;
            }
            case 0x15: {
                const std::u16string operand = Pop();
                // A parenthesis uses two blank counts of its own, one before "(" and one before
                // ")". FmSpaces is left to other tokens.
                Push(FStack.FmPreSpaces + u"(" + operand + FStack.FmPostSpaces + u")");
                return p;
            }
            case 0x16:
                // An omitted argument still has to occupy a stack slot, or the function that
                // follows would pop one operand too many.
                Push(FStack.FmSpaces);
                return p;
            case 0x17: {
                Need(p, 2);
                std::uint64_t size = 0;
                std::u16string text;
                ReadStr(false, FData, p + 1, size, text, 0, false, FEnd);
                std::u16string quoted = u"\"";
                // A quote inside the text is doubled, so a"b is written as "a""b".
                for (char16_t c : text) {
                    if (c == u'"') quoted += u'"';
                    quoted += c;
                }
                Push(FStack.FmSpaces + quoted + u"\"");
                // The string starts at p + 1 and takes size bytes, which puts its last byte at p +
                // size.
                return p + static_cast<std::size_t>(size);
            }
            case 0x18:
                throw ETokenException(id);
            case 0x19:
                return Attr(p);
            case 0x1A:
            case 0x1B:
                return p;
            case 0x1C:
                Need(p, 1);
                Push(FStack.FmSpaces + FormulaErrorText(FData[p + 1]));
                return p + 1;
            case 0x1D:
                Need(p, 1);
                Push(FStack.FmSpaces + (FData[p + 1] == 1 ? u"TRUE" : u"FALSE"));
                return p + 1;
            case 0x1E:
                Need(p, 2);
                Push(FStack.FmSpaces + Decimal(GetWord(FData, p + 1)));
                return p + 2;
            case 0x1F: {
                Need(p, 8);
                double v;
                std::uint8_t b[8];
                for (int i = 0; i < 8; ++i) b[i] = FData[p + 1 + static_cast<std::size_t>(i)];
                static_assert(sizeof v == 8);
                std::memcpy(&v, b, 8);
                Push(FStack.FmSpaces + FormulaFloatToText(v));
                return p + 8;
            }
            case 0x20:
                Need(p, 7);
                // The 7 payload bytes are skipped; the values come from the trailing data at
                // FTrail.
                Push(FStack.FmSpaces + ArrayConstant());
                return p + 7;
            case 0x21: {
                Need(p, 2);
                const std::int32_t index = GetWord(FData, p + 1);
                // This form stores no argument count, so the count comes from the function table.
                // It works because the encoder picks this form only for functions whose minimum
                // and maximum agree.
                Function(index, FunctionEntry(index).MaxArgCount, false);
                return p + 2;
            }
            case 0x22: {
                Need(p, 3);
                const std::int32_t count = FData[p + 1] & 0x7F;
                const std::int32_t index = GetWord(FData, p + 2);
                Function(index, count, true);
                return p + 3;
            }
            case 0x23: {
                Need(p, 4);
                const std::int32_t index = GetWord(FData, p + 1);
                // Names are numbered from 1 in the token and from 0 in the context.
                Push(FStack.FmSpaces + qor::Need(FCellList).GetName(-1, index - 1));
                return p + 4;
            }
            case 0x24:
            case 0x2C:
                Need(p, 4);
                Push(FStack.FmSpaces + CellRefText(GetWord(FData, p + 1), GetWord(FData, p + 3)));
                return p + 4;
            case 0x25:
            case 0x2D:
                Need(p, 8);
                // Only areas on the formula's own sheet are shortened to the A:C form; the 3D case
                // below passes false and keeps the row numbers.
                Push(FStack.FmSpaces + AreaText(p + 1, true));
                return p + 8;
            // Memory tokens add no text: the tokens of their sub-expression
            // follow. Only the area form keeps its cached areas behind the
            // tokens (a count, then 8 bytes each).
            case 0x26: {
                Need(p, 6);
                NeedTrail(2);
                const std::size_t areas = GetWord(FData, FTrail);
                // The count must be checked before it is read, and the areas once it is known.
                // Three areas take 2 + 24 = 26 bytes.
                NeedTrail(2 + 8 * areas);
                FTrail += 2 + 8 * areas;
                return p + 6;
            }
            case 0x27:
            case 0x28:
                Need(p, 6);
                return p + 6;
            case 0x29:
            case 0x2E:
            case 0x2F:
                Need(p, 2);
                return p + 2;
            case 0x2A:
                Need(p, 4);
                // The old position in the payload is skipped, as the text has no place for it.
                Push(FStack.FmSpaces + u"#REF!");
                return p + 4;
            case 0x2B:
                Need(p, 8);
                Push(FStack.FmSpaces + u"#REF!");
                return p + 8;
            case 0x39: {
                Need(p, 6);
                const std::int32_t ixti = GetWord(FData, p + 1);
                const std::int32_t index = GetWord(FData, p + 3);
                if (FCellList == nullptr) RaiseExcel("References must not be nil");
                Push(FStack.FmSpaces + FCellList->GetNameX(ixti, index - 1));
                return p + 6;
            }
            case 0x3A:
                Need(p, 6);
                // No separator is added between the sheet text and the cell, so the context must
                // supply it.
                Push(FStack.FmSpaces + qor::Need(FCellList).GetSheetName(GetWord(FData, p + 1)) +
                     CellRefText(GetWord(FData, p + 3), GetWord(FData, p + 5)));
                return p + 6;
            case 0x3B:
                Need(p, 10);
                Push(FStack.FmSpaces + qor::Need(FCellList).GetSheetName(GetWord(FData, p + 1)) +
                     AreaText(p + 3, false));
                return p + 10;
            case 0x3C:
                Need(p, 6);
                Push(FStack.FmSpaces + u"#REF!");
                return p + 6;
            case 0x3D:
                Need(p, 10);
                Push(FStack.FmSpaces + u"#REF!");
                return p + 10;
            default:
                throw ETokenException(id);
        }
    }

    // Reads both rows, then both columns. Rows 0 and 0xFFFF with columns 0x4000 and 0x4002 give
    // "A:C". Whole rows have no short form here: 1:3 comes back as $A1:$IV3.
    std::u16string AreaText(std::size_t f, bool shortColumns) const {
        const std::uint16_t r1 = GetWord(FData, f), r2 = GetWord(FData, f + 2);
        const std::uint16_t c1 = GetWord(FData, f + 4), c2 = GetWord(FData, f + 6);
        if (shortColumns && r1 == 0 && r2 == WholeColumnLastRow) return ColumnText(c1) + u":" + ColumnText(c2);
        return CellRefText(r1, c1) + u":" + CellRefText(r2, c2);
    }

    const TCellFunctionData& FunctionEntry(std::int32_t index) const {
        if (index < 0 || index >= FunctionCount)
            RaiseExcel(ErrIndexOutBounds, index, "Function name", 0, FunctionCount - 1);
        return FuncNameArray[index];
    }

    // Arguments come off last first and are put in front of those already gathered: 3, then 2,3,
    // then A1,2,3. For a user function the count includes the function's name, which was pushed
    // before the arguments and is popped after them.
    void Function(std::int32_t index, std::int32_t n, bool variable) {
        const TCellFunctionData& entry = FunctionEntry(index);
        const bool userFunction = variable && index == UserFunctionIndex;
        std::u16string head = FStack.FmSpaces;
        if (!userFunction) head += entry.Name;
        const std::int32_t argCount = userFunction ? std::max(n - 1, 0) : n;
        std::u16string args;
        for (std::int32_t i = 0; i < argCount; ++i) {
            const std::u16string a = Pop();
            // The test is on i and not on an empty args, because an omitted last argument is empty
            // text and still needs its comma.
            args = i == 0 ? a : a + u"," + args;
        }
        if (userFunction) head += Pop();
        // Blanks recorded before the closing parenthesis stand there.
        Push(head + u"(" + args + FStack.FmPostSpaces + u")");
    }

    // The payload is a flag byte and two more bytes. Flags other than the three tested here change
    // no text and are stepped over.
    std::size_t Attr(std::size_t p) {
        Need(p, 3);
        const std::uint8_t flags = FData[p + 1];
        if (flags & 0x04) {
            // A jump table follows, holding one word more than its count says. With n = 2 that is
            // 3 + 6 = 9 bytes to skip; reading on without this would take the offsets for tokens.
            const std::size_t n = GetWord(FData, p + 2);
            Need(p, 3 + 2 * (n + 1));
            return p + 3 + 2 * (n + 1);
        }
        if (flags & 0x10) {
            const std::u16string operand = Pop();
            // A SUM of one argument is stored as an attribute instead of a function call, so the
            // call is written out here.
            Push(FStack.FmSpaces + FunctionEntry(SumFunctionIndex).Name + u"(" + operand + u")");
        } else if (flags & 0x40) {
            const std::uint8_t kind = FData[p + 2];
            const std::size_t count = FData[p + 3];
            // Odd kinds stand for line breaks and even ones for blanks. Each pair of kinds fills
            // one slot, and a new value replaces what the slot held.
            const std::u16string blanks(count, kind & 1 ? u'\r' : u' ');
            switch (kind) {
                case 0:
                case 1:
                    FStack.FmSpaces = blanks;
                    break;
                case 2:
                case 3:
                    FStack.FmPreSpaces = blanks;
                    break;
                case 4:
                case 5:
                    FStack.FmPostSpaces = blanks;
                    break;
                default:
                    break;
            }
        }
        return p + 3;
    }

    // Columns and rows are stored less one, so 01 02 00 means 2 columns and 3 rows. The values
    // follow row by row, each behind a type byte, and FTrail ends up on the data of the next token
    // that has any.
    std::u16string ArrayConstant() {
        NeedTrail(3);
        const std::size_t cols = static_cast<std::size_t>(FData[FTrail]) + 1;
        const std::size_t rows = static_cast<std::size_t>(GetWord(FData, FTrail + 1)) + 1;
        FTrail += 3;
        std::u16string text = u"{";
        for (std::size_t r = 0; r < rows; ++r) {
            if (r > 0) text += u";";
            for (std::size_t c = 0; c < cols; ++c) {
                if (c > 0) text += u",";
                NeedTrail(1);
                const std::uint8_t type = FData[FTrail++];
                switch (type) {
                    case 0x01: {
                        NeedTrail(8);
                        double v;
                        std::memcpy(&v, FData + FTrail, 8);
                        text += FormulaFloatToText(v);
                        FTrail += 8;
                        break;
                    }
                    case 0x02: {
                        NeedTrail(3);
                        std::uint64_t size = 0;
                        std::u16string s;
                        // The string header is one byte longer than in a string token, which is
                        // why three bytes were asked for and not two. The limit is the end of the
                        // block, not FEnd.
                        ReadStr(true, FData, FTrail, size, s, 0, false, FSize);
                        text += u'"';
                        for (char16_t ch : s) {
                            if (ch == u'"') text += u'"';
                            text += ch;
                        }
                        text += u'"';
                        FTrail += static_cast<std::size_t>(size);
                        break;
                    }
                    case 0x04:
                        NeedTrail(8);
                        // The value is in the first byte, yet the entry fills 8 bytes like a
                        // number; error values below are laid out the same way.
                        text += FData[FTrail] == 1 ? u"TRUE" : u"FALSE";
                        FTrail += 8;
                        break;
                    case 0x10:
                        NeedTrail(8);
                        text += FormulaErrorText(FData[FTrail]);
                        FTrail += 8;
                        break;
                    default:
                        throw ETokenException(type);
                }
            }
        }
        return text + u"}";
    }

    std::size_t Exp(std::size_t p) {
        Need(p, 4);
        // Checked before the lookup, so that an array formula leading back to itself stops instead
        // of recursing until the stack runs out.
        if (FDepth >= MaxArrayNesting) throw ETokenException(FData[p]);
        const TRecordData array = qor::Need(FCellList).ArrayFormula(GetWord(FData, p + 1), GetWord(FData, p + 3));
        TDecoder nested(array.data(), array.size(), FCellList, FDepth + 1);
        // The tokens start at byte 14 of the record, with their length in the two bytes before.
        // The nested text already begins with "=", which gives {=...}. The record copy must live
        // until this call returns.
        Push(u"{" + nested.Decode(14) + u"}");
        FPrefixDropped = true;
        return p + 4;
    }

    std::size_t Table(std::size_t p) {
        Need(p, 4);
        const TRecordData table = qor::Need(FCellList).TableFormula(GetWord(FData, p + 1), GetWord(FData, p + 3));
        // The last word read below starts at byte 14, so 16 bytes are needed.
        if (table.size() < 16) PastEnd();
        std::u16string text = u"{=TABLE(" + CellRefText(GetWord(table.data(), 8), GetWord(table.data(), 10)) + u",";
        // The second input cell is written only if this bit is set; otherwise the comma stays with
        // nothing behind it.
        if (GetWord(table.data(), 6) & 0x08) text += CellRefText(GetWord(table.data(), 12), GetWord(table.data(), 14));
        Push(text + u")}");
        FPrefixDropped = true;
        return p + 4;
    }

    const std::uint8_t* FData;
    std::size_t FSize;
    const TFormulaContext* FCellList;
    int FDepth;
    // One past the last token byte; trailing data begins here.
    std::size_t FEnd = 0;
    // Next unread byte of trailing data. It only moves forward.
    std::size_t FTrail = 0;
    bool FPrefixDropped = false;
    TFormulaStack FStack;
};

}  // namespace

// Row is zero-based. Row 4 with field 0x4002 gives "C$5": bit 14 is set, so the column is
// relative, and bit 15 is clear, so the row is absolute.
std::u16string CellRefText(std::uint16_t Row, std::uint16_t ColumnField) {
    std::u16string s = ColumnText(ColumnField);
    if ((ColumnField & 0x8000) == 0) s += u'$';
    return s + Decimal(static_cast<std::int64_t>(Row) + 1);
}

std::u16string RPNToString(const std::uint8_t* Data, std::int32_t aPos, std::size_t DataSize,
                           const TFormulaContext* CellList) {
    TDecoder decoder(Data, DataSize, CellList, 0);
    return decoder.Decode(aPos);
}

}  // namespace qor
