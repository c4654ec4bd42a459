// The hidden input's text: value encoding, the head the render writes, and
// the split of a posted text into fields, entries and markers.

#include "grid/StateCodec.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Exception.h"

namespace qor::gridstate {

namespace {

// The posted text is echoed in messages; a forged one may be long.
std::string Shown(std::string_view s) {
    constexpr size_t kMax = 40;
    // The cut text is at most 43 characters, the 40 kept and the three dots.
    return s.size() <= kMax ? std::string(s) : std::string(s.substr(0, kMax)) + "...";
}

// Takes lower-case digits too, although AppendEncodedValue writes upper-case ones. -1 lies outside
// 0..15, so the digit 0 is not mistaken for a failure.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Cuts the text up to the next "|" off the front of rest.
std::string_view NextField(std::string_view& rest) {
    // Without a bar the whole rest is the field and rest becomes empty, so further calls give
    // empty fields. That is how a short text still fills its positional fields.
    const size_t bar = rest.find('|');
    std::string_view field = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return field;
}

// Index into kMarkers of the marker a field begins with, or -1.
int MarkerOf(std::string_view field) {
    // The first match in table order wins. "cellr12" gives 4, the index of "cellr"; a field
    // shorter than a word cannot match it.
    for (size_t i = 0; i < kMarkers.size(); ++i)
        if (field.substr(0, kMarkers[i].size()) == kMarkers[i]) return static_cast<int>(i);
    return -1;
}

// Selection, radio, scroll and details: the value of column 0 is positional field 4.
constexpr size_t kHeadFields = 4;

}  // namespace

std::string EncodeValue(std::string_view value) {
    std::string out;
    AppendEncodedValue(out, value);
    return out;
}

void AppendEncodedValue(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The separators of the state text and what would break its lines.
    static constexpr auto kEncoded = [] {
        std::array<bool, 256> t{};
        for (const unsigned char c : std::string_view("%|^~,;\r\n")) t[c] = true;
        return t;
    }();
    out.reserve(out.size() + value.size());
    // Plain runs go in whole.
    std::size_t run = 0;
    // Example: "a|b" appends the run "a", then "%7C", and leaves "b" for the append after the
    // loop. As '%' is encoded as well, a typed "%7C" becomes "%257C" and is not read back as a
    // bar.
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Unsigned, since a byte above 127 could otherwise be a negative index into the tables.
        const auto ch = static_cast<unsigned char>(value[i]);
        if (!kEncoded[ch]) continue;
        out.append(value.data() + run, i - run);
        out += '%';
        out += kHex[ch >> 4];
        out += kHex[ch & 0xF];
        run = i + 1;
    }
    out.append(value.data() + run, value.size() - run);
}

std::string DecodeValue(std::string_view value) {
    if (value.find('%') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Both digits must lie within the text; a "%4" at its end is copied as it stands.
        if (value[i] == '%' && i + 2 < value.size()) {
            const int hi = HexDigit(value[i + 1]), lo = HexDigit(value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // Text never holds U+0000 and the page script never writes
                // it: a forged one is dropped.
                if (hi != 0 || lo != 0) out += static_cast<char>(hi * 16 + lo);
                // The decoded character is not looked at again, so "%257C" gives "%7C", not "|".
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

int StrictInt(std::string_view s) {
    auto bad = [&] { throw EConvertError("'" + Shown(s) + "' is not a valid integer value"); };
    size_t i = 0;
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        i = 1;
    }
    // Refuses an empty text, a lone minus sign and more than ten digits; ten digits cannot
    // overflow the 64-bit sum.
    if (i >= s.size() || s.size() - i > 10) bad();
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') bad();
        v = v * 10 + (s[i] - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) bad();
    return static_cast<int>(v);
}

int64_t LeadingDigits(std::string_view s) {
    int64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') break;
        // Further digits are skipped once v is this large. It is then far above INT32_MAX, so the
        // clamp below gives the same result without an overflow.
        if (v < INT64_MAX / 100) v = v * 10 + (ch - '0');
    }
    return std::min<int64_t>(v, INT32_MAX);
}

std::string EncodeHead(const THead& head) {
    // No radio row, -1, is written as "R0" and row 2 as "R3". The sum is 64-bit so that the
    // largest int does not overflow. Selection and details go in unencoded and must hold no '|'.
    return head.Selection + "|R" + std::to_string(int64_t{head.Radio} + 1) + "|" + std::to_string(head.ScrollTop) +
           "^" + std::to_string(head.ScrollLeft) + "|" + head.Details;
}

void AppendValue(std::string& state, std::string_view value) {
    state += '|';
    AppendEncodedValue(state, value);
}

// ---- Posted text ---------------------------------------------------------------

TPostedState::TPostedState(std::string_view text, int columns) {
    const size_t positional = kHeadFields + static_cast<size_t>(std::max(columns, 0));
    std::string_view rest = text;
    FPositional.reserve(positional);
    // Pushes every positional field even when the text ends early, so Head can index 0 to 3
    // unchecked.
    for (size_t i = 0; i < positional; ++i) FPositional.push_back(NextField(rest));

    // What follows the positional fields: edit entries, then the marker
    // group. A field that begins with a marker word starts the group.
    bool inMarkers = false;
    while (!rest.empty()) {
        const std::string_view field = NextField(rest);
        const int m = MarkerOf(field);
        if (m >= 0) inMarkers = true;
        if (inMarkers) {
            // Meaningless when m is -1, so m is tested before k is used.
            const auto k = static_cast<size_t>(m);
            if (m >= 0 && !FSeen[k]) {
                FSeen[k] = true;
                FMarkers[k] = field.substr(kMarkers[k].size());
            }
            // Once the group has begun, a field with a '^' is no longer an entry, and one without
            // a marker word is ignored.
            continue;
        }
        if (field.find('^') != std::string_view::npos) FEntries.push_back(field);
    }
}

THead TPostedState::Head() const {
    THead head;
    head.Selection = std::string(FPositional[0]);
    const std::string_view radio = FPositional[1];
    // The first character is skipped unread. An empty field is kept from substr(1), which would
    // throw, and gives -1 just as "R0" does.
    head.Radio = static_cast<int>(LeadingDigits(radio.empty() ? radio : radio.substr(1)) - 1);
    const std::string_view scroll = FPositional[2];
    const size_t caret = scroll.find('^');
    head.ScrollTop = static_cast<int>(LeadingDigits(scroll.substr(0, caret)));
    head.ScrollLeft =
        static_cast<int>(LeadingDigits(caret == std::string_view::npos ? scroll : scroll.substr(caret + 1)));
    head.Details = std::string(FPositional[3]);
    return head;
}

std::string TPostedState::Value(int column) const {
    const std::string_view f = FPositional.at(kHeadFields + static_cast<size_t>(column));
    // Compared before decoding: a typed "&nbsp;" arrives as "&nbsp%3B" and so keeps its text.
    return f == "&nbsp;" ? std::string() : DecodeValue(f);
}

// Matches the whole word, where MarkerOf matches a field's beginning.
int TPostedState::MarkerIndex(std::string_view marker) const {
    for (size_t i = 0; i < kMarkers.size(); ++i)
        if (kMarkers[i] == marker) return static_cast<int>(i);
    return -1;
}

bool TPostedState::Has(std::string_view marker) const {
    const int i = MarkerIndex(marker);
    return i >= 0 && FSeen[static_cast<size_t>(i)];
}

// Empty for an absent marker as well as for one posted without text; Has tells them apart.
std::string_view TPostedState::Arg(std::string_view marker) const {
    const int i = MarkerIndex(marker);
    return i >= 0 ? FMarkers[static_cast<size_t>(i)] : std::string_view();
}

// Example: "E3C2^a%7Cb" gives a direct edit of page row 3, column 2, with the value "a|b".
TRawEntry DecodeEntry(std::string_view field) {
    TRawEntry entry;
    entry.Direct = !field.empty() && field[0] == 'E';
    const std::string_view body = field.empty() ? field : field.substr(1);
    const size_t caret = body.find('^');
    const std::string_view head = body.substr(0, caret);
    // Searched only before the '^', so a 'C' in the value is not taken for the column's.
    const size_t c = head.find('C');
    entry.PageRow = LeadingDigits(head.substr(0, c));
    entry.Col = c == std::string_view::npos ? -1 : LeadingDigits(head.substr(c + 1));
    if (caret != std::string_view::npos) entry.Value = DecodeValue(body.substr(caret + 1));
    return entry;
}

}  // namespace qor::gridstate
