// The date controls' posted values and submit parameters: whatever a browser
// (or anyone else) posts is taken as a date that exists or refused with an
// error that leaves the date as it was; nothing crashes or overflows.
//
// Input: one byte choosing the picker's order and separator, then the
// posted text, then optionally a NUL byte and a submit parameter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/input/Calendar.h"
#include "platform/rtl/Exception.h"

namespace {

// A date the controls can hold: no time, years 1 to 9999, or the picker's
// zero date.
bool Sound(qor::TDateTime d, bool zeroAllowed) {
    if (zeroAllowed && d == 0) return true;
    int y = 0, m = 0, day = 0;
    qor::DecodeDate(d, y, m, day);
    return y >= 1 && y <= 9999 && qor::EncodeDate(y, m, day) == d;
}

template <class Control>
void Post(Control& c, const std::string& text, const std::string& command, bool zeroAllowed) {
    const qor::TDateTime before = c.Date();
    try {
        c.SetValue(text);
    } catch (const qor::EConvertError&) {
        if (c.Date() != before) std::abort();
    }
    if (!Sound(c.Date(), zeroAllowed)) std::abort();
    const qor::TDateTime posted = c.Date();
    try {
        c.Submit(command);
    } catch (const qor::EConvertError&) {
        if (c.Date() != posted) std::abort();
    }
    if (!Sound(c.Date(), zeroAllowed)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = input.find('\0');
    const std::string text = input.substr(0, nul);
    const std::string command = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    qor::SetClock([] { return qor::EncodeDate(2008, 2, 6); });

    qor::TQorCalendar calendar;
    Post(calendar, text, command, false);

    qor::TQorDatePicker picker;
    picker.SetDateFormat(data[0] & 1 ? qor::dfUS : qor::dfEU);
    picker.SetDateSep(static_cast<qor::TQorDateSeparator>((data[0] >> 1) % 3));
    picker.SetNullIsToday(data[0] & 8);
    Post(picker, text, command, true);

    qor::TQorDateSelector selector;
    Post(selector, text, command, false);
    return 0;
}
