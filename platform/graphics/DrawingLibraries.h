#pragma once
// The drawing libraries (Cairo, Pango, fontconfig, FreeType and the GIF,
// TIFF and palette codecs) are opened on their first use, not when the
// program starts: with their own dependencies they are some fifty shared
// libraries, whose loading was most of the server's start-up, while most
// requests draw nothing.
//
// The units that call them include the libraries' headers, then the
// matching list of names (DrawingCairo.h, DrawingText.h, DrawingCodecs.h),
// which turns each call into a call through an address looked up once.

namespace qor {

// The address of a function of the drawing libraries, opening them on the
// first call; raises Exception when they or the function are missing.
void* DrawingSymbol(const char* name);

}  // namespace qor

// Each call site keeps the address it looked up.
#define QOR_DRAWING_FUNCTION(name)                                                                    \
    ([]() noexcept(false) -> decltype(&::name) {                                                      \
        static const auto address = reinterpret_cast<decltype(&::name)>(::qor::DrawingSymbol(#name)); \
        return address;                                                                               \
    }())
