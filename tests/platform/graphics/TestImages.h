#pragma once
// Helpers shared by the image tests: GIF fixtures written with giflib, and
// outside readers (gdk-pixbuf and file(1)) run on bytes we produced.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/ImageCodec.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor::testimg {

struct TGifFrameSpec {
    int Left, Top, Width, Height;
    int ColourIndex;  // every pixel of the frame
    int DelayCs;      // written in a graphic control extension
    bool WithControl = true;
};

// A byte string from small numbers, as written in a file.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += char(v);
    return s;
}

// Palette shared by the GIF fixtures: black, red, green, blue.
inline const std::array<GifColorType, 4> kGifPalette = {{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};

inline int AppendToString(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), std::size_t(length));
    return length;
}

// A GIF of the given screen size and frames, written by giflib.
inline std::string MakeGif(int screenWidth, int screenHeight, const std::vector<TGifFrameSpec>& frames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToString, &error);
    EXPECT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(4, kGifPalette.data());
    EXPECT_EQ(EGifPutScreenDesc(gif, screenWidth, screenHeight, 2, 0, map), GIF_OK);
    GifFreeMapObject(map);
    for (const TGifFrameSpec& f : frames) {
        if (f.WithControl) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
            gcb.DelayTime = f.DelayCs;
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), GIF_OK);
        }
        EXPECT_EQ(EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, false, nullptr), GIF_OK);
        std::vector<GifPixelType> line(std::size_t(f.Width), GifPixelType(f.ColourIndex));
        for (int y = 0; y < f.Height; ++y) EXPECT_EQ(EGifPutLine(gif, line.data(), f.Width), GIF_OK);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return out;
}

// The fixture of the frame tests: a 12 x 10 screen with three frames of
// different colours, places and delays.
inline const std::vector<TGifFrameSpec> kThreeFrames = {
    {0, 0, 12, 10, 1, 10},
    {3, 2, 4, 5, 2, 20},
    {5, 4, 6, 3, 3, 30},
};
inline std::string ThreeFrameGif() { return MakeGif(12, 10, kThreeFrames); }

// What giflib itself reads from a GIF: screen, and per image its rectangle
// and the colour index of its first pixel.
struct TGiflibView {
    int ScreenWidth = 0, ScreenHeight = 0;
    struct TImage {
        int Left, Top, Width, Height, FirstIndex;
    };
    std::vector<TImage> Images;
};

struct TReadState {
    std::string_view Bytes;
    std::size_t Pos = 0;
};
inline int ReadFromState(GifFileType* gif, GifByteType* out, int n) {
    auto* s = static_cast<TReadState*>(gif->UserData);
    const std::size_t k = std::min<std::size_t>(std::size_t(n), s->Bytes.size() - s->Pos);
    std::copy_n(s->Bytes.data() + s->Pos, k, out);
    s->Pos += k;
    return int(k);
}

inline TGiflibView ReadWithGiflib(std::string_view bytes) {
    TGiflibView view;
    TReadState state{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&state, ReadFromState, &error);
    if (!gif) {
        ADD_FAILURE() << "giflib cannot open: " << GifErrorString(error);
        return view;
    }
    if (DGifSlurp(gif) != GIF_OK) ADD_FAILURE() << "giflib cannot read: " << GifErrorString(gif->Error);
    view.ScreenWidth = gif->SWidth;
    view.ScreenHeight = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        view.Images.push_back({im.ImageDesc.Left, im.ImageDesc.Top, im.ImageDesc.Width, im.ImageDesc.Height,
                               im.RasterBits ? im.RasterBits[0] : -1});
    }
    DGifCloseFile(gif, &error);
    return view;
}

// A folder of this test process, removed when the process ends.
inline std::filesystem::path TempDir() {
    static const qor::test::ScratchFolder folder("qor-img");
    return folder.Dir();
}

inline std::filesystem::path WriteTemp(const std::string& name, std::string_view bytes) {
    std::filesystem::path p = TempDir() / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return p;
}

using test::RunCommand;

// file(1)'s description of the bytes, e.g. "PNG image data, 7 x 5, ...".
inline std::string FileDescription(std::string_view bytes, const std::string& name = "probe") {
    const std::filesystem::path p = WriteTemp(name, bytes);
    return RunCommand("file -b '" + p.string() + "'");
}

// Pixels as gdk-pixbuf decodes the file: RGBA rows, width and height.
struct TPixbuf {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;
};

inline TPixbuf DecodeWithPixbuf(std::string_view bytes, const std::string& name) {
    const std::filesystem::path p = WriteTemp(name, bytes);
    const std::string source = RunCommand("gdk-pixbuf-csource --raw '" + p.string() + "' 2>&1");
    // The dump is one C string literal split over lines; join and unescape it.
    std::string data;
    std::size_t at = source.find('{');
    while (at != std::string::npos && (at = source.find('"', at)) != std::string::npos) {
        for (++at; at < source.size() && source[at] != '"'; ++at) {
            char c = source[at];
            if (c != '\\') {
                data += c;
                continue;
            }
            c = source[++at];
            if (c >= '0' && c <= '7') {
                int v = 0;
                for (int k = 0; k < 3 && source[at] >= '0' && source[at] <= '7'; ++k, ++at)
                    v = v * 8 + (source[at] - '0');
                --at;
                data += char(v);
            } else {
                data += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
            }
        }
        ++at;
    }
    TPixbuf pix;
    if (data.size() < 24 || data.compare(0, 4, "GdkP") != 0) {
        ADD_FAILURE() << "gdk-pixbuf could not decode " << name << ": " << source.substr(0, 300);
        return pix;
    }
    auto be32 = [&](std::size_t i) {
        return (std::uint32_t(std::uint8_t(data[i])) << 24) | (std::uint32_t(std::uint8_t(data[i + 1])) << 16) |
               (std::uint32_t(std::uint8_t(data[i + 2])) << 8) | std::uint8_t(data[i + 3]);
    };
    const bool alpha = (be32(8) & 0xFF) == 2;
    const std::uint32_t stride = be32(12);
    pix.Width = int(be32(16));
    pix.Height = int(be32(20));
    for (int y = 0; y < pix.Height; ++y)
        for (int x = 0; x < pix.Width; ++x) {
            const std::size_t src = 24 + std::size_t(y) * stride + std::size_t(x) * (alpha ? 4 : 3);
            if (src + (alpha ? 4 : 3) > data.size()) {
                ADD_FAILURE() << "short pixbuf dump";
                return pix;
            }
            for (int c = 0; c < 3; ++c) pix.Rgba.push_back(std::uint8_t(data[src + c]));
            pix.Rgba.push_back(alpha ? std::uint8_t(data[src + 3]) : 255);
        }
    return pix;
}

// A small opaque test pattern with distinct colours in each corner.
inline TRasterImage Pattern(int width, int height, bool withTransparency = false) {
    TRasterImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = std::uint8_t(x < width / 2 ? 255 : 0);
            p[1] = std::uint8_t(y < height / 2 ? 200 : 40);
            p[2] = std::uint8_t((x + y) % 2 ? 30 : 160);
            p[3] = 255;
        }
    if (withTransparency)
        image.Pixel(0, 0)[3] = 0, image.Pixel(0, 0)[0] = image.Pixel(0, 0)[1] = image.Pixel(0, 0)[2] = 0;
    return image;
}

}  // namespace qor::testimg
