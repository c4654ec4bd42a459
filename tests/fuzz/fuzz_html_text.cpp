// The formatted-text painter on any text: it draws what it can of broken
// markup, never reads outside the text, never raises, and its measures stay
// sane. The first byte picks word wrap and a measuring call; the rest is
// the text, drawn into a small rectangle of a small canvas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/HTMLPicture.h"
#include "foundation/HTMLText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return 0;
    const std::uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    qor::TPaintCanvas canvas(160, 80);
    // An empty folder of its own: every picture is missing.
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-fuzz-html-XXXXXX").string();
        return mkdtemp(tmpl.data()) ? tmpl : std::string("/nonexistent");
    }();
    qor::TIWHTMLPictureCache cache;
    cache.SetBaseDir(folder);
    qor::THTMLTextOptions options;
    options.WordWrap = flags & 1;
    options.CheckHeight = flags & 2;
    options.X = flags >> 2;
    options.Y = 4;
    options.FocusAnchor = 0;
    options.ShadowOffset = 1;
    options.Pictures = &cache;
    qor::THTMLTextResult result;
    qor::DrawHTMLText(canvas, text, qor::Rect(2, 2, 150, 70), options, result);
    if (result.Height < 0 || result.Width < 0 || result.AnchorCount < 0) std::abort();
    return 0;
}
