/*
 * Appends JavaScript statements to one output string. The methods return the writer, so calls can
 * be chained, and the text comes out in call order. Statements end with a carriage return, which
 * the script language accepts as a line end, so those without a semicolon still close. The text
 * forms escape their value; names, plain values and hook bodies go in as given and must already be
 * valid script.
 */
#include "grid/ScriptWriter.h"

#include <charconv>

#include "platform/web/IWEscape.h"

namespace qor {

namespace {

// The longest value, the smallest int64_t, takes 20 characters, so the buffer always suffices. The
// result has no terminating zero, hence the explicit length.
void AppendNumber(std::string& out, int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

}  // namespace

TGridScriptWriter& TGridScriptWriter::Set(std::string_view name, std::string_view value) {
    FOut += "  this.";
    FOut += name;
    FOut += " = ";
    FOut += value;
    FOut += ";\r";
    return *this;
}

TGridScriptWriter& TGridScriptWriter::SetFlag(std::string_view name, bool value) {
    return Set(name, std::string_view(value ? "true" : "false"));
}

TGridScriptWriter& TGridScriptWriter::SetNumber(std::string_view name, int64_t value) {
    FOut += "  this.";
    FOut += name;
    FOut += " = ";
    AppendNumber(FOut, value);
    FOut += ";\r";
    return *this;
}

TGridScriptWriter& TGridScriptWriter::SetBare(std::string_view name, std::string_view value) {
    FOut += "  this.";
    FOut += name;
    FOut += " = ";
    FOut += value;
    FOut += '\r';
    return *this;
}

TGridScriptWriter& TGridScriptWriter::SetText(std::string_view name, std::string_view text, bool bare) {
    FOut += "  this.";
    FOut += name;
    FOut += " = \"";
    AppendJSString(FOut, text);
    FOut += bare ? "\"\r" : "\";\r";
    return *this;
}

TGridScriptWriter& TGridScriptWriter::NewArray(std::string_view name, int64_t size) {
    FOut += "  this.";
    FOut += name;
    FOut += " = new Array(";
    AppendNumber(FOut, size);
    FOut += ")\r";
    return *this;
}

// The array must already exist on the object, normally through NewArray.
TGridScriptWriter& TGridScriptWriter::Element(std::string_view name, int64_t index, std::string_view value) {
    FOut += "this.";
    FOut += name;
    FOut += '[';
    AppendNumber(FOut, index);
    FOut += "] = ";
    FOut += value;
    FOut += '\r';
    return *this;
}

TGridScriptWriter& TGridScriptWriter::ElementText(std::string_view name, int64_t index, std::string_view text) {
    FOut += "this.";
    FOut += name;
    FOut += '[';
    AppendNumber(FOut, index);
    FOut += "] = \"";
    AppendJSString(FOut, text);
    FOut += "\"\r";
    return *this;
}

// The closing brace goes on its own line, so a body that ends in a line comment cannot swallow it.
TGridScriptWriter& TGridScriptWriter::Hook(std::string_view object, std::string_view signature, std::string_view body) {
    FOut += object;
    FOut += ".prototype.";
    FOut += signature;
    FOut += '\r';
    FOut += body;
    FOut += "\r}\r";
    return *this;
}

TGridScriptWriter& TGridScriptWriter::Raw(std::string_view text) {
    FOut += text;
    return *this;
}

}  // namespace qor
