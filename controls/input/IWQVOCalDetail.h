#pragma once
// Rendering helpers the date controls' sources share; not for other units.
#include <memory>
#include <string>
#include <string_view>

#include "platform/web/IWControl.h"
#include "platform/web/IWHTMLTag.h"

namespace qor::caldetail {

// The font's family for a style rule: characters that could end the rule
// or the style block are dropped; "inherit" for a font without a name.
std::string CssFontFamily(const TIWFont& Font);

// The hidden input that carries the control's state: NAME N, ID N + "_INPUT"
// and the state it starts with.
std::unique_ptr<TIWHTMLTag> HiddenInput(const std::string& N, std::string_view Value);

// Adds script to the current asynchronous reply; raises when no session is
// current, so that a reply never goes out without it.
void ReplyScript(std::string_view Script);

}  // namespace qor::caldetail
