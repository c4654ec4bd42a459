/*
 * Parses formula text by recursive descent and writes its tokens in postfix order, operands before
 * their operator. Each grammar method calls the next tighter-binding one, down to Factor, which
 * reads a single operand. Blanks are counted into records on StackWs and taken off when the token
 * they belong to is written, so pushes and pops must pair up exactly. LastRefOp marks the latest
 * token that may take a class, letting ConvertLastOperand change it once its use is known. Parse
 * runs the whole sequence and decodes the result as a check; TotalSize and CopyToPtr then hand the
 * bytes out.
 */
#include "spreadsheet/formulas/Encoder.h"

#include <cmath>
#include <cstring>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/Decoder.h"
#include "spreadsheet/formulas/FormulaContext.h"

namespace qor {

namespace {

// Ids from 0x20 up carry an operand class in bits 5 and 6. Those listed here are the reference
// forms, except ptgFuncVarValue, which is a value form; ConvertLastOperand changes the class
// afterwards.
constexpr std::uint8_t ptgParen = 0x15;
constexpr std::uint8_t ptgAttr = 0x19;
constexpr std::uint8_t ptgMissArg = 0x16;
constexpr std::uint8_t ptgStr = 0x17;
constexpr std::uint8_t ptgErr = 0x1C;
constexpr std::uint8_t ptgBool = 0x1D;
constexpr std::uint8_t ptgInt = 0x1E;
constexpr std::uint8_t ptgNum = 0x1F;
constexpr std::uint8_t ptgRef = 0x24;
constexpr std::uint8_t ptgArea = 0x25;
constexpr std::uint8_t ptgRef3d = 0x3A;
constexpr std::uint8_t ptgArea3d = 0x3B;
constexpr std::uint8_t ptgRefErr = 0x2A;
constexpr std::uint8_t ptgRefErr3d = 0x3C;
constexpr std::uint8_t ptgIsect = 0x0F;
constexpr std::uint8_t ptgUnion = 0x10;
constexpr std::uint8_t ptgRange = 0x11;
constexpr std::uint8_t ptgUplus = 0x12;
constexpr std::uint8_t ptgUminus = 0x13;
constexpr std::uint8_t ptgPercent = 0x14;
constexpr std::uint8_t ptgName = 0x23;
constexpr std::uint8_t ptgNameX = 0x39;
constexpr std::uint8_t ptgFuncVarValue = 0x42;

constexpr std::int32_t MaxRows = 65536;
constexpr std::int32_t MaxCols = 256;
// A string token stores its length in one byte.
constexpr std::int32_t MaxStrLen = 255;

// The seven error literals a formula may hold.
constexpr std::uint8_t ErrorCodes[] = {fmErrNullCode, fmErrDiv0Code, fmErrValueCode, fmErrRefCode,
                                       fmErrNameCode, fmErrNumCode,  fmErrNACode};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// Letters beyond ASCII, as names of sheets and defined names hold them
// unquoted (Σ3, Überblick, 漢字): anything from U+00C0 on but the
// multiplication and division signs, the punctuation and symbol blocks, the
// ideographic space and marks, and the full-width ASCII punctuation.
bool IsWideLetter(char16_t c) {
    // Three Latin-1 letters that lie below U+00C0 and would be lost to the next test.
    if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x3003) return false;
    if (c >= 0xFF00 && c <= 0xFF0F) return false;
    return c != 0xFEFF;
}
bool IsIdentStart(char16_t c) { return IsLetter(c) || c == u'\\' || c == u'_' || IsWideLetter(c); }
// Characters that go on a name: after a cell reference they make it part
// of a name (A1B is a name, not A1 followed by B).
bool IsNameChar(char16_t c) { return IsIdentStart(c) || IsDigit(c) || c == u'.' || c == u'?'; }
// Takes ":" too, so that a sheet range such as Sheet1:Sheet3! is read in one go. Callers that find
// no sheet cut the text at the colon.
bool IsIdentChar(char16_t c) { return IsNameChar(c) || c == u':'; }
// A and a give 1, Z and z give 26. The argument must already have passed IsLetter.
std::int32_t LetterValue(char16_t c) { return (c >= u'a' ? c - u'a' : c - u'A') + 1; }

// Intersection, union and range have ids below 0x20 and no class bits, but their result is a
// reference, so they are named one by one. Other ids without class bits count as values.
TFmReturnType TokenClass(std::uint8_t t) {
    if (t == 0x0F || t == ptgUnion || t == ptgRange || (t & 0x60) == 0x20) return fmRef;
    if ((t & 0x60) == 0x60) return fmArray;
    return fmValue;
}

std::uint8_t ClassBits(TFmReturnType c) {
    switch (c) {
        case fmRef:
            return 0x20;
        case fmArray:
            return 0x60;
        default:
            return 0x40;
    }
}

// Changes a to z only; a letter such as ü stays as typed.
std::u16string UpperAscii(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
}

// Raises when an opening parenthesis or argument list goes deeper than the
// parser allows; undone on every way out.
class TNestingGuard {
public:
    TNestingGuard(std::string& marks, char mark, const std::u16string& formula) : FMarks(marks) {
        // Raised before the mark is pushed. A constructor that throws gets no destructor call, so
        // the marks stay balanced.
        if (static_cast<std::int32_t>(FMarks.size()) >= MaxFormulaNesting) RaiseExcel(ErrFormulaTooLong, formula);
        // The mark tells what was opened: '1' for an argument list, '0' for a parenthesis. Union
        // reads the innermost one to decide what a comma means.
        FMarks.push_back(mark);
    }
    ~TNestingGuard() { FMarks.pop_back(); }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    std::string& FMarks;
};

}  // namespace

std::u16string FormulaForMessage(const std::u16string& Formula) {
    if (Formula.size() <= MaxFormulaShownInMessage) return Formula;
    return Formula.substr(0, MaxFormulaShownInMessage) + u"...";
}

// The shortened text is kept, because each nesting guard asks for it even when nothing goes wrong.
const std::u16string& TParseString::Shown() {
    if (FShown.empty()) FShown = FormulaForMessage(Fw);
    return FShown;
}

TParseString::TParseString(std::u16string aw, TFormulaContext* aCellList, TFmReturnType ReturnType)
    : Fw(std::move(aw)), FCellList(aCellList), InitialRefMode(ReturnType) {
    // GetError gives up once its text is longer than the longest error literal, which is measured
    // here.
    for (std::uint8_t code : ErrorCodes)
        MaxErrorLen = std::max(MaxErrorLen, static_cast<std::int32_t>(FormulaErrorText(code).size()));
}

std::unique_ptr<TParseString> TParseString::CreateExt(std::u16string aw, TFormulaContext* aCellList, bool aForce3D,
                                                      std::u16string aDefault3DExternSheet, TFmReturnType ReturnType) {
    auto p = std::make_unique<TParseString>(std::move(aw), aCellList, ReturnType);
    p->Default3DExternSheet = std::move(aDefault3DExternSheet);
    // Has to be set before Parse, as it decides which reference tokens are written.
    p->Force3d = aForce3D;
    return p;
}

// ---- Characters ----

bool TParseString::AtEnd() const { return ParsePos > static_cast<std::int32_t>(Fw.size()); }

// ParsePos counts from 1 and stops one past the last character. A formula of exactly MaxFormulaLen
// characters ends at MaxFormulaLen + 1, which is why the limit has that 1.
void TParseString::NextChar() {
    if (!AtEnd()) {
        ++ParsePos;
        if (ParsePos > MaxFormulaLen + 1) RaiseExcel(ErrFormulaTooLong, Shown());
    }
}

// Leaves c as it was at the end of the text, so callers must test the result before they use it.
bool TParseString::PeekChar(char16_t& c) const {
    if (AtEnd()) return false;
    c = Fw[static_cast<std::size_t>(ParsePos - 1)];
    return true;
}

bool TParseString::PeekNextChar(char16_t& c) const {
    if (ParsePos + 1 > static_cast<std::int32_t>(Fw.size())) return false;
    // ParsePos is one-based, so used as an index it already points at the following character.
    c = Fw[static_cast<std::size_t>(ParsePos)];
    return true;
}

// Looks ahead without moving. The blanks stay in place for SkipWhiteSpace to record once it is
// clear which token they belong to.
bool TParseString::PeekNonBlank(char16_t& c) const {
    for (std::size_t i = static_cast<std::size_t>(ParsePos - 1); i < Fw.size(); ++i) {
        if (Fw[i] != u' ') {
            c = Fw[i];
            return true;
        }
    }
    return false;
}

// Steps over blanks and pushes one record even if there were none, since the token written later
// pops one in either case. At the end of the text nothing is pushed, as no token follows.
void TParseString::SkipWhiteSpace() {
    std::uint8_t count = 0;
    char16_t c;
    while (PeekChar(c) && c == u' ') {
        NextChar();
        // The count is stored in one byte; longer runs are cut to 255.
        if (count < 255) ++count;
    }
    if (AtEnd()) return;
    PeekChar(c);
    TWhiteSpace ws;
    ws.Count = count;
    // The kinds match the decoder's slots: 2 before an opening parenthesis, 4 before a closing
    // one, 0 before anything else.
    ws.Kind = c == u'(' ? 2 : c == u')' ? 4 : 0;
    StackWs.Push(ws);
}

// ---- Tokens ----

void TParseString::AddParsedBytes(const std::vector<std::uint8_t>& bytes, bool flag) {
    // The blanks must precede the token they stand in front of. Pass false when the token has no
    // record of its own, or it would take that of an outer token.
    if (flag) AddWhiteSpaceToken();
    const std::uint8_t id = bytes.front();
    // Noted after the blanks are written, so it points at the id. Parentheses and attributes are
    // passed over, which lets a class change reach the operand inside (A1).
    if (id != ptgParen && id != ptgAttr) LastRefOp = static_cast<std::int32_t>(FParsedData.size());
    FParsedData.insert(FParsedData.end(), bytes.begin(), bytes.end());
}

void TParseString::AddParsed(std::initializer_list<std::uint8_t> bytes, bool flag) {
    AddParsedBytes(std::vector<std::uint8_t>(bytes), flag);
}

void TParseString::AddWhiteSpaceToken() {
    TWhiteSpace ws;
    StackWs.Pop(ws);
    // The record is popped even when empty; the four bytes are the form the decoder's Attr reads.
    if (ws.Count != 0) FParsedData.insert(FParsedData.end(), {ptgAttr, 0x40, ws.Kind, ws.Count});
}

void TParseString::AddArgWhiteSpaceToken() {
    TWhiteSpace ws;
    StackWs.Pop(ws);
    // Blanks before a comma have kind 0 and are dropped, as the decoder has no slot for them.
    // Those before the closing parenthesis are kept.
    if (ws.Count != 0 && ws.Kind != 0) FParsedData.insert(FParsedData.end(), {ptgAttr, 0x40, ws.Kind, ws.Count});
}

// Undoes exactly one SkipWhiteSpace along with the move. Calling it without a matching push would
// take away an outer token's record.
void TParseString::RestorePos(std::int32_t p) {
    TWhiteSpace ws;
    StackWs.Pop(ws);
    ParsePos = p;
}

// Rewrites the class bits of the last noted token in place: 0x24 becomes 0x44 as a value and 0x64
// as an array. Tokens below 0x20 have no class and stay as they are, and a request for a reference
// changes nothing.
void TParseString::ConvertLastOperand(TFmReturnType mode) {
    // Happens when no token has been written yet, as in "=*2", where Factor adds nothing before
    // the operator is met.
    if (LastRefOp < 0) RaiseExcel(ErrInternal);
    std::uint8_t& t = FParsedData[static_cast<std::size_t>(LastRefOp)];
    auto setClass = [&](TFmReturnType c) {
        if ((t & 0x60) != 0) t = static_cast<std::uint8_t>((t & 0x9F) | ClassBits(c));
    };
    if (mode == fmValue) {
        // An operand already of array class keeps it.
        if (TokenClass(t) != fmArray) setClass(fmValue);
    } else if (mode == fmArray) {
        setClass(fmArray);
    }
}

[[noreturn]] void TParseString::UnexpectedChar() {
    // PeekChar does not set c at the end of the text, so the message then shows a blank.
    char16_t c = u' ';
    PeekChar(c);
    RaiseExcel(ErrUnexpectedChar, std::u16string(1, c), ParsePos, Shown());
}

[[noreturn]] void TParseString::UnexpectedEnd() { RaiseExcel(ErrUnexpectedEof, Shown()); }

// ---- Grammar ----

void TParseString::Expression() { Comparison(); }

void TParseString::Comparison() {
    Concatenation();
    bool first = true;
    char16_t c;
    while (PeekNonBlank(c) && (c == u'=' || c == u'<' || c == u'>')) {
        // The left operand needs this once. On later rounds the last token is the operator just
        // written, which has no class.
        if (first) ConvertLastOperand(fmValue);
        first = false;
        // The blanks before the operator are recorded now but written with its token, after the
        // right operand. Records pushed by that operand lie above this one and are gone by then.
        // The other operator levels rely on the same order.
        SkipWhiteSpace();
        NextChar();
        std::uint8_t token = c == u'=' ? 0x0B : c == u'<' ? 0x09 : 0x0D;
        char16_t n;
        // A second character may change the operator, so "<" is 0x09, "<=" is 0x0A and "<>" is
        // 0x0E. It must follow directly; with a blank between, it is left for the operand.
        if (c != u'=' && PeekChar(n)) {
            if (n == u'=') {
                token = c == u'<' ? 0x0A : 0x0C;
                NextChar();
            } else if (c == u'<' && n == u'>') {
                token = 0x0E;
                NextChar();
            }
        }
        Concatenation();
        ConvertLastOperand(fmValue);
        AddParsed({token});
    }
}

void TParseString::Concatenation() {
    Additive();
    bool first = true;
    char16_t c;
    while (PeekNonBlank(c) && c == u'&') {
        if (first) ConvertLastOperand(fmValue);
        first = false;
        SkipWhiteSpace();
        NextChar();
        Additive();
        ConvertLastOperand(fmValue);
        AddParsed({0x08});
    }
}

// The loop groups from the left: 1-2-3 is written as 1 2 - 3 -, that is (1-2)-3.
void TParseString::Additive() {
    Multiplicative();
    bool first = true;
    char16_t c;
    while (PeekNonBlank(c) && (c == u'+' || c == u'-')) {
        if (first) ConvertLastOperand(fmValue);
        first = false;
        SkipWhiteSpace();
        NextChar();
        Multiplicative();
        ConvertLastOperand(fmValue);
        AddParsed({static_cast<std::uint8_t>(c == u'+' ? 0x03 : 0x04)});
    }
}

void TParseString::Multiplicative() {
    Power();
    bool first = true;
    char16_t c;
    while (PeekNonBlank(c) && (c == u'*' || c == u'/')) {
        if (first) ConvertLastOperand(fmValue);
        first = false;
        SkipWhiteSpace();
        NextChar();
        Power();
        ConvertLastOperand(fmValue);
        AddParsed({static_cast<std::uint8_t>(c == u'*' ? 0x05 : 0x06)});
    }
}

// Also groups from the left, so 2^3^2 is (2^3)^2. Signs are read further down and bind tighter,
// which makes -2^2 the square of -2.
void TParseString::Power() {
    Percent();
    bool first = true;
    char16_t c;
    while (PeekNonBlank(c) && c == u'^') {
        if (first) ConvertLastOperand(fmValue);
        first = false;
        SkipWhiteSpace();
        NextChar();
        Percent();
        ConvertLastOperand(fmValue);
        AddParsed({0x07});
    }
}

// The sign comes behind its operand, so no right operand is read. The loop takes repeated signs,
// and 5%% yields two tokens.
void TParseString::Percent() {
    Sign();
    bool first = true;
    char16_t c;
    while (PeekNonBlank(c) && c == u'%') {
        if (first) ConvertLastOperand(fmValue);
        first = false;
        SkipWhiteSpace();
        NextChar();
        AddParsed({ptgPercent});
    }
}

// Signs are held back until the operand is written, because their tokens come after it. Without a
// sign the operand keeps its class, so a plain reference can still serve as one.
void TParseString::Sign() {
    std::u16string signs;
    char16_t c;
    while (PeekNonBlank(c) && (c == u'+' || c == u'-')) {
        SkipWhiteSpace();
        NextChar();
        signs += c;
    }
    Union();
    if (signs.empty()) return;
    ConvertLastOperand(fmValue);
    for (char16_t s : signs) AddParsed({s == u'+' ? ptgUplus : ptgUminus});
}

// The reference operators bind as the file format's writers have them: the
// range ":" tightest, then the intersection (a blank between two operands),
// then the union ",".
void TParseString::Union() {
    Intersection();
    char16_t c;
    // Directly inside an argument list a comma separates arguments. An extra pair of parentheses
    // changes the innermost mark and makes it a union again, as in SUM((A1,B1),C1).
    while (PeekNonBlank(c) && c == u',' && (DirectlyInFormula.empty() || DirectlyInFormula.back() != '1')) {
        SkipWhiteSpace();
        NextChar();
        Intersection();
        AddParsed({ptgUnion});
    }
}

// Blanks between a reference and something that starts one: not an
// operator, a separator or the end. A reference that is gone reads "#REF!".
bool TParseString::AtIntersection() const {
    char16_t c;
    if (!PeekChar(c) || c != u' ') return false;
    // A blank is an operator only behind a reference; after a number or a value it is just
    // spacing.
    if (LastRefOp < 0 || TokenClass(FParsedData[static_cast<std::size_t>(LastRefOp)]) != fmRef) return false;
    std::size_t next = static_cast<std::size_t>(ParsePos - 1);
    while (next < Fw.size() && Fw[next] == u' ') ++next;
    if (next == Fw.size()) return false;
    c = Fw[next];
    // Among the error literals only "#REF!" is written as a reference, so no other can be an
    // operand here.
    if (c == u'#') return UpperCaseWide(Fw.substr(next, 5)) == FormulaErrorText(fmErrRefCode);
    // Digits count because whole rows such as 1:3 start with one.
    return IsIdentStart(c) || IsDigit(c) || c == u'$' || c == u'\'' || c == u'(';
}

void TParseString::Intersection() {
    Range();
    while (AtIntersection()) {
        // One blank is the operator; any more are kept in front of it.
        std::uint8_t count = 0;
        char16_t c;
        while (PeekChar(c) && c == u' ') {
            NextChar();
            if (count < 255) ++count;
        }
        TWhiteSpace ws;
        // AtIntersection has seen at least one blank, so this does not go below zero. Three blanks
        // give a count of 2, and the decoder adds the third as the operator.
        ws.Count = static_cast<std::uint8_t>(count - 1);
        ws.Kind = 0;
        // Pushed by hand because the blanks are already consumed; the intersection token pops it
        // after the right operand has used its own record.
        StackWs.Push(ws);
        Range();
        AddParsed({ptgIsect});
    }
}

// Areas between two cells are normally read whole by GetRef. What reaches this loop is a colon
// next to another kind of operand, such as Start:End.
void TParseString::Range() {
    Factor();
    char16_t c;
    while (PeekNonBlank(c) && c == u':') {
        SkipWhiteSpace();
        NextChar();
        Factor();
        AddParsed({ptgRange});
    }
}

// Chooses the reader by the first character that is not blank. A character that fits none of them
// adds no token and raises nothing here; GetArguments depends on that to notice an omitted
// argument, and Parse or an operator level reports it elsewhere.
void TParseString::Factor() {
    char16_t c;
    if (!PeekNonBlank(c)) UnexpectedEnd();
    if (c > 0xFF && !IsIdentStart(c)) {
        while (PeekChar(c) && c == u' ') NextChar();
        // The blanks were stepped over first, so the reported position is that of the character
        // itself.
        UnexpectedChar();
    }
    if (c == u'(') {
        SkipWhiteSpace();
        NextChar();
        {
            // The guard ends with this block, before the closing parenthesis is handled, so the
            // text behind it is judged by the outer mark again.
            TNestingGuard guard(DirectlyInFormula, '0', Shown());
            Expression();
        }
        if (!PeekNonBlank(c) || c != u')') RaiseExcel(ErrMissingParenthesis, Shown());
        SkipWhiteSpace();
        NextChar();
        // Two records are open: the one before ")" on top and the one before "(" below. This line
        // writes the first and the next call the second, so both attributes precede the
        // parenthesis token.
        AddWhiteSpaceToken();
        AddParsed({ptgParen});
        return;
    }
    if (c == u'"') {
        GetString();
        return;
    }
    if (c == u'{') RaiseExcel("Writing array formulas is not yet supported");
    if (c == u'#') {
        GetError();
        return;
    }
    // Tried before numbers and names, because 1:3 starts like a number and A1 like a name. On
    // failure it puts the position and the blank record back, and the tests below start afresh.
    if (GetRef()) return;
    if (IsDigit(c)) {
        GetNumber();
        return;
    }
    if (IsIdentStart(c)) {
        GetIdentifier();
        return;
    }
    if (c == u'\'') {
        GetQuotedSheet();
        return;
    }
}

// ---- References ----

void TParseString::ReadCellRef(TCellPart& part) {
    part = TCellPart{};
    char16_t c;
    if (PeekChar(c) && c == u'$') {
        char16_t n;
        // A "$" belongs to the column only if a letter follows. In "$5" it is left for the row
        // below.
        if (PeekNextChar(n) && IsLetter(n)) {
            part.ColAbs = true;
            NextChar();
        }
    }
    while (PeekChar(c) && IsLetter(c)) {
        part.HasLetters = true;
        // Growth stops once the value is past the last column, so long words cannot overflow it
        // and it stays out of range. The row below is limited in the same way.
        if (part.Col <= MaxCols) part.Col = part.Col * 26 + LetterValue(c);
        NextChar();
    }
    if (PeekChar(c) && c == u'$') {
        part.RowAbs = true;
        NextChar();
    }
    while (PeekChar(c) && IsDigit(c)) {
        part.HasDigits = true;
        if (part.Row < MaxRows + 1) part.Row = part.Row * 10 + (c - u'0');
        NextChar();
    }
}

namespace {
// Rows and columns are one-based here; the tokens store them less one.
bool ValidCell(std::int32_t row, std::int32_t col) { return row >= 1 && row <= MaxRows && col >= 1 && col <= MaxCols; }

// Bits are set for the relative parts: column 3 absolute with a relative row gives 0x0002 | 0x8000
// = 0x8002. With force3d both bits stay clear, so the reference is absolute whatever the text
// said.
std::uint16_t ColumnField(std::int32_t col, bool colAbs, bool rowAbs, bool force3d) {
    std::uint16_t f = static_cast<std::uint16_t>(col - 1);
    if (!force3d) {
        if (!colAbs) f |= 0x4000;
        if (!rowAbs) f |= 0x8000;
    }
    return f;
}
}  // namespace

// Returns true once a token is written. On false the position and the blank record are as before
// the call, so another reader can try the same text.
bool TParseString::GetRef() {
    const std::int32_t start = ParsePos;
    SkipWhiteSpace();
    TCellPart part;
    ReadCellRef(part);
    char16_t c;
    // Text that looks like a cell but lies off the sheet may be a name: ABC is column 731, so ABC1
    // is left to GetIdentifier.
    if ((part.HasLetters && part.HasDigits && !ValidCell(part.Row, part.Col)) || (PeekChar(c) && IsNameChar(c))) {
        RestorePos(start);
        return false;
    }
    if (PeekChar(c) && c == u':') {
        // If no area can be made, the position is back on the colon and the first part is still
        // judged as a cell of its own.
        if (GetAreaEnd(part, nullptr)) return true;
    }
    if (!part.HasLetters || !part.HasDigits) {
        RestorePos(start);
        return false;
    }
    AddRef(part);
    return true;
}

bool TParseString::GetAreaEnd(TCellPart& first, const std::u16string* sheet) {
    TCellPart second;
    // Comes before the sheet lookup, so no external-sheet entry is asked for when the text turns
    // out to be no area.
    if (!ReadAreaEnd(first, second)) return false;
    std::int32_t ixti = -1;
    // A sheet named in the text goes before the default one. With neither, ixti stays -1 and a
    // plain area is written.
    if (sheet != nullptr)
        ixti = GetExternSheet(*sheet);
    else if (Force3d)
        ixti = GetExternSheet(Default3DExternSheet);
    AddArea(ixti, first, second);
    return true;
}

// Expects to stand on the colon. It works on a copy, so on failure first is unchanged and the
// position returns to the colon.
bool TParseString::ReadAreaEnd(TCellPart& first, TCellPart& second) {
    const std::int32_t colon = ParsePos;
    NextChar();
    ReadCellRef(second);
    TCellPart a = first;
    // Whole rows and whole columns keep their extent when the formula is
    // copied or moved: the parts they leave out are absolute, as the file
    // format's writers have them.
    if (!a.HasLetters && !second.HasLetters) {
        // 2:4 becomes A2:IV4 with both columns absolute.
        second.Col = MaxCols;
        a.Col = 1;
        a.ColAbs = second.ColAbs = true;
    }
    if (!a.HasDigits && !second.HasDigits) {
        // A:C becomes rows 1 to 65536, stored as 0 and 0xFFFF, which the decoder recognises and
        // writes as A:C again.
        second.Row = MaxRows;
        a.Row = 1;
        a.RowAbs = second.RowAbs = true;
    }
    // Both parts must name a cell once the whole-row and whole-column forms
    // are filled in (A:B5 is refused).
    if (!ValidCell(second.Row, second.Col) || !ValidCell(a.Row, a.Col)) {
        ParsePos = colon;
        return false;
    }
    first = a;
    return true;
}

std::int32_t TParseString::GetExternSheet(const std::u16string& text) {
    if (FCellList == nullptr) RaiseExcel(ErrInternal);
    // A sheet of another book: [Book]Sheet, its path in front holding any
    // colon of a drive.
    if (text.find(u'[') != std::u16string::npos) {
        std::int32_t ixti = -1;
        if (!FCellList->FindExternSheet(text, ixti)) RaiseExcel(ErrInvalidSheet, text);
        return ixti;
    }
    const std::size_t colon = text.find(u':');
    const std::u16string firstName = colon == std::u16string::npos ? text : text.substr(0, colon);
    // Without a colon both names are the same and the entry spans one sheet.
    const std::u16string lastName = colon == std::u16string::npos ? text : text.substr(colon + 1);
    std::int32_t first = -1, last = -1;
    if (!FCellList->FindSheet(firstName, first)) RaiseExcel(ErrInvalidSheet, firstName);
    if (!FCellList->FindSheet(lastName, last)) RaiseExcel(ErrInvalidSheet, lastName);
    return FCellList->AddExternSheet(first, last);
}

void TParseString::AddRef(const TCellPart& p) {
    // A reference without a sheet is bound to the default sheet in this mode and takes the 3D
    // token instead.
    if (Force3d) {
        AddRef3d(GetExternSheet(Default3DExternSheet), p);
        return;
    }
    const std::uint16_t row = static_cast<std::uint16_t>(p.Row - 1);
    const std::uint16_t col = ColumnField(p.Col, p.ColAbs, p.RowAbs, false);
    // Numbers go low byte first. B3 has row 2 and column field 0xC001 and is written as 24 02 00
    // 01 C0.
    AddParsed({ptgRef, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(row >> 8),
               static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(col >> 8)});
}

void TParseString::AddRef3d(std::int32_t ixti, const TCellPart& p) {
    const std::uint16_t row = static_cast<std::uint16_t>(p.Row - 1);
    const std::uint16_t col = ColumnField(p.Col, p.ColAbs, p.RowAbs, Force3d);
    AddParsed({ptgRef3d, static_cast<std::uint8_t>(ixti), static_cast<std::uint8_t>(ixti >> 8),
               static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(row >> 8), static_cast<std::uint8_t>(col),
               static_cast<std::uint8_t>(col >> 8)});
}

void TParseString::AddArea(std::int32_t ixti, const TCellPart& a, const TCellPart& b) {
    const std::uint16_t r1 = static_cast<std::uint16_t>(a.Row - 1), r2 = static_cast<std::uint16_t>(b.Row - 1);
    const std::uint16_t c1 = ColumnField(a.Col, a.ColAbs, a.RowAbs, Force3d);
    const std::uint16_t c2 = ColumnField(b.Col, b.ColAbs, b.RowAbs, Force3d);
    std::vector<std::uint8_t> bytes;
    if (ixti >= 0) {
        bytes = {ptgArea3d, static_cast<std::uint8_t>(ixti), static_cast<std::uint8_t>(ixti >> 8)};
    } else {
        bytes = {ptgArea};
    }
    // Both rows come before both columns, the order in which the decoder's AreaText reads them.
    for (std::uint16_t v : {r1, r2, c1, c2}) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    AddParsedBytes(bytes);
}

// Called with the position just behind the "!". The start is remembered, because text that proves
// to be no cell is read again from there as a name.
void TParseString::GetSheetRef(const std::u16string& sheetText) {
    const std::int32_t afterBang = ParsePos;
    TCellPart part;
    ReadCellRef(part);
    char16_t c;
    const bool nameGoesOn = PeekChar(c) && IsNameChar(c);
    // Nothing read, a value off the sheet, or further name characters all mean this is not a cell.
    if ((part.Col == 0 && part.Row == 0) || part.Row > MaxRows || part.Col > MaxCols || nameGoesOn) {
        GetSheetName(sheetText, afterBang);
        return;
    }
    if (PeekChar(c) && c == u':') {
        if (GetAreaEnd(part, &sheetText)) return;
    }
    // A column or a row alone (Sheet2!X) is no cell: a name of that sheet.
    if (part.Col == 0 || part.Row == 0) {
        GetSheetName(sheetText, afterBang);
        return;
    }
    AddRef3d(GetExternSheet(sheetText), part);
}

// A defined name behind a sheet prefix: the name local to that sheet, else
// the workbook's, reached through the sheet's external-sheet entry.
void TParseString::GetSheetName(const std::u16string& sheetText, std::int32_t afterBang) {
    ParsePos = afterBang;
    std::u16string text = ReadIdentifierText();
    const std::size_t colon = text.find(u':');
    if (colon != std::u16string::npos) {
        // A name ends before the colon. Moving back leaves it for Range to take as the operator.
        ParsePos = afterBang + static_cast<std::int32_t>(colon);
        text.resize(colon);
    }
    if (text.empty()) UnexpectedChar();
    // A name needs a context to be found in, and a range of sheets gives no single sheet to look
    // in.
    if (FCellList == nullptr || sheetText.find(u':') != std::u16string::npos)
        RaiseExcel("External names are not supported: %s", UpperAscii(text));
    std::int32_t sheet = -1, nameId = -1;
    if (!FCellList->FindSheet(sheetText, sheet)) RaiseExcel(ErrInvalidSheet, sheetText);
    if (!FCellList->FindName(text, sheet, nameId)) RaiseExcel(ErrUnexpectedId, UpperAscii(text), Shown());
    AddNameX(FCellList->AddExternSheet(sheet, sheet), nameId);
}

void TParseString::AddName(std::int32_t nameId) {
    // Stored from 1, the counterpart of the decoder's index - 1. The two zero bytes fill the
    // payload to its fixed size.
    AddParsed({ptgName, static_cast<std::uint8_t>(nameId + 1), static_cast<std::uint8_t>((nameId + 1) >> 8), 0, 0});
}

void TParseString::AddNameX(std::int32_t ixti, std::int32_t nameId) {
    AddParsed({ptgNameX, static_cast<std::uint8_t>(ixti), static_cast<std::uint8_t>(ixti >> 8),
               static_cast<std::uint8_t>(nameId + 1), static_cast<std::uint8_t>((nameId + 1) >> 8), 0, 0});
}

// Collects the name without its quotes and turns a doubled apostrophe into one, so 'It''s'!A1
// refers to the sheet It's.
void TParseString::GetQuotedSheet() {
    SkipWhiteSpace();
    NextChar();  // the opening apostrophe
    std::u16string name;
    char16_t c;
    for (;;) {
        if (!PeekChar(c)) RaiseExcel(ErrUnterminatedString, Shown());
        NextChar();
        if (c == u'\'') {
            char16_t n;
            if (PeekChar(n) && n == u'\'') {
                name += u'\'';
                NextChar();
                continue;
            }
            break;
        }
        name += c;
    }
    // Quoted text is accepted only as a sheet prefix, so the "!" must follow at once.
    if (!PeekChar(c) || c != u'!') UnexpectedChar();
    NextChar();
    GetSheetRef(name);
}

// ---- Literals ----

void TParseString::GetNumber() {
    SkipWhiteSpace();
    std::u16string text;
    char16_t c;
    // Gathers digits and points without checking their form; the conversion to a number is left to
    // FormulaTextToFloat.
    while (PeekChar(c) && (IsDigit(c) || c == u'.')) {
        text += c;
        NextChar();
    }
    if (PeekChar(c) && (c == u'e' || c == u'E')) {
        text += c;
        NextChar();
        if (PeekChar(c) && (c == u'+' || c == u'-')) {
            text += c;
            NextChar();
        }
        while (PeekChar(c) && IsDigit(c)) {
            text += c;
            NextChar();
        }
    }
    const double v = FormulaTextToFloat(text);
    // Whole numbers that fit 16 bits take the 3-byte token: 65535 does, 65536 and 1.5 do not. It
    // is the value that counts, so 1e3 is stored as the integer 1000. Minus signs are handled by
    // Sign.
    if (v >= 0 && v <= 65535 && v == std::floor(v)) {
        const std::uint16_t i = static_cast<std::uint16_t>(v);
        AddParsed({ptgInt, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
        return;
    }
    std::vector<std::uint8_t> bytes(9);
    bytes[0] = ptgNum;
    // Copied in the host's byte order, which is how the decoder reads it back.
    std::memcpy(bytes.data() + 1, &v, 8);
    AddParsedBytes(bytes);
}

void TParseString::GetString() {
    SkipWhiteSpace();
    char16_t c;
    if (!PeekChar(c) || c != u'"') RaiseExcel(ErrStringExpected);
    NextChar();
    std::u16string text;
    for (;;) {
        if (!PeekChar(c)) RaiseExcel(ErrUnterminatedString, Shown());
        NextChar();
        if (c == u'"') {
            char16_t n;
            if (PeekChar(n) && n == u'"') {
                text += u'"';
                NextChar();
                continue;
            }
            break;
        }
        text += c;
    }
    // Measured after doubled quotes are merged, so it is the stored length that must fit its byte.
    if (static_cast<std::int32_t>(text.size()) > MaxStrLen) RaiseExcel(ErrInvalidStringRecord);
    // The flag byte chooses one or two bytes per character. "ab" needs one each and becomes 17 02
    // 00 61 62.
    const bool wide = IsWide(text);
    std::vector<std::uint8_t> bytes{ptgStr, static_cast<std::uint8_t>(text.size()),
                                    static_cast<std::uint8_t>(wide ? 1 : 0)};
    for (char16_t ch : text) {
        bytes.push_back(static_cast<std::uint8_t>(ch));
        if (wide) bytes.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    AddParsedBytes(bytes);
}

// Adds one character at a time until the text equals a literal, so no separator is needed behind
// it. Upper case is applied on the way, which lets #ref! match as well.
void TParseString::GetError() {
    SkipWhiteSpace();
    std::u16string text;
    char16_t c;
    for (;;) {
        if (!PeekChar(c)) RaiseExcel(ErrUnexpectedId, text, Shown());
        NextChar();
        text += c;
        text = UpperCaseWide(text);
        for (std::uint8_t code : ErrorCodes) {
            if (text == FormulaErrorText(code)) {
                // "#REF!" may be the prefix of a reference to a deleted sheet, so that is tried
                // before the bare form. Other codes become error literals.
                if (code != fmErrRefCode)
                    AddParsed({ptgErr, code});
                else if (!GetRefOfDeletedSheet())
                    AddRefError();
                return;
            }
        }
        if (static_cast<std::int32_t>(text.size()) > MaxErrorLen) RaiseExcel(ErrUnexpectedId, text, Shown());
    }
}

// A bare "#REF!" is what the decoder writes for a reference that is gone
// (to deleted cells, a deleted name): it goes back as such a reference, which
// other readers compute as the error and which an intersection or a range
// takes as an operand, where the error literal is no reference.
void TParseString::AddRefError() {
    // With a forced sheet the lost reference also takes its 3D form, whose payload is two bytes
    // longer.
    if (Force3d) {
        const std::int32_t ixti = GetExternSheet(Default3DExternSheet);
        AddParsed({ptgRefErr3d, static_cast<std::uint8_t>(ixti), static_cast<std::uint8_t>(ixti >> 8), 0, 0, 0, 0});
        return;
    }
    AddParsed({ptgRefErr, 0, 0, 0, 0});
}

// "#REF!" right before a cell, an area or a name is the prefix the decoder
// writes for a sheet that was deleted: it reads back as a reference through
// the external-sheet entry of no sheet, as the file had it.
bool TParseString::GetRefOfDeletedSheet() {
    char16_t c;
    if (FCellList == nullptr || !PeekChar(c) || !(c == u'$' || IsDigit(c) || IsIdentStart(c))) return false;
    const std::int32_t start = ParsePos;
    TCellPart part;
    ReadCellRef(part);
    if (!(PeekChar(c) && IsNameChar(c))) {
        // Kept as a function so that the entry is requested only when a reference has really been
        // read.
        const auto deleted = [this] { return FCellList->AddExternSheet(ExternSheetDeleted, ExternSheetDeleted); };
        TCellPart second;
        // If the area fails, the position is back on the colon and the first part may still pass
        // as a cell, leaving the colon to Range.
        if (PeekChar(c) && c == u':' && ReadAreaEnd(part, second)) {
            AddArea(deleted(), part, second);
            return true;
        }
        if (part.HasLetters && part.HasDigits && ValidCell(part.Row, part.Col)) {
            AddRef3d(deleted(), part);
            return true;
        }
    }
    ParsePos = start;
    if (!PeekChar(c) || !IsIdentStart(c)) return false;
    // A name holds no ":"; what follows is the range operator.
    std::u16string text = ReadIdentifierText();
    if (const std::size_t colon = text.find(u':'); colon != std::u16string::npos) {
        ParsePos = start + static_cast<std::int32_t>(colon);
        text.resize(colon);
    }
    std::int32_t nameId = -1;
    // The sheet is gone, so the name is looked up with -1 and not with a sheet index.
    if (!FCellList->FindName(text, -1, nameId)) RaiseExcel(ErrUnexpectedId, UpperAscii(text), Shown());
    AddNameX(FCellList->AddExternSheet(ExternSheetDeleted, ExternSheetDeleted), nameId);
    return true;
}

std::u16string TParseString::ReadIdentifierText() {
    std::u16string text;
    char16_t c;
    while (PeekChar(c) && IsIdentChar(c)) {
        text += c;
        NextChar();
    }
    return text;
}

// Decides by what follows the word: "!" makes it a sheet, "(" a function, and otherwise it is
// TRUE, FALSE or a defined name. The blank record pushed first is popped by the token finally
// written.
void TParseString::GetIdentifier() {
    SkipWhiteSpace();
    const std::int32_t start = ParsePos;
    std::u16string text = ReadIdentifierText();
    char16_t c = 0;
    bool more = PeekChar(c);
    if (more && c == u'!') {  // a sheet, or a range of sheets (Sheet1:Sheet3!)
        NextChar();
        GetSheetRef(UpperAscii(text));
        return;
    }
    // A name holds no ":"; what follows is the range operator (Start:End).
    const std::size_t colon = text.find(u':');
    if (colon != std::u16string::npos) {
        ParsePos = start + static_cast<std::int32_t>(colon);
        text.resize(colon);
        // The next character is now the colon, so it has to be read again; what stood behind the
        // longer text no longer applies.
        more = PeekChar(c);
    }
    const std::u16string name = UpperAscii(text);
    if (more && c == u'(') {
        GetFunction(name, text);
        return;
    }
    // Tested after the parenthesis, so TRUE() goes through the function table while TRUE alone is
    // a constant.
    if (name == u"TRUE" || name == u"FALSE") {
        AddParsed({ptgBool, static_cast<std::uint8_t>(name == u"TRUE" ? 1 : 0)});
        return;
    }
    std::int32_t nameId = -1;
    // The lookup uses the text as typed and starts from the formula's own sheet; upper case serves
    // the function table and the messages.
    if (FCellList != nullptr && FCellList->FindName(text, FFormulaSheet, nameId)) {
        AddName(nameId);
        return;
    }
    RaiseExcel(ErrUnexpectedId, name, Shown());
}

// Reads from "(" to ")" and returns the number of arguments. Without a function entry, as for
// calls that are not built in, the arguments keep the class they were written with.
std::int32_t TParseString::GetArguments(const TCellFunctionData* fn) {
    std::int32_t n = 0;
    TNestingGuard guard(DirectlyInFormula, '1', Shown());
    NextChar();  // "("
    char16_t c;
    for (;;) {
        const std::int32_t before = ParsePos;
        const std::size_t tokensBefore = FParsedData.size();
        Expression();
        // An omitted argument shows as an Expression that moved nothing and wrote nothing.
        if (ParsePos == before && FParsedData.size() == tokensBefore) {
            SkipWhiteSpace();
            char16_t next;
            // Tells F() from an omitted argument. In F(,1) the comma makes the first one count,
            // and in F(1,) n is already 1; both give 2. For F() n drops to -1 and the increment
            // below brings it back to 0.
            if (n > 0 || (PeekChar(next) && next == u',')) {
                AddParsed({ptgMissArg});
            } else {
                AddWhiteSpaceToken();
                --n;
            }
        } else {
            // n has not been increased yet, so it is the zero-based position of this argument.
            if (fn != nullptr) ConvertLastOperand(ParamClass(*fn, n));
            SkipWhiteSpace();
            AddArgWhiteSpaceToken();
        }
        ++n;
        if (!PeekNonBlank(c)) UnexpectedEnd();
        if (c == u')') break;
        if (c != u',') {
            while (PeekChar(c) && c == u' ') NextChar();
            UnexpectedChar();
        }
        while (PeekChar(c) && c == u' ') NextChar();
        NextChar();  // ","
        // A formula that stops behind a comma is refused here, before an argument is looked for.
        if (AtEnd()) UnexpectedEnd();
    }
    while (PeekChar(c) && c == u' ') NextChar();
    if (!PeekChar(c)) RaiseExcel(ErrMissingParenthesis, Shown());
    NextChar();  // ")"
    return n;
}

// The blanks before the function's name were recorded by GetIdentifier. A built-in call leaves
// that record in place until its own token is written after the arguments.
void TParseString::GetFunction(const std::u16string& name, const std::u16string& text) {
    std::int32_t index = -1;
    if (!FindFunction(name, index)) {
        // Not built in: a defined name (an add-in or newer function the file
        // names, such as _xlfn.IFERROR) or an add-in's external name stands
        // first, then the arguments, then the call of function 255.
        std::int32_t nameId = -1, ixti = -1;
        if (FCellList != nullptr && FCellList->FindName(text, FFormulaSheet, nameId)) {
            AddName(nameId);
        } else if (FCellList != nullptr && FCellList->FindAddInFunction(text, ixti, nameId)) {
            AddNameX(ixti, nameId);
        } else {
            RaiseExcel(ErrFunctionNotFound, name, Shown());
        }
        const std::int32_t n = GetArguments(nullptr);
        if (n > MaxUserFunctionArgs) RaiseExcel(ErrInvalidNumberOfParams, name, MaxUserFunctionArgs, n);
        // The name counts as an argument, hence n + 1. No blanks are popped, because the name
        // token has already used the record; taking another would rob an enclosing token.
        AddParsed({ptgFuncVarValue, static_cast<std::uint8_t>(n + 1), static_cast<std::uint8_t>(UserFunctionIndex),
                   static_cast<std::uint8_t>(UserFunctionIndex >> 8)},
                  false);
        return;
    }
    const TCellFunctionData& fn = FuncNameArray[index];
    const std::int32_t n = GetArguments(&fn);
    // The message names the bound the count broke.
    if (n < fn.MinArgCount) RaiseExcel(ErrInvalidNumberOfParams, std::u16string(fn.Name), fn.MinArgCount, n);
    if (n > fn.MaxArgCount) RaiseExcel(ErrInvalidNumberOfParams, std::u16string(fn.Name), fn.MaxArgCount, n);
    const std::uint8_t bits = ClassBits(fn.ReturnType);
    // Only a function with a fixed number of arguments may go without a count, since the decoder
    // then takes the number from the table. With a value result the ids are 0x41 for this form and
    // 0x42 for the other.
    if (fn.MinArgCount == fn.MaxArgCount) {
        AddParsed({static_cast<std::uint8_t>(bits | 0x01), static_cast<std::uint8_t>(index),
                   static_cast<std::uint8_t>(index >> 8)});
    } else {
        AddParsed({static_cast<std::uint8_t>(bits | 0x02), static_cast<std::uint8_t>(n),
                   static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)});
    }
}

// ---- Parse ----

void TParseString::Parse() {
    LastRefOp = -1;
    DirectlyInFormula.clear();
    FParsedData.clear();
    FParsedArrayData.clear();
    char16_t c;
    if (!PeekChar(c) || c != u'=') RaiseExcel(ErrFormulaStart, Shown());
    NextChar();
    Expression();
    // The outermost operand takes the class the caller asked for.
    ConvertLastOperand(InitialRefMode);
    // Blanks behind the formula stand before no token; they are dropped.
    while (PeekChar(c) && c == u' ') NextChar();
    if (!AtEnd()) UnexpectedChar();
    // A record left over means that some reader pushed without a matching pop.
    if (StackWs.Count() != 0) RaiseExcel(ErrInternal);

    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(TotalSize()));
    CopyToPtr(buffer.data(), 0);
    try {
        // A trial run: the text is dropped, and what matters is whether decoding raises. The
        // length word fills bytes 0 and 1, so the tokens start at 2.
        RPNToString(buffer.data(), 2, buffer.size(), FCellList);
    } catch (const Exception&) {
        RaiseExcel(ErrFormulaCantBeEvaluated, Shown());
    }
}

// Counts the two bytes of the length word as well; CopyToPtr takes them off again for the stored
// length.
std::int32_t TParseString::TotalSize() const {
    return static_cast<std::int32_t>(FParsedData.size() + FParsedArrayData.size()) + 2;
}

// The target needs room for TotalSize() bytes from aPos on; nothing is checked here.
void TParseString::CopyToPtr(std::uint8_t* Ptr, std::int32_t aPos) const {
    SetWord(Ptr, static_cast<std::size_t>(aPos), static_cast<std::uint16_t>(TotalSize() - 2));
    CopyToPtrNoLen(Ptr, aPos + 2);
}

void TParseString::CopyToPtrNoLen(std::uint8_t* Ptr, std::int32_t destIndex) const {
    std::uint8_t* out = Ptr + destIndex;
    // Skipped when empty, since an empty vector may give a null pointer, which memcpy does not
    // allow.
    if (!FParsedData.empty()) std::memcpy(out, FParsedData.data(), FParsedData.size());
    if (!FParsedArrayData.empty())
        std::memcpy(out + FParsedData.size(), FParsedArrayData.data(), FParsedArrayData.size());
}

}  // namespace qor
