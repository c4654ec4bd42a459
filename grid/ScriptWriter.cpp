#include "grid/ScriptWriter.h"

#include "platform/web/IWEscape.h"

namespace qor {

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
    return Set(name, std::string_view(std::to_string(value)));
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
    const std::string literal = "\"" + JSString(text) + "\"";
    return bare ? SetBare(name, literal) : Set(name, std::string_view(literal));
}

TGridScriptWriter& TGridScriptWriter::NewArray(std::string_view name, int64_t size) {
    return SetBare(name, "new Array(" + std::to_string(size) + ")");
}

TGridScriptWriter& TGridScriptWriter::Element(std::string_view name, int64_t index, std::string_view value) {
    FOut += "this.";
    FOut += name;
    FOut += '[';
    FOut += std::to_string(index);
    FOut += "] = ";
    FOut += value;
    FOut += '\r';
    return *this;
}

TGridScriptWriter& TGridScriptWriter::ElementText(std::string_view name, int64_t index, std::string_view text) {
    return Element(name, index, "\"" + JSString(text) + "\"");
}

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
