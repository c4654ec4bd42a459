#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"

namespace qor {

// Sections of name=value keys; section and key names ignore case. Lines
// starting with ';' are comments, and blanks around names and values are
// dropped. Names and values that would change the file's structure (line
// breaks; '=' or a leading '[' or ';' in a key; ']' in a section) raise
// EIniFileException instead of being written.
class TMemIniFile {
public:
    // Loads the file when it exists; a missing file is an empty one.
    explicit TMemIniFile(std::string fileName = {}, TEncoding encoding = TEncoding::UTF8);
    virtual ~TMemIniFile() = default;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
    virtual void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    // "0" is false and other numbers true; "true"/"false" and "yes"/"no" too.
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    void WriteBool(std::string_view section, std::string_view ident, bool value);  // "1" / "0"
    // Numbers are written with '.' so files read the same in every session.
    double ReadFloat(std::string_view section, std::string_view ident, double def) const;
    void WriteFloat(std::string_view section, std::string_view ident, double value);

    void ReadSection(std::string_view section, TStringList& keys) const;
    void ReadSections(TStringList& sections) const;
    void ReadSectionValues(std::string_view section, TStringList& values) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    virtual void EraseSection(std::string_view section);
    virtual void DeleteKey(std::string_view section, std::string_view ident);
    void Clear();

    // The whole file as lines, and back.
    void GetStrings(TStringList& list) const;
    void SetStrings(const TStringList& list);
    // Writes the file (nothing when there is no file name).
    virtual void UpdateFile();

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);

    std::string fileName_;
    TEncoding encoding_;
    std::vector<Section> sections_;
};

// Every change goes to the file at once.
class TIniFile : public TMemIniFile {
public:
    explicit TIniFile(std::string fileName, TEncoding encoding = TEncoding::UTF8)
        : TMemIniFile(std::move(fileName), encoding) {}
    void WriteString(std::string_view section, std::string_view ident, std::string_view value) override;
    void EraseSection(std::string_view section) override;
    void DeleteKey(std::string_view section, std::string_view ident) override;
};

}  // namespace qor
