#pragma once
// Shared plumbing of the framework's standard controls: event types, the
// click link and the asynchronous callbacks they register, the "control"
// element of an asynchronous reply, and strict parsing of posted numbers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/web/IWControl.h"

namespace qor {

class TStringList;

// Events of the standard controls (TIWNotifyEvent, TIWAsyncEvent) are the
// framework's own, declared with TIWControl.

// Raised by SetValue for posted text that cannot belong to the control.
QOR_DECLARE_EXCEPTION(EIWInvalidValue, EConvertError);

// Upper bound of posted click coordinates and list sizes, far beyond any
// real page, so forged numbers never reach arithmetic.
inline constexpr std::int64_t kMaxPostedCoordinate = 1'000'000;

// Decimal integer with an optional '-', nothing else (no blanks, no hex, no
// '+'); false when malformed or outside [lo, hi].
bool ParsePostedInt(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& value);
// "x,y" (or "x;y") with both parts parsed by ParsePostedInt within
// [0, kMaxPostedCoordinate].
bool ParseClickPosition(std::string_view s, int& x, int& y);
// Number of code points of UTF-8 text.
std::size_t Utf8Length(std::string_view s);

// Base of the standard controls.
class TIWStdControl : public TIWControl {
public:
    TIWStdControl();

protected:
    // AsyncCall, SubmitCall, SubmitCallConfirm, RegisterAsync and
    // AsyncClickCall come from TIWControl.

    // A "control" element with id, type and the common properties.
    std::unique_ptr<TIWXMLTag> NewAsyncTag(TIWBaseHTMLComponentContext& AContext, std::string_view type,
                                           TIWAsyncCommonProps props = acpAll) const;
    // Adds an "html" child: the element's new inner markup.
    static void AddAsyncHTML(TIWXMLTag& tag, const std::string& innerHTML);
    // Adds a "value" child: the new value of the form field named N.
    static void AddAsyncValue(TIWXMLTag& tag, const std::string& value);

    // The font style of the control ("" when the font is disabled).
    std::string FontStyle(TIWBaseHTMLComponentContext& AContext) const;

    // Events reach the page only from a control the user can use.
    bool CanFire() const { return Enabled(); }
};

}  // namespace qor
