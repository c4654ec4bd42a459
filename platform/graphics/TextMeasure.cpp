/*
 * Computes text widths and line heights by finding an installed font file through fontconfig and
 * reading its metrics with FreeType. Both free functions go through one shared cache, which holds
 * one entry per family name, bold and italic combination; the size is left out of the key because
 * metrics are kept per point and multiplied by the requested size at the end. An entry without a
 * usable face still answers, with the fallback proportions. One mutex covers the whole lookup and
 * measurement, since a lookup may empty the cache and so invalidate earlier references to its
 * entries.
 */
#include "platform/graphics/TextMeasure.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/graphics/DrawingText.h"

namespace qor {

namespace {

// Used when no font file can be found: an average sans proportion.
constexpr double FallbackAdvance = 0.55;
constexpr double FallbackLineHeight = 1.2;
// Faces are measured in 1/64 point at this size and scaled.
constexpr double ReferenceSizePt = 64;
// Font names come from files: past this many faces the cache starts again.
constexpr std::size_t MaxCachedFaces = 64;

struct TFace {
    FT_Face Face = nullptr;
    std::map<char32_t, double> Advances;  // per point of size
    double Height = FallbackLineHeight;   // per point of size
};

class TFaceCache {
public:
    ~TFaceCache() {
        // Faces belong to the library object, so they go before FT_Done_FreeType.
        DropFaces();
        if (FLibrary) FT_Done_FreeType(FLibrary);
        if (FConfig) FcConfigDestroy(FConfig);
    }

    double Width(const TTextFont& Font, std::u16string_view Line) {
        std::lock_guard<std::mutex> g(FLock);
        TFace& f = Face(Font);
        double w = 0;
        for (std::size_t i = 0; i < Line.size(); ++i) {
            char32_t c = Line[i];
            // A surrogate pair counts as one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. An unpaired half is measured as it stands.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < Line.size() && Line[i + 1] >= 0xDC00 && Line[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (Line[++i] - 0xDC00);
            w += Advance(f, c);
        }
        return w * Font.SizePt;
    }

    double Height(const TTextFont& Font) {
        std::lock_guard<std::mutex> g(FLock);
        return Face(Font).Height * Font.SizePt;
    }

private:
    TFace& Face(const TTextFont& Font) {
        const auto key = std::make_tuple(Font.Name, Font.Bold, Font.Italic);
        auto it = FFaces.find(key);
        if (it != FFaces.end()) return it->second;
        if (FFaces.size() >= MaxCachedFaces) DropFaces();
        // The entry exists before the face is opened, so a font that fails to open is remembered
        // with fallback metrics and not searched for again until the cache is emptied.
        TFace& f = FFaces[key];
        if (!FLibrary && FT_Init_FreeType(&FLibrary) != 0) FLibrary = nullptr;
        // Must run before FT_New_Face, because it also sets FIndex, the face's position within a
        // collection file.
        const std::string path = Locate(Font);
        if (FLibrary && !path.empty() && FT_New_Face(FLibrary, path.c_str(), FIndex, &f.Face) == 0 &&
            FT_Set_Char_Size(f.Face, 0, static_cast<FT_F26Dot6>(ReferenceSizePt * 64), 72, 72) == 0) {
            f.Height = static_cast<double>(f.Face->size->metrics.height) / 64.0 / ReferenceSizePt;
        } else if (f.Face) {
            FT_Done_Face(f.Face);
            f.Face = nullptr;
        }
        return f;
    }

    void DropFaces() {
        for (auto& [key, f] : FFaces)
            if (f.Face) FT_Done_Face(f.Face);
        FFaces.clear();
    }

    std::string Locate(const TTextFont& Font) {
        FIndex = 0;
        // A configuration of our own, freed with the cache.
        if (!FConfig) FConfig = FcInitLoadConfigAndFonts();
        FcPattern* pat = FConfig ? FcPatternCreate() : nullptr;
        if (!pat) return {};
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Font.Name.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, Font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, Font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(FConfig, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(FConfig, pat, &result);
        std::string path;
        if (match) {
            FcChar8* file = nullptr;
            int index = 0;
            // The string belongs to the match pattern, so it is copied into path before the
            // pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) FIndex = index;
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
        return path;
    }

    static double Advance(TFace& f, char32_t c) {
        auto it = f.Advances.find(c);
        if (it != f.Advances.end()) return it->second;
        double a = FallbackAdvance;
        // At 72 dpi a point is a pixel and advances come in 1/64 pixel: 2048 / 64 / 64 = 0.5 per
        // point, or 5 points at size 10. A failed load caches the fallback advance.
        if (f.Face && FT_Load_Char(f.Face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
            a = static_cast<double>(f.Face->glyph->advance.x) / 64.0 / ReferenceSizePt;
        f.Advances.emplace(c, a);
        return a;
    }

    std::mutex FLock;
    FT_Library FLibrary = nullptr;
    FcConfig* FConfig = nullptr;
    FT_Long FIndex = 0;
    std::map<std::tuple<std::string, bool, bool>, TFace> FFaces;
};

TFaceCache& Cache() {
    static TFaceCache cache;
    return cache;
}

}  // namespace

double TextWidthPt(const TTextFont& Font, std::u16string_view Line) { return Cache().Width(Font, Line); }

double LineHeightPt(const TTextFont& Font) { return Cache().Height(Font); }

}  // namespace qor
