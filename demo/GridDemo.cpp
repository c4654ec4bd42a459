/*
 * Holds what the grid pages share: the program's directory, common grid settings, a check against
 * empty values and small pictures drawn in code. The pictures need no image files, as Draw paints
 * pixels through Put and LoadDemoPicture passes them on as a PNG held in memory. The helpers keep
 * no state of their own; they change the grid or picture they are given.
 */
#include "demo/GridDemo.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"

namespace qor {

// Takes the directory of the running executable from the proc link, or the current directory if
// the link cannot be read. The result ends in a slash, so a file name can be appended directly:
// /opt/demo/app gives /opt/demo/.
std::string DemoAppPath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = ec ? std::filesystem::current_path() : exe.parent_path();
    std::string path = dir.string();
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

void ApplyDemoGridSettings(TQorCustomWebGrid& Grid) {
    Grid.SetDateFormat(gdEU);
    Grid.SetDateSeparator('/');
    Grid.SetDecimalPoint('.');
    Grid.RowHeader().SetShow(false);
    Grid.Scroll().SetStyle(scNever);
}

void DisableColumnHeaderClicks(TQorCustomWebGrid& Grid) {
    for (int i = 0; i < Grid.Columns().Count(); ++i) Grid.Columns().Items(i)->SetColumnHeaderClick(false);
}

void RefuseEmptyValue(TQorCustomWebGrid& Grid, int Column) {
    // Column is captured by value because the handler outlives this call. The count test comes
    // first, so a short list of posted values is never read past its end. One handler is held per
    // grid, so a second call for another column replaces the first.
    Grid.OnPostValidate = [Column](TQorCustomWebGrid& G, TStringList& PostData, bool& Allow) {
        if (Column < PostData.Count() && PostData[Column].empty()) {
            Allow = false;
            // Named like every other refusal of a cell, by column and row;
            // the cell shows its stored value again.
            G.RefusePostedValue(Column, "no empty value allowed");
        }
    };
}

namespace {

constexpr int kPictureSize = 13;

// Points outside the image are ignored. The colour is 0xRRGGBB, so 0x21A121 is stored as 21, A1,
// 21, followed by full opacity.
void Put(TRasterImage& img, int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= img.Width || y >= img.Height) return;
    std::uint8_t* p = img.Pixel(x, y);
    p[0] = static_cast<std::uint8_t>(rgb >> 16);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb);
    p[3] = 255;
}

TRasterImage Draw(TDemoPicture kind) {
    const int n = kPictureSize;
    TRasterImage img(n, n);
    constexpr std::uint32_t kFrame = 0x1C5180, kFill = 0xFFFFFF, kMark = 0x21A121, kArrow = 0x3A6EA5;
    switch (kind) {
        case TDemoPicture::CheckOn:
        case TDemoPicture::CheckOff:
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    Put(img, x, y, (x == 0 || y == 0 || x == n - 1 || y == n - 1) ? kFrame : kFill);
            if (kind == TDemoPicture::CheckOn)
                for (int i = 0; i < 3; ++i) {
                    // A tick: down to the right, then up to the right.
                    for (int k = 0; k < 3; ++k) Put(img, 3 + k, 5 + k + i - 1, kMark);
                    // i shifts the stroke by -1, 0 and 1 to make it three pixels thick. The middle
                    // one runs from (3,5) down to (5,7) and up to (9,3).
                    for (int k = 0; k < 5; ++k) Put(img, 5 + k, 7 - k + i - 1, kMark);
                }
            break;
        default: {
            const bool left = kind == TDemoPicture::First || kind == TDemoPicture::Prev;
            const bool bar = kind == TDemoPicture::First || kind == TDemoPicture::Last;
            // A triangle pointing left or right, with a bar for first and last.
            for (int y = 2; y < n - 2; ++y) {
                const int half = (n - 4) / 2;
                // With n = 13, half is 4 and reach grows from 0 at y = 2 to 4 at y = 6, then
                // shrinks to 0 at y = 10. The widest row covers x 4 to 8; the bar stands clear of
                // it at x 2 or 10.
                const int reach = half - std::abs(y - n / 2);
                for (int k = 0; k <= reach; ++k)
                    Put(img, left ? 4 + (half - reach) + k : 8 - (half - reach) - k, y, kArrow);
                if (bar) Put(img, left ? 2 : n - 3, y, kArrow);
            }
            break;
        }
    }
    return img;
}

}  // namespace

void LoadDemoPicture(TIPicture& Picture, TDemoPicture Kind) {
    TStringStream bytes(EncodePng(Draw(Kind)));
    Picture.LoadFromStream(&bytes);
}

}  // namespace qor
