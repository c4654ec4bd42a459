/*
 * Builds the XML bodies that answer a callback: the full reply, and short ones for nothing to do,
 * an out-of-date page and a failure. Each writer begins with WriteReplyHead, which drops earlier
 * body text, and then appends its sections in a fixed order. In the full reply the controls render
 * first, because rendering can add to the page context whose init code is written further down.
 * Variable text goes in through AppendCData.
 */
#include "platform/web/IWCallbackReply.h"

#include <string>

#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWPageWriter.h"
#include "platform/web/IWRequest.h"

namespace qor {
namespace {

constexpr std::string_view kXmlType = "text/xml; charset=utf-8";

// Leaves "<response>" open, so each caller has to close it.
void WriteReplyHead(std::string& out) {
    out.clear();
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>";
}

}  // namespace

void WriteCallbackReply(TIWApplication& app, const TIWAppForm& form, TIWReply& reply, std::string_view message) {
    reply.contentType = kXmlType;
    reply.headers.emplace_back("Cache-Control", "no-store");
    std::string& out = reply.body;
    WriteReplyHead(out);
    out += "<update>";
    TIWPageContext ctx(&app, app.Browser(), true);
    // When the handler has shown another form, the controls of this one are no longer on the page
    // to update, so rendering is skipped and a reload is queued below.
    const bool pageChanged = app.ActiveForm() != &form;
    if (!pageChanged) {
        for (TIWControl* c : form.AllControls()) {
            if (!c->Invalidated()) continue;
            // A control may return no tag; it then adds nothing to the reply.
            if (auto tag = c->RenderAsync(ctx)) tag->Render(out);
        }
    }
    out += "</update><execute>";
    const TIWCallBackResponse& scripts = app.CallBackResponse();
    for (std::size_t i = 0; i < scripts.ScriptCount(); ++i) {
        // The section ends in the three characters "]]>", so size() - 3 is the place just before
        // them: a script "f();" ends as "f();", line end, "]]>".
        AppendCData(out, scripts.Script(i));
        // The line end goes inside the section: "\n" never completes a "]]>".
        out.insert(out.size() - 3, 1, '\n');
    }
    // A pending URL wins over the reload, since the browser is leaving the page anyway. It is
    // cleared once written, so the next reply does not send the browser there again.
    if (!app.PendingURL().empty()) {
        AppendCData(out, "window.location.assign(\"" + JSString(app.PendingURL()) + "\");\n");
        app.ClearPendingURL();
    } else if (pageChanged) {
        AppendCData(out, "IWReload();\n");
    }
    out += "</execute>";
    if (!ctx.UpdateInitProc().empty()) {
        out += "<updateinit>";
        AppendCData(out, ctx.UpdateInitProc());
        out += "</updateinit>";
    }
    if (!message.empty()) {
        out += "<message>";
        AppendCData(out, message);
        out += "</message>";
    }
    out += "</response>\n";
    // Whatever a control wrote, the reply stays well-formed XML.
    RepairXML(out);
}

void WriteEmptyCallbackReply(TIWReply& reply) {
    reply.contentType = kXmlType;
    reply.headers.emplace_back("Cache-Control", "no-store");
    WriteReplyHead(reply.body);
    reply.body += "<update></update><execute></execute></response>\n";
}

void WriteStalePageCallbackReply(TIWReply& reply) {
    reply.contentType = kXmlType;
    reply.headers.emplace_back("Cache-Control", "no-store");
    WriteReplyHead(reply.body);
    reply.body += "<update></update><execute>";
    // The alert blocks until it is read; then the current page comes.
    AppendCData(reply.body, "alert(\"" + JSString(kStalePageMessage) + "\");\nIWReload();\n");
    reply.body += "</execute></response>\n";
}

void WriteCallbackError(TIWReply& reply, std::string_view message) {
    // The failure is told by the "<error>" element, not by the HTTP status.
    reply.status = 200;
    reply.contentType = kXmlType;
    // Replaces the whole header list where the other writers append, so headers gathered before
    // the failure do not go out with it.
    reply.headers.assign({{"Cache-Control", "no-store"}});
    WriteReplyHead(reply.body);
    reply.body += "<update></update><execute></execute><error>";
    AppendCData(reply.body, message);
    reply.body += "</error></response>\n";
}

}  // namespace qor
