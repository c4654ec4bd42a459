#pragma once
// A clipboard kept in the process: the server has no desktop clipboard.
// Formats are named and hold bytes; text is kept apart from them, so one
// copy can offer several forms (empty the clipboard first). Safe to use from
// several threads.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TClipboard {
public:
    // Empties every format and the text.
    void Clear();
    bool HasFormat(std::string_view Format) const;
    // The bytes of a format; empty when the clipboard does not hold it.
    std::vector<std::uint8_t> GetFormat(std::string_view Format) const;
    // Adds the format, replacing an earlier one of the same name.
    void SetFormat(std::string_view Format, std::vector<std::uint8_t> Data);
    bool HasText() const;
    std::u16string AsText() const;
    // Sets the text form.
    void SetAsText(std::u16string_view Text);

private:
    mutable std::mutex FLock;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> FFormats;
    std::u16string FText;
    bool FHasText = false;
};

// The process's clipboard.
TClipboard& Clipboard();

}  // namespace qor
