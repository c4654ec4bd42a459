#pragma once
// Pictures on a page. TIWImage holds the picture's bytes and serves them
// from the session cache; TIWImageFile shows a file of the files folder.
// Both report clicks with the position inside the picture: a full submit
// carries it as the submit parameter "x,y", a callback in the hidden input
// named by the HTML name, which the page empties once the request has
// taken it.
#include <functional>
#include <string>

#include "platform/web/IWCompBase.h"

namespace qor {

using TIWImageClickEvent = std::function<void(TIWControl& Sender, int X, int Y)>;
using TIWAsyncImageClickEvent = std::function<void(TIWControl& Sender, TStringList& EventParams, int X, int Y)>;

// Format of the picture file a TIWImage writes to the cache.
enum TIWImageOutput { ioOriginal, ioJPEG, ioPNG, ioGIF };

class TIWCustomImage : public TIWStdControl {
public:
    TIWCustomImage();

    const std::string& AltText() const { return altText_; }
    void SetAltText(std::string v);
    // Asked before a click is sent; empty asks nothing.
    const std::string& Confirmation() const { return confirmation_; }
    void SetConfirmation(std::string v);

    TIWImageClickEvent OnClick;
    TIWAsyncImageClickEvent OnAsyncClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

protected:
    // The picture's URL ("" for none).
    virtual std::string ImageURL() = 0;
    virtual std::string_view AsyncTypeName() const = 0;

private:
    std::unique_ptr<TIWHTMLTag> Tags();
    std::string altText_;
    std::string confirmation_;
    std::string lastClick_;
    bool hasClick_ = false;
    int clickX_ = 0, clickY_ = 0;
};

class TIWImage : public TIWCustomImage {
public:
    // The picture file's bytes (GIF, JPEG, PNG, BMP or TIFF); checked when
    // set, so a broken picture raises here and changes nothing.
    std::string_view Picture() const { return picture_; }
    void SetPicture(std::string bytes);
    // Bytes that outlive the control (an embedded resource): kept where they
    // are, not copied, so that every session's page shares one picture, and
    // what they are converted to is converted once for the whole process.
    void SetStaticPicture(std::string_view bytes);
    // Converts and digests static bytes for those settings ahead of a first
    // page (at a program's start, on a thread of its own), so that no page
    // waits for it.
    static void PrepareStaticPicture(std::string_view bytes, TIWImageOutput output, int jpegQuality);
    void LoadPictureFromFile(const std::string& path);
    void ClearPicture();
    TIWImageOutput OutputType() const { return outputType_; }
    void SetOutputType(TIWImageOutput v);
    // 1 to 100.
    int JpegQuality() const { return jpegQuality_; }
    void SetJpegQuality(int v);

protected:
    std::string ImageURL() override;
    std::string_view AsyncTypeName() const override { return "TIWIMAGE"; }

private:
    // The picture: ownPicture_, or static bytes (staticPicture_).
    std::string ownPicture_;
    std::string_view picture_;
    bool staticPicture_ = false;
    TIWImageOutput outputType_ = ioOriginal;
    int jpegQuality_ = 90;
    // The cache file of the current picture and settings, written once.
    std::string cacheURL_;
};

class TIWImageFile : public TIWCustomImage {
public:
    // A path in the files folder; back slashes count as "/".
    const std::string& Filename() const { return filename_; }
    void SetFilename(std::string v);

protected:
    std::string ImageURL() override;
    std::string_view AsyncTypeName() const override { return "TIWIMAGEFILE"; }

private:
    std::string filename_;
};

}  // namespace qor
