/*
 * Keeps an ini file in memory as an ordered list of sections, each an ordered list of key and
 * value strings. Text lines enter through SetStrings and leave through GetStrings, while the typed
 * reads and writes are conversions on top of ReadString and WriteString. Lookups are linear scans
 * that ignore case. TMemIniFile touches the disk only in its constructor and in UpdateFile;
 * TIniFile calls UpdateFile after each write, section erase or key delete. Comment lines are
 * dropped while parsing, so a saved file holds none.
 */
#include "platform/rtl/IniFiles.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Throws before anything is stored, so a refused write changes nothing. The tests on the first
// character use the trimmed key because that is what will start the line: "  ;x" would be stored
// as ";x" and read back as a comment.
void CheckNames(std::string_view section, std::string_view ident) {
    if (HasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw EIniFileException("Invalid section name \"" + std::string(section) + "\"");
    std::string key = Trim(ident);
    // The test for an empty key comes first, so key[0] is read only when there is a first
    // character.
    if (key.empty() || HasLineBreak(ident) || ident.find('=') != std::string_view::npos || key[0] == '[' ||
        key[0] == ';')
        throw EIniFileException("Invalid key name \"" + std::string(ident) + "\"");
}

}  // namespace

// The encoding matters only for saving in UpdateFile.
TMemIniFile::TMemIniFile(std::string fileName, TEncoding encoding)
    : fileName_(std::move(fileName)), encoding_(encoding) {
    if (!fileName_.empty() && FileExists(fileName_)) {
        TStringList lines;
        lines.LoadFromFile(fileName_);  // a byte-order mark or the bytes decide
        SetStrings(lines);
    }
}

// The pointer leads into sections_, so adding or erasing a section makes it invalid.
const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
    for (const auto& s : sections_)
        if (AnsiSameText(s.name, name)) return &s;
    return nullptr;
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) {
    return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->FindSection(name));
}

// The default stands in only for a missing section or key. A key stored without a value gives an
// empty string.
std::string TMemIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
    if (const Section* s = FindSection(section))
        for (const auto& [key, value] : s->keys)
            if (AnsiSameText(key, ident)) return value;
    return std::string(def);
}

// Replaces the value of an existing key in its place, or appends the key to the section. Both
// checks come before the first change, so an exception leaves no empty section behind.
void TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    CheckNames(section, ident);
    if (HasLineBreak(value)) throw EIniFileException("Value of \"" + std::string(ident) + "\" contains a line break");
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{Trim(section), {}});
        // Taken after the push, which may move the whole vector.
        s = &sections_.back();
    }
    for (auto& [key, v] : s->keys) {
        if (AnsiSameText(key, ident)) {
            v = Trim(value);
            return;
        }
    }
    s->keys.emplace_back(Trim(ident), Trim(value));
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const {
    return StrToIntDef(Trim(ReadString(section, ident, "")), def);
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
    WriteString(section, ident, IntToStr(value));
}

// Tries a number first, then a word: "2" is true, "0" is false, and text that is neither gives the
// default.
bool TMemIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    std::string text = ReadString(section, ident, "");
    int32_t n;
    if (TryStrToInt(text, n)) return n != 0;
    bool b;
    return TryStrToBool(text, b) ? b : def;
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

// The format WriteFloat uses is tried first, so written values do not depend on the session's
// settings. The session's own format is the second choice.
double TMemIniFile::ReadFloat(std::string_view section, std::string_view ident, double def) const {
    std::string text = ReadString(section, ident, "");
    double v;
    if (TryStrToFloat(text, v, DefaultFormatSettings())) return v;
    if (TryStrToFloat(text, v, CurrentFormatSettings())) return v;
    return def;
}

void TMemIniFile::WriteFloat(std::string_view section, std::string_view ident, double value) {
    WriteString(section, ident, FloatToStr(value, DefaultFormatSettings()));
}

// The list is emptied even when the section does not exist.
void TMemIniFile::ReadSection(std::string_view section, TStringList& keys) const {
    keys.BeginUpdate();
    keys.Clear();
    if (const Section* s = FindSection(section))
        for (const auto& kv : s->keys) keys.Add(kv.first);
    keys.EndUpdate();
}

void TMemIniFile::ReadSections(TStringList& sections) const {
    sections.BeginUpdate();
    sections.Clear();
    for (const auto& s : sections_) sections.Add(s.name);
    sections.EndUpdate();
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStringList& values) const {
    values.BeginUpdate();
    values.Clear();
    if (const Section* s = FindSection(section))
        for (const auto& [key, value] : s->keys) values.Add(key + "=" + value);
    values.EndUpdate();
}

bool TMemIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

// Also true for a key with an empty value, which ReadString with an empty default cannot tell from
// a missing one.
bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    if (const Section* s = FindSection(section))
        for (const auto& kv : s->keys)
            if (AnsiSameText(kv.first, ident)) return true;
    return false;
}

void TMemIniFile::EraseSection(std::string_view section) {
    sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                   [&](const Section& s) { return AnsiSameText(s.name, section); }),
                    sections_.end());
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    if (Section* s = FindSection(section))
        s->keys.erase(std::remove_if(s->keys.begin(), s->keys.end(),
                                     [&](const auto& kv) { return AnsiSameText(kv.first, ident); }),
                      s->keys.end());
}

void TMemIniFile::Clear() { sections_.clear(); }

// A section a with the key x of value 1 becomes "[a]", "x=1" and an empty line; the last section
// gets its empty line too.
void TMemIniFile::GetStrings(TStringList& list) const {
    list.BeginUpdate();
    list.Clear();
    for (const auto& s : sections_) {
        list.Add("[" + s.name + "]");
        for (const auto& [key, value] : s.keys) list.Add(key + "=" + value);
        list.Add("");
    }
    list.EndUpdate();
}

// Replaces all contents. A section header sets the current section, and the lines after it add
// their keys there.
void TMemIniFile::SetStrings(const TStringList& list) {
    sections_.clear();
    Section* current = nullptr;
    for (const std::string& raw : list) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        // A single character cannot be both brackets, so the line has at least two characters here
        // and size() - 2 cannot wrap around.
        if (line.front() == '[' && line.back() == ']') {
            std::string name = Trim(std::string_view(line).substr(1, line.size() - 2));
            // A header that appears again continues the earlier section instead of starting a
            // second one.
            current = FindSection(name);
            if (!current) {
                sections_.push_back(Section{name, {}});
                current = &sections_.back();
            }
            continue;
        }
        if (!current) continue;  // keys before the first section belong nowhere
        // Splits at the first '=', so "url=a=b" gives the key url with the value "a=b". A line
        // without '=' is a key with an empty value and is saved as "key=".
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? line : Trim(std::string_view(line).substr(0, eq));
        std::string value = eq == std::string::npos ? "" : Trim(std::string_view(line).substr(eq + 1));
        auto it = std::find_if(current->keys.begin(), current->keys.end(),
                               [&](const auto& kv) { return AnsiSameText(kv.first, key); });
        if (it == current->keys.end()) current->keys.emplace_back(key, value);  // the first one counts
    }
}

void TMemIniFile::UpdateFile() {
    if (fileName_.empty()) return;
    TStringList lines;
    GetStrings(lines);
    lines.SaveToFile(fileName_, encoding_);
}

// WriteInteger, WriteBool and WriteFloat arrive here through the virtual call, so they save as
// well. When the base class throws, the file is not rewritten.
void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    TMemIniFile::WriteString(section, ident, value);
    UpdateFile();
}

// Rewrites the file even when no section matched.
void TIniFile::EraseSection(std::string_view section) {
    TMemIniFile::EraseSection(section);
    UpdateFile();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    TMemIniFile::DeleteKey(section, ident);
    UpdateFile();
}

}  // namespace qor
