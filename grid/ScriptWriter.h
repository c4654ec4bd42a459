#pragma once
// Writes the statements of the grid's client object (N + "Obj"): its
// properties, its per-column and per-row arrays, its prototype hooks. Texts
// from settings or cells go into string literals escaped; values the grid
// computes (numbers, colours, type names) and author script (hook bodies)
// go in as they are.
//
// Two line forms exist because the client script was written against them:
// "  this.x = v;\r" for properties and "this.x[i] = v\r" for array elements.

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class TGridScriptWriter {
public:
    explicit TGridScriptWriter(std::string& out) : FOut(out) {}

    // "  this.<name> = <value>;\r"; Bare leaves the ';' off.
    TGridScriptWriter& Set(std::string_view name, std::string_view value);
    // Named apart from Set: a string literal would pick a bool overload.
    TGridScriptWriter& SetFlag(std::string_view name, bool value);
    TGridScriptWriter& SetNumber(std::string_view name, int64_t value);
    TGridScriptWriter& SetBare(std::string_view name, std::string_view value);
    // The property as a string literal, the text escaped.
    TGridScriptWriter& SetText(std::string_view name, std::string_view text, bool bare = false);
    // "  this.<name> = new Array(<size>)\r"
    TGridScriptWriter& NewArray(std::string_view name, int64_t size);
    // "this.<name>[<index>] = <value>\r"; Text makes the value a string literal.
    TGridScriptWriter& Element(std::string_view name, int64_t index, std::string_view value);
    TGridScriptWriter& ElementText(std::string_view name, int64_t index, std::string_view text);
    // "<object>.prototype.<signature>\r<body>\r}\r": Signature ends in "{".
    TGridScriptWriter& Hook(std::string_view object, std::string_view signature, std::string_view body);
    TGridScriptWriter& Raw(std::string_view text);

private:
    std::string& FOut;
};

}  // namespace qor
