/*
 * Matches a posted command to its word, splits the text behind it at colons and runs the handler.
 * Dispatch passes the handler a temporary argument object holding views into the table's word and
 * the posted text, so a handler must copy what it keeps.
 */
#include "grid/Commands.h"

#include "grid/StateCodec.h"

namespace qor {

TGridCommandArgs::TGridCommandArgs(std::string_view keyword, std::string_view text) : FKeyword(keyword), FText(text) {
    // Three separators are the most any command reads.
    for (size_t at = text.find(':'); at != std::string_view::npos && FColons.size() < 3; at = text.find(':', at + 1))
        FColons.push_back(at);
}

bool TGridCommandArgs::HasColons(int Count) const { return FColons.size() >= static_cast<size_t>(Count); }

// For "3:1" the colon is at 1, so field 0 is "3", field 1 is "1" and field 2 is empty.
std::string_view TGridCommandArgs::Field(int Index) const {
    const auto i = static_cast<size_t>(Index);
    const size_t begin = i == 0 ? 0 : (i <= FColons.size() ? FColons[i - 1] + 1 : FText.size());
    const size_t end = i < FColons.size() ? FColons[i] : FText.size();
    return FText.substr(begin, end - begin);
}

int TGridCommandArgs::Int(int Index) const { return gridstate::StrictInt(Field(Index)); }

// Later colons stay in the result: After(1) of "0:a:b" is "a:b".
std::string_view TGridCommandArgs::After(int Count) const {
    if (Count <= 0) return FText;
    const auto i = static_cast<size_t>(Count);
    return i <= FColons.size() ? FText.substr(FColons[i - 1] + 1) : std::string_view();
}

TGridCommandTable& TGridCommandTable::Command(std::string_view Word, THandler Handler) {
    FCommands.emplace_back(std::string(Word), std::move(Handler));
    return *this;
}

TGridCommandTable& TGridCommandTable::Keyword(std::string_view Word, THandler Handler) {
    FKeywords.emplace_back(std::string(Word), std::move(Handler));
    return *this;
}

bool TGridCommandTable::Dispatch(std::string_view Posted) const {
    for (const auto& [word, handler] : FCommands)
        if (Posted == word) {
            handler(TGridCommandArgs(word, {}));
            return true;
        }
    // A posted text shorter than the word simply fails to match, as substr clamps its length.
    for (const auto& [word, handler] : FKeywords)
        if (Posted.substr(0, word.size()) == word) {
            handler(TGridCommandArgs(word, Posted.substr(word.size())));
            return true;
        }
    return false;
}

}  // namespace qor
