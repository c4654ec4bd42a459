#pragma once
// What a posted value is measured against: the value drawn into the page
// state for its cell or control. A value posted as drawn is untouched by the
// user: not converted, not checked, not stored.
#include <string_view>

namespace qor {

// Whether Posted is Drawn as its editor gives it back: the same bytes, or
// the same text but for line breaks (a text area gives each, CR LF or lone
// CR, back as LF; a one-line editor cannot hold them and gives none).
bool PostedAsDrawn(std::string_view Drawn, std::string_view Posted, bool OneLine);

}  // namespace qor
