/*
 * Draws a control into an image file of the session's cache and builds the HTML and the
 * asynchronous replies that show it. Changes go through ControlChanged, which raises FChangeCount;
 * that count is part of PictureKey, and SaveImageToCache draws anew when the key differs from the
 * one stored with the last file. FUpdateCount, shared by drawing and painting, mutes
 * ControlChanged while the Appearance is copied over. Descendants supply the copying and the
 * encoding through ApplyAppearance and SaveDrawing.
 */
#include "controls/drawn/DrawnControl.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "controls/drawn/Drawing.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServerController.h"

namespace qor {

namespace {

// Two files of the same bytes; a file that cannot be read is like no other.
bool SameFileBytes(const std::string& a, const std::string& b) {
    // Sizes are compared first, so files of unequal length are told apart without being opened.
    // The error codes keep file_size from throwing on a missing file.
    std::error_code ec1, ec2;
    const auto sizeA = std::filesystem::file_size(a, ec1), sizeB = std::filesystem::file_size(b, ec2);
    if (ec1 || ec2 || sizeA != sizeB) return false;
    std::ifstream inA(a, std::ios::binary), inB(b, std::ios::binary);
    if (!inA || !inB) return false;
    std::array<char, 16384> bufA{}, bufB{};
    // Both files are read in blocks of 16,384 bytes until the last read comes up short and sets
    // eof. A read that fails in another way leaves eof unset, so the files count as different.
    while (inA && inB) {
        inA.read(bufA.data(), bufA.size());
        inB.read(bufB.data(), bufB.size());
        const std::streamsize n = inA.gcount();
        if (n != inB.gcount() || !std::equal(bufA.begin(), bufA.begin() + n, bufB.begin())) return false;
    }
    return inA.eof() && inB.eof();
}

}  // namespace

std::string_view ImageTypePrefix(TImageType type) {
    switch (type) {
        case itPNG:
            return "png";
        case itBMP:
            return "bmp";
        case itJPEG:
            return "jpg";
        case itTIFF:
            return "tiff";
        case itGIF:
            return "gif";
    }
    // Reached only with a value outside the cases above, which is then named like a PNG.
    return "png";
}

TQorSmoothControl::TQorSmoothControl() = default;

TQorSmoothControl::~TQorSmoothControl() {
    // The cached picture lives no longer than its control.
    if (!FImageFile.empty()) RemoveImageFile(FImageFile);
}

std::string TQorSmoothControl::GetVersionString() const {
    return VersionText(GetVersionNr()) + " " + std::string(kVersionDate);
}

void TQorSmoothControl::TakeDrawingSize(int width, int height) {
    FNoResize = true;
    SetWidth(width);
    SetHeight(height);
    FNoResize = false;
    FUpdateCount = 0;
    FVersion = GetVersionString();
}

void TQorSmoothControl::ControlChanged() {
    // While the Appearance is being copied or painted, a change is dropped, not remembered:
    // neither the count nor FChanged moves.
    if (FUpdateCount != 0) return;
    ++FChangeCount;
    FChanged = true;
    Invalidate();
}

void TQorSmoothControl::SetImageType(TImageType value) {
    // An equal value is no change, so the picture's key stays and no file is drawn.
    if (value == FImageType) return;
    FImageType = value;
    ControlChanged();
}

void TQorSmoothControl::SetImageQuality(int value) {
    if (value == FImageQuality) return;
    FImageQuality = value;
    ControlChanged();
}

void TQorSmoothControl::RemoveImageFile(const std::string& path) const {
    // With an error code, a file that is already gone or cannot be removed does not throw; the
    // destructors that call this rely on it.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::string TQorSmoothControl::PictureKey() const {
    // Format settings can change without a call to ControlChanged, so their values go into the key
    // themselves.
    const TFormatSettings& fs = CurrentFormatSettings();
    std::string key = std::to_string(FChangeCount) + '|' + std::to_string(Width()) + 'x' + std::to_string(Height()) +
                      '|' + std::to_string(int(FImageType)) + '|' + std::to_string(FImageQuality) + '|';
    // These go in as raw characters; the century window is split into its low and high byte, so
    // 300 gives 44 and 1.
    key += {fs.ThousandSeparator,
            fs.DecimalSeparator,
            fs.DateSeparator,
            fs.TimeSeparator,
            char(fs.CurrencyFormat),
            char(fs.NegCurrFormat),
            char(fs.CurrencyDecimals),
            char(fs.TwoDigitYearCenturyWindow & 0xFF),
            char(fs.TwoDigitYearCenturyWindow >> 8)};
    for (const std::string* text : {&fs.CurrencyString, &fs.ShortDateFormat, &fs.LongDateFormat, &fs.TimeAMString,
                                    &fs.TimePMString, &fs.ShortTimeFormat, &fs.LongTimeFormat})
        key += '|' + *text;
    for (const auto* names : {&fs.ShortMonthNames, &fs.LongMonthNames})
        for (const std::string& name : *names) key += '|' + name;
    for (const auto* names : {&fs.ShortDayNames, &fs.LongDayNames})
        for (const std::string& name : *names) key += '|' + name;
    return key;
}

std::string TQorSmoothControl::SaveImageToCache() {
    TIWServerControllerBase* controller = GServerController();
    if (!controller) throw EInvalidOperation("No server controller is running.");
    // Taken before drawing, so that the key describes the state the picture is drawn from.
    std::string key = PictureKey();
    // An empty stored key never matches, as PictureKey always holds its separators; that is how a
    // picture that failed gets drawn again.
    if (!FImageFile.empty() && key == FImageKey) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(FImageFile, ec)) return FImageFile;
    }
    std::string path = controller->NewCacheFile(ImageTypePrefix(FImageType), true);
    bool drawn = false;
    {
        // Copying the Appearance over is no change of the control's own; a
        // drawing that fails leaves no file behind.
        ++FUpdateCount;
        // The destructor runs on both ways out of the block: it lowers the count again and, unless
        // done was set, removes the unfinished file.
        struct TGuard {
            const TQorSmoothControl& self;
            int& count;
            const std::string& path;
            bool done = false;
            ~TGuard() {
                --count;
                if (!done) self.RemoveImageFile(path);
            }
        } guard{*this, FUpdateCount, path};
        ApplyAppearance();
        drawn = SaveDrawing(path) == Status::Ok;
        ++FDrawCount;
        // Set whatever the status was: only an exception makes the guard remove the file.
        guard.done = true;
    }
    // A change that leaves the picture as it was (a setting given its own
    // value again) keeps the file the page shows, so nothing new is sent.
    if (drawn && !FImageFile.empty() && SameFileBytes(path, FImageFile)) {
        RemoveImageFile(path);
        // The new key goes with the old file, so the next render with the same settings finds a
        // match and draws nothing.
        FImageKey = std::move(key);
        return FImageFile;
    }
    // One file per control: the one the page showed until now is replaced.
    if (!FImageFile.empty() && FImageFile != path) RemoveImageFile(FImageFile);
    FImageFile = path;
    // A picture that could not be encoded is tried again next time.
    FImageKey = drawn ? std::move(key) : std::string();
    return path;
}

std::string TQorSmoothControl::ImageURL(const std::string& path) {
    TIWServerControllerBase* controller = GServerController();
    if (!controller) throw EInvalidOperation("No server controller is running.");
    // Only the file name is kept: "/cache/u7/png12.png" ends as "png12.png" behind the session's
    // URL.
    return controller->GetUserCacheURL() + std::filesystem::path(path).filename().string();
}

std::unique_ptr<TIWHTMLTag> TQorSmoothControl::ImageTag(const std::string& url, bool withId) const {
    auto img = TIWHTMLTag::CreateTag("IMG");
    img->AddStringParam("SRC", url);
    img->AddAltText(ImageText());
    img->AddStringParam("NAME", HTMLName());
    if (withId) img->AddStringParam("ID", HTMLName() + "_IMG");
    img->AddIntegerParam("WIDTH", Width());
    img->AddIntegerParam("HEIGHT", Height());
    return img;
}

std::unique_ptr<TIWHTMLTag> TQorSmoothControl::ClickableImage(
    const std::string& url, const std::string& script, const std::string& onMouseUp, const std::string& onKeyDown,
    const std::vector<std::pair<std::string, std::string>>& keyAttrs) const {
    const std::string& n = HTMLName();
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(script);
    std::unique_ptr<TIWHTMLTag> img = ImageTag(url, true);
    img->AddStringParam("OnMouseUp", onMouseUp);
    // Without a key handler the picture gets no tab stop, and keyAttrs are left unused.
    if (!onKeyDown.empty()) {
        // Drawn inside the picture, which the control's box clips; shown
        // only while the keyboard moves the focus.
        div->Contents().AddText("<style>#" + n +
                                "_IMG:focus-visible{outline:2px solid #0B3D91;outline-offset:-2px}</style>");
        img->AddIntegerParam("tabindex", 0);
        img->AddStringParam("onkeydown", onKeyDown);
        for (const auto& [name, value] : keyAttrs) img->AddStringParam(name, value);
    }
    div->Contents().AddTagAsObject(std::move(img));
    TIWHTMLTag* input = div->Contents().AddTag("INPUT");
    input->AddStringParam("TYPE", "hidden");
    input->AddStringParam("NAME", n);
    input->AddStringParam("ID", n + "_INPUT");
    return div;
}

int TQorSmoothControl::ClickCoordinate(const std::string& text) {
    // "-12" has its digits checked from position 1; a lone "-" or an empty text has none and is
    // refused.
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    // Digits only (no hexadecimal, no blanks); StrToInt refuses what
    // overflows 32 bits.
    const bool ok = text.size() > sign && std::all_of(text.begin() + std::ptrdiff_t(sign), text.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!ok) throw EConvertError("'" + text + "' is not a valid integer value");
    return StrToInt(text);
}

std::unique_ptr<TIWXMLTag> TQorSmoothControl::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    try {
        auto tag = TIWXMLTag::CreateTag("control");
        tag->AddStringParam("id", HTMLName());
        tag->AddStringParam("type", AsyncTypeName());
        RenderAsyncCommonProperties(AContext, *tag, acpAll);
        // Copied before SaveImageToCache, which may replace FImageFile.
        const std::string shown = FImageFile;
        const std::string path = SaveImageToCache();
        const std::string image = "document.getElementById(\"" + JSString(ImageElementId()) + "\")";
        // The file the page shows is the picture it shows: pointing the
        // image at it again would have some browsers fetch it anew.
        std::string script;
        if (path != shown) script = image + ".src = \"" + JSString(ImageURL(path)) + "\"\r";
        // A caption's "]]>" would end the CDATA section: its ">" is written as an escape.
        std::string alt = JSString(ImageText());
        // "]]>" becomes "]]\x3E", which JavaScript reads as the same text. The search goes on from
        // the same place, where the pattern no longer matches.
        for (std::size_t at = alt.find("]]>"); at != std::string::npos; at = alt.find("]]>", at))
            alt.replace(at + 2, 1, "\\x3E");
        script += image + ".alt = \"" + alt + "\"\r" + AsyncScript();
        // The context's application is preferred; without either one the script is dropped and the
        // tag alone is returned.
        TIWApplication* app = AContext.WebApplication() ? AContext.WebApplication() : WebApplication();
        if (app) app->CallBackResponse().AddJavaScriptToExecute("<![CDATA[" + script + "]]>");
        return tag;
    } catch (const Exception&) {
        // The old image stays in the page; the rest of the reply goes on.
        return nullptr;
    }
}

void TQorSmoothControl::IWPaint() {
    // The raised count lets ApplyAppearance change the drawing object without marking the control
    // as changed once more.
    ++FUpdateCount;
    if (FChanged) ApplyAppearance();
    FChanged = false;
    PaintDrawing();
    --FUpdateCount;
}

}  // namespace qor
