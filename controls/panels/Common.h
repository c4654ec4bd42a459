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

// Keyboard use of the family's clickable elements that are no buttons of
// their own (table cells, images, labels): the class that gives them a
// visible focus mark, and the page-wide test for the keys that press them.
inline constexpr std::string_view kPanelKeyClass = "qorPanelKey";
// "if (QorPanelKeyPress(event)) " + a call: the call runs on Enter or Space,
// whose own action (scrolling, a submit) is then cancelled.
inline constexpr std::string_view kPanelKeyTest = "if (QorPanelKeyPress(event)) ";
// Adds the focus-mark style and the key test to the page once.
void AddPanelKeyboardSupport(TIWPageContext& AContext);
// The attributes that make an element a focusable button pressed by Enter
// and Space: tabindex, role, class (with the element's own classes) and the
// key handler running `call`.
std::string PanelKeyAttributes(std::string_view call, std::string_view ownClasses = {});

// A font face or family list for a style sheet: only the characters names
// are made of (letters, digits, blank, "-", "_", ","), so it cannot end the
// declaration or the rule.
std::string CssFontNames(std::string_view names);

// A script template with every "$N" replaced by the control's HTML name and
// every line end written as a carriage return alone.
std::string InstanceScript(std::string_view tmpl, std::string_view htmlName);

}  // namespace qor
