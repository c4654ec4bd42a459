#pragma once
// Rendering helpers the date controls' sources share; not for other units.
#include <memory>
#include <string>
#include <string_view>

#include "platform/web/IWControl.h"
#include "platform/web/IWHTMLTag.h"

namespace qor {

// The path of the date controls' shared script (resource "IW_JS_QVOCAL");
// registered when the program starts.
inline constexpr std::string_view kCalendarScriptPath = "/js/QVOCAL.js";
void RegisterCalendarScripts();

}  // namespace qor

namespace qor::caldetail {

// The font's family for a style rule: characters that could end the rule
// or the style block are dropped; "inherit" for a font without a name.
std::string CssFontFamily(const TIWFont& Font);

// The hidden input that carries the control's state: NAME N, ID N + "_INPUT"
// and the state it starts with.
std::unique_ptr<TIWHTMLTag> HiddenInput(const std::string& N, std::string_view Value);

// Takes a posted value with Apply, then leaves the control marked for the
// reply only when the browser must learn something: a value taken as it
// stands (Shown() gives the text the browser would be sent) is what the
// browser already shows, and an echo of it could arrive after newer input
// and undo it. Changes made later in the request mark the control again.
template <class Apply, class Shown>
void TakePostedValue(TIWControl& Control, std::string_view Posted, Apply&& ApplyValue, Shown&& ShownText) {
    const bool marked = Control.Invalidated();
    ApplyValue();
    if (!marked && ShownText() == Posted) Control.ClearInvalidation();
}

// The "control" element of an asynchronous reply: id, type and the
// framework's common properties (the full set).
std::unique_ptr<TIWXMLTag> AsyncControlTag(const TIWControl& Control, TIWBaseHTMLComponentContext& AContext,
                                           std::string_view Type);

// Adds script to the current asynchronous reply; raises when no session is
// current, so that a reply never goes out without it.
void ReplyScript(std::string_view Script);

}  // namespace qor::caldetail
