#pragma once
// The command table of the grid's full submits: a posted command ("Next",
// "Goto2", "Move3:1", "Find:text") goes to the handler of its word. Words
// are whole commands ("Next") or keywords the arguments follow ("Goto");
// whole commands are tried first, then keywords in the order they were
// added, so that of two keywords one of which begins the other, the one
// added first wins. An unknown command is ignored: the client only ever
// sends known ones, and a keyword further on belongs to a typed value
// ("Find:Goto"), not to the command.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

// What follows a command's keyword: numbers and texts separated by ':'.
class TGridCommandArgs {
public:
    TGridCommandArgs(std::string_view keyword, std::string_view text);

    std::string_view Keyword() const { return FKeyword; }
    // The whole text after the keyword.
    std::string_view Text() const { return FText; }
    // Whether at least Count ':' separators follow.
    bool HasColons(int Count) const;
    // Field Index (0-based, between separators) as a strict number; raises
    // EConvertError when it is none.
    int Int(int Index) const;
    // The text after the Count-th ':' (empty when there are fewer).
    std::string_view After(int Count) const;

private:
    std::string_view Field(int Index) const;
    std::string_view FKeyword, FText;
    std::vector<size_t> FColons;
};

class TGridCommandTable {
public:
    using THandler = std::function<void(const TGridCommandArgs&)>;

    // A command that is the whole posted text.
    TGridCommandTable& Command(std::string_view Word, THandler Handler);
    // A command whose arguments follow the word.
    TGridCommandTable& Keyword(std::string_view Word, THandler Handler);
    // Runs the handler of the command; false when no word matches.
    bool Dispatch(std::string_view Posted) const;

private:
    std::vector<std::pair<std::string, THandler>> FCommands, FKeywords;
};

}  // namespace qor
