/*
 * Keeps pending blanks and operand texts last-in, first-out; each pop goes through its peek, so an
 * empty stack raises before anything is removed.
 */
#include "spreadsheet/formulas/Stacks.h"

#include "spreadsheet/file/Messages.h"

namespace qor {

void TWhiteSpaceStack::Push(const TWhiteSpace& s) { FList.push_back(s); }

void TWhiteSpaceStack::Peek(TWhiteSpace& s) const {
    if (FList.empty()) RaiseExcel(ErrWhiteSpaceStackEmpty);
    s = FList.back();
}

void TWhiteSpaceStack::Pop(TWhiteSpace& s) {
    Peek(s);
    FList.pop_back();
}

void TStringStack::Push(const std::u16string& s) { FList.push_back(s); }

void TStringStack::Peek(std::u16string& s) const {
    if (FList.empty()) RaiseExcel(ErrStringStackEmpty);
    s = FList.back();
}

void TStringStack::Pop(std::u16string& s) {
    Peek(s);
    FList.pop_back();
}

void TFormulaStack::Push(const std::u16string& s) {
    TStringStack::Push(s);
    // These blanks serve one push only; popping operands leaves them in place until the combined
    // text is pushed.
    FmSpaces.clear();
    FmPreSpaces.clear();
    FmPostSpaces.clear();
}

}  // namespace qor
