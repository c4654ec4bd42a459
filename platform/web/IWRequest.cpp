#include "platform/web/IWRequest.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/data/DB.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWBrowser.h"
#include "platform/web/IWCallbackReply.h"
#include "platform/web/IWCompTimer.h"
#include "platform/web/IWFileReply.h"
#include "platform/web/IWPageWriter.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"

namespace qor {
namespace {

std::string_view FieldValue(const std::vector<TIWField>& fields, std::string_view name) {
    for (const auto& f : fields)
        if (f.first == name) return f.second;
    return {};
}

// Up to this many posted fields are looked for control by control; more
// are looked up in a list sorted by name.
constexpr std::size_t kFieldsFoundInOrder = 4;

// A posted value a control refused (or a part of it), as the page names it.
struct TRefusal {
    TIWControl* control;
    std::string field, message;
};

constexpr const char* kNulRefused = "Text cannot hold a null character (U+0000).";

// Hands every posted field named like a control to that control. A value
// holding U+0000 is refused before its control sees it. A control
// that refuses its value keeps its previous one and is noted; the others
// take theirs all the same. Clears the controls' invalidations first, so
// that the reply shows what this request changed.
std::vector<TRefusal> ApplyValues(TIWAppForm& form, const std::vector<TIWField>& fields) {
    const std::vector<TIWControl*> controls = form.AllControls();
    for (TIWControl* c : controls) c->ClearInvalidation();
    // Of equal names the first control wins. A callback posts a field or
    // two: those are looked for in the list as it is. More are looked up in
    // a copy sorted by name: one block, where a hash map would take a node
    // per control.
    const bool few = fields.size() <= kFieldsFoundInOrder;
    std::vector<std::pair<std::string_view, TIWControl*>> byName;
    if (!few) {
        byName.reserve(controls.size());
        for (TIWControl* c : controls) byName.emplace_back(c->HTMLName(), c);
        std::stable_sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const auto find = [&](std::string_view name) -> TIWControl* {
        if (few) {
            const auto it = std::find_if(controls.begin(), controls.end(),
                                         [&](const TIWControl* c) { return c->HTMLName() == name; });
            return it == controls.end() ? nullptr : *it;
        }
        const auto it = std::lower_bound(byName.begin(), byName.end(), name,
                                         [](const auto& e, std::string_view n) { return e.first < n; });
        return it == byName.end() || it->first != name ? nullptr : it->second;
    };
    std::vector<TRefusal> refusals;
    const auto apply = [&](TIWControl& c, const std::string& value) {
        c.TakeRefusedParts();
        // No browser sends it, and stored text would end there.
        if (value.find('\0') != std::string::npos) {
            refusals.push_back({&c, c.DisplayName(), kNulRefused});
            return;
        }
        try {
            c.SetValue(value);
        } catch (const Exception& e) {
            refusals.push_back({&c, c.DisplayName(), e.Message()});
        }
        for (auto& [part, message] : c.TakeRefusedParts())
            refusals.push_back({&c, part.empty() ? c.DisplayName() : std::move(part), std::move(message)});
    };
    std::vector<std::pair<TIWControl*, const std::string*>> last;
    for (const auto& [name, value] : fields) {
        TIWControl* const found = find(name);
        if (!found) continue;
        if (found->TakesValueLast())
            last.emplace_back(found, &value);
        else
            apply(*found, value);
    }
    for (const auto& [c, value] : last) apply(*c, *value);
    return refusals;
}

// One line per refusal: the field as the page names it, then why.
std::string RefusalMessage(const std::vector<TRefusal>& refusals) {
    std::string text;
    for (const TRefusal& r : refusals) {
        if (!text.empty()) text += '\n';
        text += r.field;
        text += ": ";
        text += r.message;
    }
    return text;
}

// The page state a request was made in, when it posts one that reads.
std::optional<TIWApplication::PageState> PostedPageState(const TIWRequest& request) {
    const std::string_view text = FieldValue(request.fields, kPageStateField);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    TIWApplication::PageState state;
    const auto read = [](std::string_view part, std::uint64_t& v) {
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        return ec == std::errc() && end == part.data() + part.size() && !part.empty();
    };
    if (!read(text.substr(0, dot), state.instance) || !read(text.substr(dot + 1), state.seen)) return std::nullopt;
    return state;
}

enum class Staleness { Current, OtherPage, LeftState };

// Whether the request comes from a page the session no longer shows, or
// from a state of it that another tab has moved on from. Every rendered
// page posts its page id and state; a state the session never drew a page
// in (none, unreadable, made up) is out of date as a left one is.
Staleness PageStaleness(const TIWApplication& app, const TIWRequest& request) {
    const TIWAppForm* form = app.ActiveForm();
    if (!form) return Staleness::Current;
    for (const auto& [name, value] : request.fields)
        if (name == kPageIDField && value != std::to_string(form->PageID())) return Staleness::OtherPage;
    const std::optional<TIWApplication::PageState> state = PostedPageState(request);
    return state && app.PageStateIssued(*state) && !app.PageStateLeft(*state) ? Staleness::Current
                                                                              : Staleness::LeftState;
}

bool FromStalePage(const TIWApplication& app, const TIWRequest& request) {
    return PageStaleness(app, request) != Staleness::Current;
}

// A timer's tick is nobody's action: it leaves no other tab behind, and a
// tick from a state another tab has left is dropped without a word. Else
// two tabs of one timed page would refuse each other at every tick.
bool IsTimerTick(const TIWApplication& app, const TIWRequest& request, bool callback) {
    if (callback) {
        std::string_view name = FieldValue(request.query, "callback");
        if (name.empty()) name = FieldValue(request.fields, "callback");
        return dynamic_cast<const TIWTimer*>(app.CallBackOwner(name)) != nullptr;
    }
    const TIWAppForm* form = app.ActiveForm();
    const std::string_view action = FieldValue(request.fields, "IW_Action");
    if (!form || action.empty()) return false;
    for (const TIWControl* c : form->AllControls())
        if (c->HTMLName() == action) return dynamic_cast<const TIWTimer*>(c) != nullptr;
    return false;
}

// A request that is not out of date acts on the session: the other tabs'
// states are left behind.
void NoteAction(TIWApplication& app, const TIWRequest& request) {
    if (const std::optional<TIWApplication::PageState> state = PostedPageState(request))
        app.NotePageAction(state->instance);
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
    const bool tick = IsTimerTick(app, request, false);
    if (const Staleness stale = PageStaleness(app, request); stale != Staleness::Current) {
        // Nothing of it applies; the page shown next is the current one.
        if (!tick || stale == Staleness::OtherPage) app.PendingPageNotes().alert = kStalePageMessage;
        return;
    }
    if (!tick) NoteAction(app, request);
    TIWAppForm& form = ActiveFormOf(app);
    const std::vector<TRefusal> refusals = ApplyValues(form, request.fields);
    if (!refusals.empty()) {
        // Every value was offered; one refused ends the request before any
        // event runs. The page shown next has each refused control showing
        // the value it kept.
        app.PendingPageNotes().alert = RefusalMessage(refusals);
        return;
    }
    const std::string_view action = FieldValue(request.fields, "IW_Action");
    if (action.empty()) return;
    for (TIWControl* c : form.AllControls()) {
        if (c->HTMLName() != action) continue;
        c->Submit(std::string(FieldValue(request.fields, "IW_ActionParam")));
        break;
    }
}

void CallBack(TIWApplication& app, const TIWRequest& request, TIWReply& reply) {
    const bool tick = IsTimerTick(app, request, true);
    if (const Staleness stale = PageStaleness(app, request); stale != Staleness::Current)
        return tick && stale == Staleness::LeftState ? WriteEmptyCallbackReply(reply)
                                                     : WriteStalePageCallbackReply(reply);
    std::string_view name = FieldValue(request.query, "callback");
    if (name.empty()) name = FieldValue(request.fields, "callback");
    const TIWCallbackProc* registered = app.FindCallBack(name);
    // Not offered by the last render: ignored.
    if (!registered) return WriteEmptyCallbackReply(reply);
    if (!tick) NoteAction(app, request);
    // The handler may register callbacks again; keep our own copy.
    const TIWCallbackProc handler = *registered;
    TIWAppForm& form = ActiveFormOf(app);
    const std::vector<TRefusal> refusals = ApplyValues(form, request.fields);
    if (!refusals.empty()) {
        // As a full submit: no handler runs. The reply puts back the values
        // the refused controls kept, so that the next action goes through.
        for (const TRefusal& r : refusals) r.control->Invalidate();
        return WriteCallbackReply(app, form, reply, RefusalMessage(refusals));
    }
    TStringList params;
    for (const auto& f : request.query) params.Add(f.first + "=" + f.second);
    for (const auto& f : request.fields) params.Add(f.first + "=" + f.second);
    handler(params);
    WriteCallbackReply(app, form, reply);
}

// The notes key a submit's redirect carries (0 for none).
std::uint64_t NotesKey(const TIWRequest& request) {
    const std::string_view text = FieldValue(request.query, kPageNotesParam);
    std::uint64_t key = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
    return ec == std::errc() && end == text.data() + text.size() ? key : 0;
}

void CacheFile(TIWApplication& app, std::string_view name, TIWReply& reply) {
    // The folder of this session only; nothing else is reachable from here.
    ServeCacheFile(app.UserCacheDir(), name, reply);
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
        // The notes of the submit whose redirect this GET follows; notes no
        // redirect carried (a submit answered with a file) come with them.
        TIWApplication::PageNotes notes;
        if (!submit) {
            notes = app.TakePageNotes(NotesKey(request));
            // The page keeps the session's own address: a reload or a copied
            // address names no notes.
            if (!FieldValue(request.query, kPageNotesParam).empty())
                notes.scripts.insert(notes.scripts.begin(), "history.replaceState(history.state, '', IWSessionURL);");
            TIWApplication::PageNotes& pending = app.PendingPageNotes();
            if (!pending.alert.empty()) notes.alert += (notes.alert.empty() ? "" : "\n") + pending.alert;
            notes.scripts.insert(notes.scripts.end(), pending.scripts.begin(), pending.scripts.end());
            pending = {};
        }
        if (app.Forms().empty())
            StartSession(app, controller);
        else if (submit)
            FullSubmit(app, request);
        if (!app.PendingURL().empty()) {
            // The page asked to send the browser elsewhere.
            WriteGoToURL(reply, app.PendingURL());
            app.ClearPendingURL();
            app.ClearPendingSendFile();
            app.FreeReleasedForms();
            return;
        }
        if (app.PendingSendFile()) {
            // The file is the answer.
        } else if (submit) {
            // The page comes with the GET this redirect leads to; scripts the
            // submit's events queued run there, but for those naming what
            // only a page left behind has.
            const TIWCallBackResponse& scripts = app.CallBackResponse();
            for (std::size_t i = 0; i < scripts.ScriptCount(); ++i) {
                const TIWAppForm* page = scripts.ScriptPage(i);
                if (page && page != app.ActiveForm()) continue;
                app.PendingPageNotes().scripts.emplace_back(scripts.Script(i));
            }
            return WritePageRedirect(reply, app.SessionURL(), app.FilePageNotes());
        } else {
            // A released page is freed now; the page shown is the active one.
            app.FreeReleasedForms();
            WritePage(app, ActiveFormOf(app), reply, notes.alert, notes.scripts);
        }
    } else {
        return WriteNotFound(reply);
    }
    if (app.PendingSendFile()) WritePendingFile(app, reply);
}

// The request boundary: runs page code and answers the message of whatever
// it raised (nothing when it ran through); detail, when given, receives what
// the error keeps for the log only.
template <class F>
std::optional<std::string> Guarded(F&& work, std::string* detail = nullptr) {
    try {
        work();
        return std::nullopt;
    } catch (const Exception& e) {
        if (detail) *detail = e.Detail();
        return e.Message();
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("Unknown error");
    }
}

// Frees the released pages (or every page), logging what their teardown
// raises; each failure has freed its page, so this ends.
void FreeGuarded(TIWApplication& app, const std::string& where, bool every) {
    for (std::size_t left = app.Forms().size() + 1; left > 0; --left) {
        const std::optional<std::string> failed = Guarded([&] {
            if (every)
                app.FreeForms();
            else
                app.FreeReleasedForms();
        });
        if (!failed) return;
        LogServerError(app.IP(), where, *failed);
    }
}

// A page with BrowserSecurityCheck answers only the browser family that
// started the session.
bool BrowserRefused(const TIWApplication& app, const TIWRequest& request) {
    const TIWAppForm* form = app.ActiveForm();
    return form && form->BrowserSecurityCheck() && request.subPath.rfind("cache/", 0) != 0 &&
           BrowserFromUserAgent(request.userAgent) != app.Browser();
}

// A script's fetch cannot see where a redirect leads without following it,
// and following it would render the page for the fetch instead of the
// browser: the address goes in a header of a plain answer.
void AnswerInPlace(TIWReply& reply) {
    if (reply.status != 303) return;
    for (auto& [name, value] : reply.headers)
        if (name == "Location") name = "X-IW-Location";
    reply.status = 200;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body.clear();
}

// The reply to a callback that failed before its reply was begun (in its
// handler): what the request changed until then is drawn all the same, the
// error as its message; so an update refused over another session's change,
// which ends the edit and takes the stored values in, shows them in every
// control bound to the record. A failure while the reply was written, or on
// a page the session no longer shows, gets the bare error: drawing again
// could repeat what failed. Then the page never learns what the request
// changed: the edits it opened are cancelled and every page state is out
// of date, so that nothing is posted from a page the session no longer
// matches.
void WriteFailedCallbackReply(TIWApplication& app, const TIWServerControllerBase& controller, const TIWRequest& request,
                              bool replyBegun, const std::string& message, TEditWatch& edits, TIWReply& reply) {
    if (TIWAppForm* const form = replyBegun || FromStalePage(app, request) ? nullptr : app.ActiveForm()) {
        const std::optional<std::string> again = Guarded([&] {
            reply.status = 200;
            reply.headers.clear();
            reply.body.clear();
            WriteCallbackReply(app, *form, reply, message);
            CheckReplySize(controller, reply);
        });
        if (!again) return;
        LogServerError(app.IP(), app.SessionURL() + request.subPath, *again);
        std::string().swap(reply.body);
    }
    edits.CancelOpened();
    app.OutdatePageStates();
    WriteCallbackError(reply, message);
}

}  // namespace

void ServeSessionRequest(TIWApplication& app, TIWServerControllerBase& controller, const TIWRequest& request,
                         TIWReply& reply) {
    if (BrowserRefused(app, request)) {
        if (request.subPath == "callback") return WriteCallbackError(reply, kBrowserChangedMessage);
        reply.status = 403;
        reply.headers.assign({{"Cache-Control", "no-store"}});
        reply.contentType = "text/html; charset=utf-8";
        reply.body = BrowserChangedPage();
        return;
    }
    TIWSessionScope scope(&app);
    ScopedFormatSettings settings(app.FormatSettings());
    app.CountRequest();
    app.CallBackResponse().Clear();
    app.ClearPendingSendFile();
    app.SetUploadedFiles(&request.files);
    const bool isCallback = request.subPath == "callback";
    const bool isSubmit = request.subPath.empty() && request.method == "POST";
    TEditWatch edits;
    std::string error;
    // Attempt 0 serves the request; after a failure, attempt 1 shows the
    // active page again with the error as an alert.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string detail;
        std::optional<std::string> failed = Guarded(
            [&] {
                reply.status = 200;
                reply.body.clear();
                reply.headers.clear();
                if (attempt == 0) {
                    Dispatch(app, controller, request, reply);
                } else {
                    app.FreeReleasedForms();
                    WritePage(app, ActiveFormOf(app), reply, error);
                }
                if (reply.filePath.empty()) CheckReplySize(controller, reply);
            },
            &detail);
        if (!failed) break;
        std::string message = std::move(*failed);
        // Only writing the reply puts anything into its body.
        const bool replyBegun = !reply.body.empty();
        LogServerError(app.IP(), app.SessionURL() + request.subPath,
                       detail.empty() ? message : message + " (" + detail + ")");
        app.ClearPendingSendFile();
        app.ClearPendingURL();
        // A failed reply may have grown its buffer far past normal.
        std::string().swap(reply.body);
        if (isSubmit && attempt == 0) {
            // The alert shows on the page the redirect leads to, after what
            // the request noted before it failed (refused values, and the
            // notes controls queued for the page, as a grid's refused cells).
            const TIWCallBackResponse& scripts = app.CallBackResponse();
            for (std::size_t i = 0; i < scripts.ScriptCount(); ++i)
                app.PendingPageNotes().scripts.emplace_back(scripts.Script(i));
            std::string& alert = app.PendingPageNotes().alert;
            if (!alert.empty()) alert += '\n';
            alert += message;
            WritePageRedirect(reply, app.SessionURL(), app.FilePageNotes());
            break;
        }
        if (isCallback) {
            WriteFailedCallbackReply(app, controller, request, replyBegun, message, edits, reply);
            break;
        }
        if (attempt == 1) {
            // Not even the page renders: a plain page that still reports it.
            WriteErrorPage(reply, error, app.SessionURL());
            break;
        }
        error = std::move(message);
    }
    app.SetUploadedFiles(nullptr);
    FreeGuarded(app, app.SessionURL() + request.subPath, false);
    if (request.inPlaceSubmit && isSubmit) AnswerInPlace(reply);
}

void EndSession(TIWApplication& app) {
    TIWSessionScope scope(&app);
    ScopedFormatSettings settings(app.FormatSettings());
    FreeGuarded(app, app.SessionURL(), true);
}

}  // namespace qor
