#include "platform/web/IWRequest.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWPageSettings.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"

namespace qor {
namespace {

constexpr std::size_t kMaxReplyFileBytes = 256u << 20;
constexpr std::size_t kMaxCacheNameLength = 128;
// Id of the layer that locks a page with LockUntilLoaded or LockOnSubmit.
constexpr std::string_view kPageLockId = "IW_PAGELOCK";

std::string_view FieldValue(const std::vector<TIWField>& fields, std::string_view name) {
    for (const auto& f : fields)
        if (f.first == name) return f.second;
    return {};
}

// Inline script blocks must not end early on a "</script" inside them.
void AppendInlineScript(std::string& out, std::string_view script) {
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
    if (app->HasCallBack(name)) return false;
    app->RegisterCallBack(
        name,
        [&c](TStringList& params) {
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
    if (!c.Visible() && !form.RenderInvisibleControls()) return nullptr;
    std::unique_ptr<TIWHTMLTag> tag = c.RenderHTML(ctx);
    if (!tag) return nullptr;
    rendered.push_back(&c);
    if (RegisterBuiltInAsyncClick(c, ctx)) asyncClicks.push_back(&c);
    if (!tag->HasParam("id")) tag->AddStringParam("id", c.HTMLName());
    const std::string_view own = tag->ParamView("style");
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
    if (c.ZIndex() != 0) {
        style += "z-index:";
        AppendInt(style, c.ZIndex());
        style += ';';
    }
    if (!c.Visible()) style += "visibility:hidden;";
    style += own;
    tag->AddStringParam("style", style);
    if (!c.Hint().empty() && !tag->HasParam("title")) tag->AddStringParam("title", c.Hint());
    for (const std::string& extra : c.ExtraTagParams()) {
        const auto eq = extra.find('=');
        if (eq == std::string::npos) tag->AddBoolParam(extra, true);
        else tag->AddStringParam(std::string_view(extra).substr(0, eq), std::string_view(extra).substr(eq + 1));
    }
    if (c.IsContainer())
        for (TIWControl* child : std::vector<TIWControl*>(c.Controls()))
            if (auto t = RenderControlTree(*child, ctx, form, rendered, asyncClicks))
                tag->Contents().AddTagAsObject(std::move(t));
    return tag;
}

void RenderPage(TIWApplication& app, TIWAppForm& form, TIWReply& reply, const std::string& alert,
                const std::vector<std::string>& submitScripts = {}) {
    TIWPageContext ctx(&app, app.Browser(), false);
    // The framework's own script comes first.
    ctx.AddScriptFile("/js/IWCore.js");
    app.ClearCallBacks();
    // The lock first: its init code then runs before any control's, so a
    // failing control script cannot leave the page locked.
    std::unique_ptr<TIWHTMLTag> lock;
    if (form.LockUntilLoaded() || form.LockOnSubmit())
        lock = TIWPageLock::RenderLock(ctx, kPageLockId, form.LockUntilLoaded(), form.LockOnSubmit());
    form.AlignControls();
    std::vector<TIWControl*> rendered, asyncClicks;
    std::vector<std::unique_ptr<TIWHTMLTag>> tags;
    for (TIWControl* c : std::vector<TIWControl*>(form.Controls()))
        if (auto t = RenderControlTree(*c, ctx, form, rendered, asyncClicks)) tags.push_back(std::move(t));

    std::string& out = reply.body;
    out.clear();
    out.reserve(16384);
    out += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<meta name=\"referrer\" content=\"no-referrer\">\n<link rel=\"icon\" href=\"data:,\">\n<title>";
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
        std::string asyncClick;
        if (std::find(asyncClicks.begin(), asyncClicks.end(), c) != asyncClicks.end())
            asyncClick = c->AsyncCall("onClick", kAsyncClickHandler);
        for (const auto& [event, script] : c->ScriptEvents().Scripts()) {
            if (event == "onclick" && !asyncClick.empty()) {
                merged = script;
                if (merged.find(asyncClick) == std::string::npos) {
                    if (!merged.empty()) merged += '\n';
                    merged += asyncClick;
                }
                asyncClick.clear();
                // A click link must not follow its "#".
                hook(*c, event, merged, "\nreturn false;");
                continue;
            }
            if (script.empty()) continue;
            hook(*c, event, script, "\nreturn true;");
        }
        if (!asyncClick.empty()) hook(*c, "onclick", asyncClick, "\nreturn false;");
    }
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
    if (lock) {
        lock->Render(out);
        out += '\n';
    }
    out += "<form id=\"SubmitForm\" name=\"SubmitForm\" method=\"post\" action=\"";
    AppendHTMLAttr(out, app.SessionURL());
    out += "\" enctype=\"application/x-www-form-urlencoded\" onsubmit=\"return false;\" style=\"margin:0;\">\n"
           "<input type=\"hidden\" name=\"IW_Action\" id=\"IW_Action\" value=\"\">\n"
           "<input type=\"hidden\" name=\"IW_ActionParam\" id=\"IW_ActionParam\" value=\"\">\n"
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
    for (TIWControl* c : rendered) {
        if (!first) out += ',';
        first = false;
        out += '"';
        AppendJSString(out, c->HTMLName());
        out += '"';
    }
    out += "]);\n";
    out += hooks;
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
    reply.status = 200;
    reply.contentType = "text/html; charset=utf-8";
    reply.headers.emplace_back("Cache-Control", "no-store");
}

// Hands every posted field named like a control to that control; all of
// them first, then one error listing every rejection.
void ApplyValues(TIWAppForm& form, const std::vector<TIWField>& fields) {
    const std::vector<TIWControl*> controls = form.AllControls();
    std::unordered_map<std::string_view, TIWControl*> byName;
    byName.reserve(controls.size() * 2);
    for (TIWControl* c : controls) byName.emplace(c->HTMLName(), c);
    std::string errors;
    for (const auto& [name, value] : fields) {
        const auto it = byName.find(name);
        if (it == byName.end()) continue;
        try {
            it->second->SetValue(value);
        } catch (const Exception& e) {
            errors += it->first;
            errors += ": ";
            errors += e.Message();
            errors += '\n';
        }
    }
    if (!errors.empty()) {
        errors.pop_back();
        throw EConvertError(errors);
    }
}

void ClearInvalidations(TIWAppForm& form) {
    for (TIWControl* c : form.AllControls()) c->ClearInvalidation();
}

TIWAppForm& ActiveFormOf(TIWApplication& app) {
    TIWAppForm* form = app.ActiveForm();
    if (!form) throw EInvalidOperation("The session has no page to show.");
    return *form;
}

void StartSession(TIWApplication& app, TIWServerControllerBase& controller) {
    TIWAppFormClass cls = TIWAppForm::MainFormClass();
    if (controller.OnNewSession) controller.OnNewSession(app, cls);
    if (!cls) throw EInvalidOperation("No start page is registered.");
    std::unique_ptr<TIWAppForm> form = cls.Create();
    TIWAppForm* raw = app.AdoptForm(std::move(form));
    if (!app.ActiveForm()) raw->Show();
}

void FullSubmit(TIWApplication& app, const TIWRequest& request) {
    TIWAppForm& form = ActiveFormOf(app);
    ClearInvalidations(form);
    ApplyValues(form, request.fields);
    const std::string_view action = FieldValue(request.fields, "IW_Action");
    if (!action.empty()) {
        for (TIWControl* c : form.AllControls()) {
            if (c->HTMLName() == action) {
                c->Submit(std::string(FieldValue(request.fields, "IW_ActionParam")));
                break;
            }
        }
    }
}

void WriteReplyHead(std::string& out) {
    out.clear();
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>";
}

void CallBack(TIWApplication& app, const TIWRequest& request, TIWReply& reply) {
    reply.contentType = "text/xml; charset=utf-8";
    reply.headers.emplace_back("Cache-Control", "no-store");
    std::string_view name = FieldValue(request.query, "callback");
    if (name.empty()) name = FieldValue(request.fields, "callback");
    const TIWCallbackProc* registered = app.FindCallBack(name);
    std::string& out = reply.body;
    if (!registered) {
        // Not offered by the last render: ignored.
        WriteReplyHead(out);
        out += "<update></update><execute></execute></response>\n";
        return;
    }
    // The handler may register callbacks again; keep our own copy.
    const TIWCallbackProc handler = *registered;
    TIWAppForm& form = ActiveFormOf(app);
    ClearInvalidations(form);
    ApplyValues(form, request.fields);
    TStringList params;
    for (const auto& f : request.query) params.Add(f.first + "=" + f.second);
    for (const auto& f : request.fields) params.Add(f.first + "=" + f.second);
    handler(params);

    WriteReplyHead(out);
    out += "<update>";
    TIWPageContext ctx(&app, app.Browser(), true);
    const bool pageChanged = app.ActiveForm() != &form;
    if (!pageChanged) {
        for (TIWControl* c : form.AllControls()) {
            if (!c->Invalidated()) continue;
            if (auto tag = c->RenderAsync(ctx)) tag->Render(out);
        }
    }
    out += "</update><execute>";
    for (const std::string& s : app.CallBackResponse().Scripts()) AppendCData(out, s + "\n");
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
    out += "</response>\n";
    // Whatever a control wrote, the reply stays well-formed XML.
    RepairXML(out);
}

bool ValidCacheName(std::string_view name) {
    if (name.empty() || name.size() > kMaxCacheNameLength || name[0] == '.') return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

bool LoadFile(const std::string& path, std::string& body) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxReplyFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    body.resize(static_cast<std::size_t>(size));
    in.read(body.data(), static_cast<std::streamsize>(size));
    body.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

void NotFound(TIWReply& reply) {
    reply.status = 404;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = "Not found";
}

void CacheFile(TIWApplication& app, std::string_view name, TIWReply& reply) {
    // The folder of this session only; nothing else is reachable from here.
    ServeCacheFile(app.UserCacheDir(), name, reply);
}

std::string SafeFileName(std::string_view name) {
    std::string r;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '"' && c != '\\' &&
            c != '/' && c != ';')
            r += c;
    return r.empty() ? "download" : r;
}

void PendingFileReply(TIWApplication& app, TIWReply& reply) {
    const TIWApplication::PendingFile* f = app.PendingSendFile();
    if (!LoadFile(f->path, reply.body)) throw EFOpenError("Cannot open file \"" + f->fileName + "\".");
    reply.status = 200;
    reply.contentType = f->contentType.empty() ? ContentTypeOfFile(f->fileName, reply.body) : f->contentType;
    reply.headers.clear();
    reply.headers.emplace_back("Content-Disposition", std::string(f->attachment ? "attachment" : "inline") +
                                                          "; filename=\"" + SafeFileName(f->fileName) + "\"");
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Cache-Control", "no-store");
    // A submit answered by a file leaves its page in place; this marker (no
    // identity in it) tells a page locked on submit to unlock.
    reply.headers.emplace_back("Set-Cookie", std::string(kDownloadCookie) + "=1; Path=" + app.SessionURL() +
                                                 "; SameSite=Strict");
}

// Sends the browser to the session URL after a full submit.
void SeeOther(TIWApplication& app, TIWReply& reply) {
    reply.status = 303;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body.clear();
    reply.headers.clear();
    reply.headers.emplace_back("Location", app.SessionURL());
    reply.headers.emplace_back("Cache-Control", "no-store");
}

void CheckReplySize(const TIWServerControllerBase& controller, const TIWReply& reply) {
    if (reply.status == 200 && reply.body.size() > controller.MaxPageBytes())
        throw EOutOfResources("The page is too large to send (" + std::to_string(reply.body.size()) +
                              " bytes; the limit is " + std::to_string(controller.MaxPageBytes()) + ").");
}

void Dispatch(TIWApplication& app, TIWServerControllerBase& controller, const TIWRequest& request, TIWReply& reply) {
    const std::string& sub = request.subPath;
    if (sub.rfind("cache/", 0) == 0) return CacheFile(app, std::string_view(sub).substr(6), reply);
    if (sub == "callback") {
        CallBack(app, request, reply);
    } else if (sub.empty()) {
        const bool submit = request.method == "POST";
        if (app.Forms().empty()) StartSession(app, controller);
        else if (submit) FullSubmit(app, request);
        if (!app.PendingURL().empty()) {
            // The page asked to send the browser elsewhere.
            // A body of its own gives the reply its length, so that the
            // connection carries on.
            reply.status = 303;
            reply.body = "<!DOCTYPE html>\n<html><body><a href=\"";
            AppendHTMLAttr(reply.body, app.PendingURL());
            reply.body += "\">Continue</a></body></html>\n";
            reply.contentType = "text/html; charset=utf-8";
            reply.headers.assign({{"Location", app.PendingURL()}, {"Cache-Control", "no-store"}});
            app.ClearPendingURL();
            app.ClearPendingSendFile();
            app.FreeReleasedForms();
            return;
        }
        if (app.PendingSendFile()) {
            // The file is the answer.
        } else if (submit) {
            // The page comes with the GET this redirect leads to; scripts the
            // submit's events queued run there.
            for (const std::string& script : app.CallBackResponse().Scripts())
                app.PendingPageNotes().scripts.push_back(script);
            return SeeOther(app, reply);
        } else {
            // A released page is freed now; the page shown is the active one.
            app.FreeReleasedForms();
            TIWApplication::PageNotes notes = std::move(app.PendingPageNotes());
            app.PendingPageNotes() = {};
            RenderPage(app, ActiveFormOf(app), reply, notes.alert, notes.scripts);
        }
    } else {
        return NotFound(reply);
    }
    if (app.PendingSendFile()) PendingFileReply(app, reply);
}

}  // namespace

void ServeCacheFile(const std::string& dir, std::string_view name, TIWReply& reply) {
    if (dir.empty() || !ValidCacheName(name)) return NotFound(reply);
    const std::string path = dir + "/" + std::string(name);
    if (!LoadFile(path, reply.body)) return NotFound(reply);
    reply.status = 200;
    reply.contentType = ContentTypeOfFile(std::string(name), reply.body);
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Cache-Control", "no-store");
}

std::string BrowserChangedPage() {
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\"><title>Browser changed</title></head><body>\n<p id=\"IW_BROWSERCHANGED\">";
    AppendHTMLText(out, kBrowserChangedMessage);
    out += "</p>\n<p><a href=\"/\">Start a new session</a></p>\n<script>alert(\"";
    AppendJSString(out, kBrowserChangedMessage);
    out += "\");</script>\n</body></html>\n";
    return out;
}

std::string SessionExpiredPage(const std::string& appName) {
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\"><title>Session expired</title></head><body>\n"
        "<h1>";
    AppendHTMLText(out, appName);
    out +=
        "</h1>\n<p>This session has expired or does not exist.</p>\n"
        "<p><a id=\"IW_NEWSESSION\" href=\"/\">Start a new session</a></p>\n</body></html>\n";
    return out;
}

std::string ContentTypeOfFile(const std::string& fileName, std::string_view b) {
    std::string ext;
    if (const auto dot = fileName.rfind('.'); dot != std::string::npos) ext = fileName.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const std::pair<const char*, const char*> kTypes[] = {
        {"gif", "image/gif"},        {"jpg", "image/jpeg"},          {"jpeg", "image/jpeg"},
        {"png", "image/png"},        {"bmp", "image/bmp"},           {"tif", "image/tiff"},
        {"tiff", "image/tiff"},      {"ico", "image/x-icon"},        {"svg", "image/svg+xml"},
        {"xls", "application/vnd.ms-excel"}, {"css", "text/css; charset=utf-8"},
        {"js", "application/javascript; charset=utf-8"}, {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"}, {"txt", "text/plain; charset=utf-8"},
        {"csv", "text/csv; charset=utf-8"},  {"xml", "text/xml; charset=utf-8"},
        {"json", "application/json"}};
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
    if (starts("GIF8")) return "image/gif";
    if (starts("\xFF\xD8\xFF")) return "image/jpeg";
    if (starts("\x89PNG\r\n\x1A\n")) return "image/png";
    if (starts("BM")) return "image/bmp";
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "image/tiff";
    if (starts("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return "application/vnd.ms-excel";
    return "application/octet-stream";
}

// A page with BrowserSecurityCheck answers only the browser family that
// started the session.
bool BrowserRefused(const TIWApplication& app, const TIWRequest& request) {
    const TIWAppForm* form = app.ActiveForm();
    return form && form->BrowserSecurityCheck() && request.subPath.rfind("cache/", 0) != 0 &&
           BrowserFromUserAgent(request.userAgent) != app.Browser();
}

void ServeSessionRequest(TIWApplication& app, TIWServerControllerBase& controller, const TIWRequest& request,
                         TIWReply& reply) {
    if (BrowserRefused(app, request)) {
        reply.status = 403;
        reply.headers.assign({{"Cache-Control", "no-store"}});
        if (request.subPath == "callback") {
            reply.status = 200;
            reply.contentType = "text/xml; charset=utf-8";
            WriteReplyHead(reply.body);
            reply.body += "<update></update><execute></execute><error>";
            AppendCData(reply.body, kBrowserChangedMessage);
            reply.body += "</error></response>\n";
        } else {
            reply.contentType = "text/html; charset=utf-8";
            reply.body = BrowserChangedPage();
        }
        return;
    }
    TIWSessionScope scope(&app);
    ScopedFormatSettings settings(app.FormatSettings());
    app.CallBackResponse().Clear();
    app.ClearPendingSendFile();
    app.SetUploadedFiles(&request.files);
    const bool isCallback = request.subPath == "callback";
    const bool isSubmit = request.subPath.empty() && request.method == "POST";
    std::string error;
    // Attempt 0 serves the request; after a failure, attempt 1 shows the
    // active page again with the error as an alert.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string message;
        try {
            reply.status = 200;
            reply.body.clear();
            reply.headers.clear();
            if (attempt == 0) {
                Dispatch(app, controller, request, reply);
            } else {
                app.FreeReleasedForms();
                RenderPage(app, ActiveFormOf(app), reply, error);
            }
            if (reply.filePath.empty()) CheckReplySize(controller, reply);
            break;
        } catch (const Exception& e) {
            message = e.Message();
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            message = "Unknown error";
        }
        LogServerError(app.IP(), app.SessionURL() + request.subPath, message);
        app.ClearPendingSendFile();
        app.ClearPendingURL();
        // A failed reply may have grown its buffer far past normal.
        std::string().swap(reply.body);
        if (isSubmit && attempt == 0) {
            // The alert shows on the page the redirect leads to.
            app.PendingPageNotes().alert = std::move(message);
            SeeOther(app, reply);
            break;
        }
        if (isCallback) {
            reply.status = 200;
            reply.contentType = "text/xml; charset=utf-8";
            reply.headers.assign({{"Cache-Control", "no-store"}});
            WriteReplyHead(reply.body);
            reply.body += "<update></update><execute></execute><error>";
            AppendCData(reply.body, message);
            reply.body += "</error></response>\n";
            break;
        }
        if (attempt == 1) {
            // Not even the page renders: a plain page that still reports it.
            reply.status = 500;
            reply.contentType = "text/html; charset=utf-8";
            reply.headers.assign({{"Cache-Control", "no-store"}});
            reply.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Error</title></head><body><p>";
            AppendHTMLText(reply.body, error);
            reply.body += "</p><p><a href=\"";
            AppendHTMLAttr(reply.body, app.SessionURL());
            reply.body += "\">Back</a></p><script>alert(\"";
            AppendJSString(reply.body, error);
            reply.body += "\");</script></body></html>\n";
            break;
        }
        error = std::move(message);
    }
    app.SetUploadedFiles(nullptr);
    app.FreeReleasedForms();
}

}  // namespace qor
