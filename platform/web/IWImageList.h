#pragma once
// A list of pictures of equal size, drawn by index; the framework extracts
// an entry into its server-wide cache and answers the file's URL.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Colors.h"
#include "platform/web/IWControl.h"

namespace qor {

// URL path under which the server-wide cache folder is served.
inline constexpr std::string_view kServerCacheURLPath = "/cache/";

class TImageList : public TIWComponent {
public:
    TImageList() = default;
    // An empty list whose entries must all be width x height.
    TImageList(int width, int height);

    // Entry size; an empty list of size 0 x 0 takes the size of its first
    // entry.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changes the entry size of an empty list.
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(images_.size()); }

    // Colour laid under the entries when they are drawn; clNone keeps their
    // transparency.
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor v);

    // Adds a picture (GIF, JPEG, PNG, BMP or TIFF bytes) and answers its
    // index; a picture of another size raises EInvalidGraphic.
    int Add(std::string_view pictureBytes);
    int Add(const TRasterImage& image);
    int AddFromFile(const std::string& path);
    // An embedded resource (see ResourceBytes).
    int AddFromResource(std::string_view resourceName);
    void Delete(int index);
    void Clear();

    // Entry index over BkColor (when set), as a new bitmap.
    TRasterImage GetBitmap(int index) const;
    // Draws entry index into dest with its top left corner at (x, y),
    // blending by alpha; parts outside dest are clipped.
    void Draw(TRasterImage& dest, int x, int y, int index) const;

    // Writes entry index (over BkColor) into the server-wide cache in the
    // given format and answers its URL. Equal pictures share one file, so
    // pages of every session reuse it.
    std::string ExtractImageURL(int index, TImageFormat format = TImageFormat::Png) const;

    // Fired after entries or BkColor changed.
    std::function<void(TImageList& Sender)> OnChange;

private:
    void Changed();
    const TRasterImage& Entry(int index) const;
    int width_ = 0, height_ = 0;
    TColor bkColor_ = clNone;
    std::vector<TRasterImage> images_;
};

// Writes a bitmap as a 24-bit ".bmp" file laid over background (a TColor;
// clNone is white). Raises EFCreateError when the file cannot be written.
void SaveBitmapToBmpFile(const TRasterImage& image, const std::string& path, TColor background = clNone);

}  // namespace qor
