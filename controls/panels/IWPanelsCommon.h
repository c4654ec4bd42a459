#pragma once
// What the controls of the panels family share: the client-side encoding
// of typed text inside their hidden-input state, its strict decoding on the
// server, and inline scripts written per control instance.
#include <string>
#include <string_view>

namespace qor {

class TIWPageContext;

// Name of the page-wide client function that percent-encodes "%", the state
// separators ("^", "|", "~", ",", ";") and CR/LF inside a typed value.
inline constexpr std::string_view kPanelEncodeFunction = "QorPanelEnc";

// Adds the encoding function to the page's script once.
void AddPanelEncodeScript(TIWPageContext& AContext);

// The reverse of the client's encoding: strict percent-decoding ("%" must
// be followed by two hex digits, "+" stays "+"); false when malformed.
bool DecodePanelValue(std::string_view encoded, std::string& out);
// The client's encoding done on the server, for state the page is given.
std::string EncodePanelValue(std::string_view value);

// A JavaScript string literal in double quotes, escaped.
std::string JSQuoted(std::string_view s);

// A script template with every "$N" replaced by the control's HTML name and
// every line end written as a carriage return alone.
std::string InstanceScript(std::string_view tmpl, std::string_view htmlName);

}  // namespace qor
