/*
 * Guards byte formats and text with one mutex per object, and getters return copies, so a caller's
 * result stays valid after another thread changes the clipboard.
 */
#include "platform/rtl/Clipboard.h"

namespace qor {

void TClipboard::Clear() {
    std::lock_guard<std::mutex> g(FLock);
    FFormats.clear();
    FText.clear();
    FHasText = false;
}

bool TClipboard::HasFormat(std::string_view Format) const {
    std::lock_guard<std::mutex> g(FLock);
    return FFormats.find(Format) != FFormats.end();
}

std::vector<std::uint8_t> TClipboard::GetFormat(std::string_view Format) const {
    std::lock_guard<std::mutex> g(FLock);
    const auto it = FFormats.find(Format);
    return it == FFormats.end() ? std::vector<std::uint8_t>() : it->second;
}

void TClipboard::SetFormat(std::string_view Format, std::vector<std::uint8_t> Data) {
    std::lock_guard<std::mutex> g(FLock);
    FFormats.insert_or_assign(std::string(Format), std::move(Data));
}

bool TClipboard::HasText() const {
    std::lock_guard<std::mutex> g(FLock);
    return FHasText;
}

std::u16string TClipboard::AsText() const {
    std::lock_guard<std::mutex> g(FLock);
    return FText;
}

void TClipboard::SetAsText(std::u16string_view Text) {
    std::lock_guard<std::mutex> g(FLock);
    FText.assign(Text);
    // An empty string still counts as text, so the flag is kept apart from FText.
    FHasText = true;
}

TClipboard& Clipboard() {
    // Built on the first call; C++ makes that initialisation thread-safe.
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace qor
