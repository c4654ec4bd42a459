/*
 * Builds the replies a session sends to the browser: the full page of a form, the redirects and a
 * few plain pages. A full page takes two passes. The controls are rendered to tags first, which
 * fills the page context with scripts and registers callbacks; then the text is written from top
 * to bottom, as the head needs what rendering collected. The list of rendered controls links the
 * passes: it drives the event functions in the head and the IWInitPage call after the form. The
 * other writers need no form and set the reply, or return the text, directly.
 */
#include "platform/web/IWPageWriter.h"

#include <algorithm>
#include <charconv>

#include "platform/rtl/Colors.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWPageSettings.h"
#include "platform/web/IWRequest.h"

namespace qor {
namespace {

// Id of the layer that locks a page with LockUntilLoaded or LockOnSubmit.
constexpr std::string_view kPageLockId = "IW_PAGELOCK";

// Inline script blocks must not end early on a "</script" inside them.
void AppendInlineScript(std::string& out, std::string_view script) {
    // Each round copies up to the next "</", writes that pair plain or escaped, and goes on behind
    // it, so the tag name is copied by the next round. Setting bit 0x20 makes the letter test
    // ignore case: "</SCRIPT>" comes out as "<\/SCRIPT>", which means the same inside a JavaScript
    // string, while "</b>" stays as it is.
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = script.find("</", start);
        if (pos == std::string_view::npos) {
            out += script.substr(start);
            return;
        }
        out += script.substr(start, pos - start);
        const std::string_view rest = script.substr(pos + 2);
        const bool closesScript = rest.size() >= 6 && (rest[0] | 0x20) == 's' && (rest[1] | 0x20) == 'c' &&
                                  (rest[2] | 0x20) == 'r' && (rest[3] | 0x20) == 'i' && (rest[4] | 0x20) == 'p' &&
                                  (rest[5] | 0x20) == 't';
        out += closesScript ? "<\\/" : "</";
        start = pos + 2;
    }
}

void AppendInt(std::string& out, int v) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion fits the
    // buffer. to_chars writes no terminating zero; the length comes from the end pointer.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

constexpr std::string_view kAsyncClickHandler = "DoOnAsyncClick";

// The built-in asynchronous click of a control with OnAsyncClick, unless
// the control registered the name itself while rendering; true when the
// framework registered it.
bool RegisterBuiltInAsyncClick(TIWControl& c, TIWPageContext& ctx) {
    TIWApplication* app = ctx.WebApplication();
    if (!app || !c.OnAsyncClick) return false;
    std::string name = c.HTMLName();
    name += '.';
    name += kAsyncClickHandler;
    // This works only after the control's RenderHTML has run: a callback the control registered
    // under the same name is then found here and kept.
    if (app->HasCallBack(name)) return false;
    app->RegisterCallBack(
        name,
        [&c](TStringList& params) {
            // Checked again at the time of the call, since the control may have been disabled or
            // lost its handler after the page was rendered. The lambda holds a reference to the
            // control, so it must not be called once the control is gone.
            if (c.Enabled() && c.OnAsyncClick) c.OnAsyncClick(c, params);
        },
        &c);
    return true;
}

// Renders a control and, for containers, its children inside it; gives the
// tag its id and absolute position.
std::unique_ptr<TIWHTMLTag> RenderControlTree(TIWControl& c, TIWPageContext& ctx, const TIWAppForm& form,
                                              std::vector<TIWControl*>& rendered,
                                              std::vector<TIWControl*>& asyncClicks) {
    // A null result, here or from RenderHTML, leaves out the whole subtree: the children are
    // reached only through their parent's tag.
    if (!c.Visible() && !form.RenderInvisibleControls()) return nullptr;
    std::unique_ptr<TIWHTMLTag> tag = c.RenderHTML(ctx);
    if (!tag) return nullptr;
    // A parent enters the list before its children, and only if it gave a tag, so later code sees
    // just the controls that are on the page.
    rendered.push_back(&c);
    if (RegisterBuiltInAsyncClick(c, ctx)) asyncClicks.push_back(&c);
    if (!tag->HasParam("id")) tag->AddStringParam("id", c.HTMLName());
    const std::string_view own = tag->ParamView("style");
    // One buffer per thread serves all controls. It must be finished and handed to the tag before
    // the loop over the children below, because each child clears and refills it.
    thread_local std::string style;
    style.clear();
    style += "position:absolute;left:";
    AppendInt(style, c.Left());
    style += "px;top:";
    AppendInt(style, c.Top());
    style += "px;";
    if (c.RenderSize()) {
        style += "width:";
        AppendInt(style, c.Width());
        style += "px;height:";
        AppendInt(style, c.Height());
        style += "px;";
    }
    // Zero means no z-index is written, which leaves the stacking to the browser's document order.
    if (c.ZIndex() != 0) {
        style += "z-index:";
        AppendInt(style, c.ZIndex());
        style += ';';
    }
    if (!c.Visible()) style += "visibility:hidden;";
    // The control's own style comes last, so where it repeats a property, such as "left", its
    // value wins over the one written above. It is a view of the tag's present parameter and has
    // to be read before that is replaced.
    style += own;
    tag->AddStringParam("style", style);
    if (!c.Hint().empty() && !tag->HasParam("title")) tag->AddStringParam("title", c.Hint());
    for (const std::string& extra : c.ExtraTagParams()) {
        // Only the first "=" splits: "data-x=a=b" gives the name "data-x" and the value "a=b". A
        // text without "=" becomes a parameter with no value.
        const auto eq = extra.find('=');
        if (eq == std::string::npos)
            tag->AddBoolParam(extra, true);
        else
            tag->AddStringParam(std::string_view(extra).substr(0, eq), std::string_view(extra).substr(eq + 1));
    }
    // The loop walks a copy of the list, so a control that adds or removes siblings while
    // rendering does not upset the iteration.
    if (c.IsContainer())
        for (TIWControl* child : std::vector<TIWControl*>(c.Controls()))
            if (auto t = RenderControlTree(*child, ctx, form, rendered, asyncClicks))
                tag->Contents().AddTagAsObject(std::move(t));
    return tag;
}

}  // namespace

// Renders first and writes afterwards. Clearing the callbacks, rendering the lock, aligning the
// controls and rendering them must stay in this order, and all of it must precede the first use of
// the context's collected scripts.
void WritePage(TIWApplication& app, TIWAppForm& form, TIWReply& reply, const std::string& alert,
               const std::vector<std::string>& submitScripts) {
    TIWPageContext ctx(&app, app.Browser(), false);
    // The framework's own script comes first.
    ctx.AddScriptFile("/js/IWCore.js");
    // Has to come before any control renders, or it would remove the callbacks that rendering
    // registers for this page.
    app.ClearCallBacks();
    // The lock first: its init code then runs before any control's, so a
    // failing control script cannot leave the page locked.
    std::unique_ptr<TIWHTMLTag> lock;
    if (form.LockUntilLoaded() || form.LockOnSubmit())
        lock = TIWPageLock::RenderLock(ctx, kPageLockId, form.LockUntilLoaded(), form.LockOnSubmit());
    // Rendering reads each control's position and size, so the alignment must be settled by now.
    form.AlignControls();
    // rendered and asyncClicks take in nested controls as well; tags holds only the top-level
    // ones, whose children already sit inside them.
    std::vector<TIWControl*> rendered, asyncClicks;
    std::vector<std::unique_ptr<TIWHTMLTag>> tags;
    // Sized once: growing them a control at a time costs an allocation per
    // doubling.
    rendered.reserve(form.Controls().size());
    tags.reserve(form.Controls().size());
    for (TIWControl* c : std::vector<TIWControl*>(form.Controls()))
        if (auto t = RenderControlTree(*c, ctx, form, rendered, asyncClicks)) tags.push_back(std::move(t));

    std::string& out = reply.body;
    out.clear();
    // Room for the form's previous page plus an eighth, at least 16384 bytes: a last page of 80000
    // bytes reserves 90000, one of 8000 still reserves 16384.
    out.reserve(std::max<std::size_t>(16384, form.LastPageBytes() + form.LastPageBytes() / 8));
    out +=
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<meta name=\"referrer\" "
        "content=\"no-referrer\">\n<link rel=\"icon\" href=\"data:,\">\n<title>";
    AppendHTMLText(out, form.Title());
    out += "</title>\n";
    if (!form.StyleSheet().empty()) {
        out += "<link rel=\"stylesheet\" type=\"text/css\" href=\"/files/";
        AppendHTMLAttr(out, form.StyleSheet());
        out += "\">\n";
    }
    for (const std::string& file : ctx.ScriptFiles()) {
        out += "<script src=\"";
        AppendHTMLAttr(out, file);
        out += "\"></script>\n";
    }
    out += ctx.ExtraHeader();
    out += "<script>\n";
    for (const std::string& once : ctx.JavaScriptOnce()) {
        AppendInlineScript(out, once);
        out += '\n';
    }
    // Hooked script events become page functions named N_event; the
    // built-in asynchronous click joins the "onclick" script.
    std::string hooks;
    // Writes one page function and queues the line that hooks it. For a control named BTN and the
    // event "onclick" the function is BTN_onclick. The fall-through return is added only when the
    // text "return" occurs nowhere in the script. The queued lines are written after the
    // IWInitPage call, further down the page.
    const auto hook = [&](const TIWControl& c, std::string_view event, std::string_view script,
                          std::string_view fallThrough) {
        const std::string fn = c.HTMLName() + "_" + std::string(event);
        out += "function " + fn + "(event) {\n";
        AppendInlineScript(out, script);
        if (script.find("return") == std::string_view::npos) out += fallThrough;
        out += "\n}\n";
        hooks += "IWHookEvent(\"" + JSString(c.HTMLName()) + "\",\"" + JSString(event) + "\"," + fn + ");\n";
    };
    std::string merged;
    for (TIWControl* c : rendered) {
        // Stays empty for a control without the built-in click; otherwise it holds the call until
        // one onclick function has taken it in.
        std::string asyncClick;
        if (std::find(asyncClicks.begin(), asyncClicks.end(), c) != asyncClicks.end())
            asyncClick = c->AsyncCall("onClick", kAsyncClickHandler);
        for (const auto& [event, script] : c->ScriptEvents().Scripts()) {
            if (event == "onclick" && !asyncClick.empty()) {
                merged = script;
                // A script that already makes the same call is left as it is, so that one click
                // does not send it twice.
                if (merged.find(asyncClick) == std::string::npos) {
                    if (!merged.empty()) merged += '\n';
                    merged += asyncClick;
                }
                // Marks the call as placed; otherwise the check after the loop would hook a second
                // onclick function for this control.
                asyncClick.clear();
                // A click link must not follow its "#".
                hook(*c, event, merged, "\nreturn false;");
                continue;
            }
            // Comes after the onclick case on purpose: an empty onclick script still has to carry
            // the asynchronous call.
            if (script.empty()) continue;
            hook(*c, event, script, "\nreturn true;");
        }
        // Reached with a call left over only when the control has no "onclick" entry among its
        // script events.
        if (!asyncClick.empty()) hook(*c, "onclick", asyncClick, "\nreturn false;");
    }
    // The checks run in the order they were added, and the first condition that is true shows its
    // message and ends the function with false. Without validations it just returns true.
    out += "function IW_Validate() {\n";
    for (const auto& v : ctx.Validations()) {
        out += "if (";
        AppendInlineScript(out, v.condition);
        out += ") { alert(\"";
        AppendJSString(out, v.message);
        out += "\"); return false; }\n";
    }
    out += "return true;\n}\n</script>\n</head>\n<body style=\"margin:0;";
    const std::string bg = ColorToHTML(form.BackgroundColor());
    if (!bg.empty()) out += "background-color:" + bg + ";";
    out += "\">\n";
    // The layer is written before the form and outside it, so it is in place before the controls
    // appear.
    if (lock) {
        lock->Render(out);
        out += '\n';
    }
    // The onsubmit handler cancels submits the browser starts by itself, such as Enter in a text
    // field. A script calling the form's submit() does not fire that handler and goes through.
    out += "<form id=\"SubmitForm\" name=\"SubmitForm\" method=\"post\" action=\"";
    AppendHTMLAttr(out, app.SessionURL());
    // autocomplete off: Back and Forward must not fill the fields with what
    // was typed before, behind the page state's back.
    out +=
        "\" enctype=\"application/x-www-form-urlencoded\" autocomplete=\"off\" onsubmit=\"return false;\" "
        "style=\"margin:0;\">\n"
        "<input type=\"hidden\" name=\"IW_Action\" id=\"IW_Action\" value=\"\">\n"
        "<input type=\"hidden\" name=\"IW_ActionParam\" id=\"IW_ActionParam\" value=\"\">\n"
        "<input type=\"hidden\" name=\"";
    out += kPageIDField;
    out += "\" id=\"";
    out += kPageIDField;
    // A restored form must not bring back another page's id.
    out += "\" autocomplete=\"off\" value=\"";
    out += std::to_string(form.PageID());
    out += "\">\n<input type=\"hidden\" name=\"";
    out += kPageStateField;
    out += "\" id=\"";
    out += kPageStateField;
    const TIWApplication::PageState state = app.NewPageState();
    out += "\" autocomplete=\"off\" value=\"";
    // An instance of 3 with 7 seen is sent as "3.7".
    out += std::to_string(state.instance) + "." + std::to_string(state.seen);
    out +=
        "\">\n"
        "<div id=\"IW_PAGE\" style=\"position:relative;width:";
    AppendInt(out, form.Width());
    out += "px;height:";
    AppendInt(out, form.Height());
    out += "px;\">\n";
    for (const auto& t : tags) {
        t->Render(out);
        out += '\n';
    }
    out += "</div>\n</form>\n<script>\nIWInitPage(\"";
    AppendJSString(out, app.SessionURL());
    out += "\", [";
    bool first = true;
    // Lists the names of all rendered controls, nested ones too, parents before their children.
    for (TIWControl* c : rendered) {
        if (!first) out += ',';
        first = false;
        out += '"';
        AppendJSString(out, c->HTMLName());
        out += '"';
    }
    out += "]);\n";
    out += hooks;
    // The controls' start-up code and the queued submit scripts share one function, in this order,
    // so a submit script finds the page already initialised.
    out += "IWOnLoad(function() {\n";
    AppendInlineScript(out, ctx.InitProc());
    // What the events of the submit before this page queued.
    for (const std::string& script : submitScripts) {
        out += '\n';
        AppendInlineScript(out, script);
    }
    out += "});\n";
    if (!alert.empty()) {
        out += "IWShowError(\"";
        AppendJSString(out, alert);
        out += "\");\n";
    }
    out += "</script>\n</body></html>\n";
    // Kept on the form to size the buffer the next time this page is written.
    form.SetLastPageBytes(out.size());
    reply.status = 200;
    reply.contentType = "text/html; charset=utf-8";
    // Added to the headers the reply already has; WritePageRedirect and the writers after it that
    // fill a reply drop the earlier ones.
    reply.headers.emplace_back("Cache-Control", "no-store");
}

// With key 42 the address ends in "?IW_Notes=42"; with 0 it is the session URL alone. The
// parameter is joined with "?", so the session URL must not carry a query of its own.
void WritePageRedirect(TIWReply& reply, const std::string& sessionURL, std::uint64_t notesKey) {
    reply.status = 303;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body.clear();
    reply.headers.clear();
    reply.headers.emplace_back(
        "Location",
        notesKey == 0 ? sessionURL : sessionURL + "?" + std::string(kPageNotesParam) + "=" + std::to_string(notesKey));
    reply.headers.emplace_back("Cache-Control", "no-store");
}

void WriteGoToURL(TIWReply& reply, const std::string& url) {
    // A body of its own gives the reply its length, so the connection carries on.
    reply.status = 303;
    reply.body = "<!DOCTYPE html>\n<html><body><a href=\"";
    AppendHTMLAttr(reply.body, url);
    reply.body += "\">Continue</a></body></html>\n";
    reply.contentType = "text/html; charset=utf-8";
    // assign replaces whatever headers were set before, so only these two remain.
    reply.headers.assign({{"Location", url}, {"Cache-Control", "no-store"}});
}

// Replaces status, headers and body, so nothing of a page that was partly written stays in the
// reply. The error appears twice, escaped as HTML text for the paragraph and as a JavaScript
// string for the alert.
void WriteErrorPage(TIWReply& reply, std::string_view error, const std::string& sessionURL) {
    reply.status = 500;
    reply.contentType = "text/html; charset=utf-8";
    reply.headers.assign({{"Cache-Control", "no-store"}});
    reply.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Error</title></head><body><p>";
    AppendHTMLText(reply.body, error);
    reply.body += "</p><p><a href=\"";
    AppendHTMLAttr(reply.body, sessionURL);
    reply.body += "\">Back</a></p><script>alert(\"";
    AppendJSString(reply.body, error);
    reply.body += "\");</script></body></html>\n";
}

// Returns only the page text; status and headers are up to the caller. The message stands in the
// body too, so it can be read without scripts.
std::string BrowserChangedPage() {
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\"><title>Browser "
        "changed</title></head><body>\n<p id=\"IW_BROWSERCHANGED\">";
    AppendHTMLText(out, kBrowserChangedMessage);
    out += "</p>\n<p><a href=\"/\">Start a new session</a></p>\n<script>alert(\"";
    AppendJSString(out, kBrowserChangedMessage);
    out += "\");</script>\n</body></html>\n";
    return out;
}

// Needs no session or form, only the title, which is escaped as text. The link leads to the site
// root rather than to a session address.
std::string SessionExpiredPage(const std::string& title) {
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\"><title>Session "
        "expired</title></head><body>\n"
        "<h1>";
    AppendHTMLText(out, title);
    out +=
        "</h1>\n<p>This session has expired or does not exist.</p>\n"
        "<p><a id=\"IW_NEWSESSION\" href=\"/\">Start a new session</a></p>\n</body></html>\n";
    return out;
}

}  // namespace qor
