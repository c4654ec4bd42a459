#pragma once
// The two stacks of the formula code: blanks waiting for the token they
// precede (encoder) and texts of operands (decoder).
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Blanks met before a token: Kind 0 before the next token, 2 before "(",
// 4 before ")" (the space-attribute kinds of the file format).
struct TWhiteSpace {
    std::uint8_t Count = 0;
    std::uint8_t Kind = 0;
};

class TWhiteSpaceStack {
public:
    virtual ~TWhiteSpaceStack() = default;
    virtual void Push(const TWhiteSpace& s);
    // Both raise "WhiteSpace Stack is empty" on an empty stack.
    void Peek(TWhiteSpace& s) const;
    void Pop(TWhiteSpace& s);
    std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
    bool AtLeast(std::int32_t aCount) const { return Count() >= aCount; }

private:
    std::vector<TWhiteSpace> FList;
};

class TStringStack {
public:
    virtual ~TStringStack() = default;
    virtual void Push(const std::u16string& s);
    // Both raise "String Stack is empty" on an empty stack.
    void Peek(std::u16string& s) const;
    void Pop(std::u16string& s);
    std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
    bool AtLeast(std::int32_t aCount) const { return Count() >= aCount; }

private:
    std::vector<std::u16string> FList;
};

// The decoder's stack: the blanks of the last space attribute apply to the
// one token pushed next.
class TFormulaStack : public TStringStack {
public:
    void Push(const std::u16string& s) override;

    std::u16string FmSpaces;      // before the next token
    std::u16string FmPreSpaces;   // before an opening parenthesis
    std::u16string FmPostSpaces;  // before a closing parenthesis
};

}  // namespace qor
