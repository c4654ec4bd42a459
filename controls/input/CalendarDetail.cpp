/*
 * Builds the markup and script pieces that the date controls' pages and asynchronous replies have
 * in common. The tag builders hand a new tag to the caller, who owns it and may add to it.
 * ReplyScript returns nothing and adds to the current session's callback response instead, so it
 * must run on a thread that has a session.
 */
#include "controls/input/CalendarDetail.h"

#include "platform/rtl/Exception.h"
#include "platform/web/IWApplication.h"

namespace qor::caldetail {

std::string CssFontFamily(const TIWFont& Font) {
    const std::string& family = Font.FontFamily().empty() ? Font.FontName() : Font.FontFamily();
    std::string out;
    // The cast matters for bytes from 0x80 up, as in UTF-8 names: as a signed char they would be
    // negative and dropped along with the control characters.
    for (const char c : family)
        if (c != ';' && c != '{' && c != '}' && c != '<' && c != '>' && c != '\\' && c != '"' &&
            static_cast<unsigned char>(c) >= 0x20)
            out += c;
    return out.empty() ? "inherit" : out;
}

std::unique_ptr<TIWHTMLTag> HiddenInput(const std::string& N, std::string_view Value) {
    auto input = TIWHTMLTag::CreateTag("INPUT");
    input->AddStringParam("TYPE", "hidden");
    input->AddStringParam("NAME", N);
    input->AddStringParam("ID", N + "_INPUT");
    input->AddStringParam("VALUE", Value);
    // A restored form must not bring back an older state.
    input->AddStringParam("autocomplete", "off");
    return input;
}

std::unique_ptr<TIWXMLTag> AsyncControlTag(const TIWControl& Control, TIWBaseHTMLComponentContext& AContext,
                                           std::string_view Type) {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", Control.HTMLName());
    tag->AddStringParam("type", Type);
    Control.RenderAsyncCommonProperties(AContext, *tag, acpAll);
    return tag;
}

void ReplyScript(std::string_view Script) {
    TIWApplication* app = WebApplication();
    if (!app) throw EInvalidOperation("No session is current on this thread.");
    std::string wrapped = "<![CDATA[";
    wrapped += Script;
    wrapped += "]]>";
    app->CallBackResponse().AddJavaScriptToExecute(wrapped);
}

}  // namespace qor::caldetail
