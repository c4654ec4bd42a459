/*
 * Replaces the plain names of the codec library functions with expressions that yield their
 * run-time addresses, so calling code reads as if it were linked directly. Each use expands to a
 * small lambda whose static pointer is filled by DrawingSymbol on first execution; that call also
 * opens the libraries if nothing has yet, and raises Exception when they or the function are
 * missing. Types and constants still come straight from the library headers. A newly used function
 * needs its own line below.
 */
#pragma once
// The functions of giflib, libtiff and libimagequant that the drawing layer calls, each
// through an address looked up on first use. The libraries' headers are
// included here, before the names are defined, so that their declarations
// keep the plain names; a unit includes none of them after this file.
// A function called but not listed here fails the link.
#include <gif_lib.h>
#include <libimagequant.h>
#include <tiffio.h>

#include "platform/graphics/DrawingLibraries.h"

// The preprocessor does not expand a name again inside its own expansion, so decltype still sees
// the library's declaration, and the stringized name is what gets looked up. As the macros take no
// parameters, a name also works where the function is passed as a pointer.
#define DGifCloseFile QOR_DRAWING_FUNCTION(DGifCloseFile)
#define DGifGetCode QOR_DRAWING_FUNCTION(DGifGetCode)
#define DGifGetCodeNext QOR_DRAWING_FUNCTION(DGifGetCodeNext)
#define DGifGetExtension QOR_DRAWING_FUNCTION(DGifGetExtension)
#define DGifGetExtensionNext QOR_DRAWING_FUNCTION(DGifGetExtensionNext)
#define DGifGetImageDesc QOR_DRAWING_FUNCTION(DGifGetImageDesc)
#define DGifGetLine QOR_DRAWING_FUNCTION(DGifGetLine)
#define DGifGetRecordType QOR_DRAWING_FUNCTION(DGifGetRecordType)
#define DGifOpen QOR_DRAWING_FUNCTION(DGifOpen)
#define EGifCloseFile QOR_DRAWING_FUNCTION(EGifCloseFile)
#define EGifGCBToExtension QOR_DRAWING_FUNCTION(EGifGCBToExtension)
#define EGifOpen QOR_DRAWING_FUNCTION(EGifOpen)
#define EGifPutExtension QOR_DRAWING_FUNCTION(EGifPutExtension)
#define EGifPutImageDesc QOR_DRAWING_FUNCTION(EGifPutImageDesc)
#define EGifPutLine QOR_DRAWING_FUNCTION(EGifPutLine)
#define EGifPutScreenDesc QOR_DRAWING_FUNCTION(EGifPutScreenDesc)
#define EGifSetGifVersion QOR_DRAWING_FUNCTION(EGifSetGifVersion)
#define GifErrorString QOR_DRAWING_FUNCTION(GifErrorString)
#define GifFreeMapObject QOR_DRAWING_FUNCTION(GifFreeMapObject)
#define GifMakeMapObject QOR_DRAWING_FUNCTION(GifMakeMapObject)
#define TIFFClientOpenExt QOR_DRAWING_FUNCTION(TIFFClientOpenExt)
#define TIFFClose QOR_DRAWING_FUNCTION(TIFFClose)
#define TIFFDefaultStripSize QOR_DRAWING_FUNCTION(TIFFDefaultStripSize)
// The pointer type is taken from the declaration, so variadic functions such as this one keep
// their variadic signature.
#define TIFFGetField QOR_DRAWING_FUNCTION(TIFFGetField)
#define TIFFOpenOptionsAlloc QOR_DRAWING_FUNCTION(TIFFOpenOptionsAlloc)
#define TIFFOpenOptionsFree QOR_DRAWING_FUNCTION(TIFFOpenOptionsFree)
#define TIFFOpenOptionsSetErrorHandlerExtR QOR_DRAWING_FUNCTION(TIFFOpenOptionsSetErrorHandlerExtR)
#define TIFFOpenOptionsSetMaxSingleMemAlloc QOR_DRAWING_FUNCTION(TIFFOpenOptionsSetMaxSingleMemAlloc)
#define TIFFOpenOptionsSetWarningHandlerExtR QOR_DRAWING_FUNCTION(TIFFOpenOptionsSetWarningHandlerExtR)
#define TIFFRGBAImageOK QOR_DRAWING_FUNCTION(TIFFRGBAImageOK)
#define TIFFReadDirectory QOR_DRAWING_FUNCTION(TIFFReadDirectory)
#define TIFFReadRGBAImageOriented QOR_DRAWING_FUNCTION(TIFFReadRGBAImageOriented)
#define TIFFSetField QOR_DRAWING_FUNCTION(TIFFSetField)
#define TIFFWriteDirectory QOR_DRAWING_FUNCTION(TIFFWriteDirectory)
#define TIFFWriteScanline QOR_DRAWING_FUNCTION(TIFFWriteScanline)
#define liq_attr_create QOR_DRAWING_FUNCTION(liq_attr_create)
// Release functions are looked up like the others, so their first use can raise Exception too.
#define liq_attr_destroy QOR_DRAWING_FUNCTION(liq_attr_destroy)
#define liq_get_palette QOR_DRAWING_FUNCTION(liq_get_palette)
#define liq_image_create_rgba QOR_DRAWING_FUNCTION(liq_image_create_rgba)
#define liq_image_destroy QOR_DRAWING_FUNCTION(liq_image_destroy)
#define liq_image_quantize QOR_DRAWING_FUNCTION(liq_image_quantize)
#define liq_result_destroy QOR_DRAWING_FUNCTION(liq_result_destroy)
#define liq_set_dithering_level QOR_DRAWING_FUNCTION(liq_set_dithering_level)
#define liq_set_max_colors QOR_DRAWING_FUNCTION(liq_set_max_colors)
#define liq_set_speed QOR_DRAWING_FUNCTION(liq_set_speed)
#define liq_write_remapped_image QOR_DRAWING_FUNCTION(liq_write_remapped_image)
