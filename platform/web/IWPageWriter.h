#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TIWApplication;
class TIWAppForm;
struct TIWReply;

// Writes the whole HTML page of a form into the reply: the framework's and
// the controls' scripts, every visible control at its place, the hooked
// script events, the validations and the init code. Rendering registers the
// page's callbacks afresh. alert, when set, shows once the page loads;
// submitScripts are the scripts the events of the submit before it queued.
void WritePage(TIWApplication& app, TIWAppForm& form, TIWReply& reply, const std::string& alert,
               const std::vector<std::string>& submitScripts = {});

// The hidden field of every page that carries its page id back, and what
// the user is told when an action comes from a page the session no longer
// shows (another tab moved on): nothing of it is applied and the current
// page is shown.
inline constexpr std::string_view kPageIDField = "IW_PageID";
// The page state it was drawn in, "instance.actions" (see
// TIWApplication::PageState): a page the same page id shows in another tab
// that has acted since is out of date too.
inline constexpr std::string_view kPageStateField = "IW_PageState";
inline constexpr std::string_view kStalePageMessage =
    "This page was out of date, so your last action was not carried out. The current page is shown now.";

// The query parameter of a submit's redirect that names the notes it left
// for its own tab (TIWApplication::FilePageNotes).
inline constexpr std::string_view kPageNotesParam = "IW_Notes";

// Answers a full submit with 303 to the session URL; the page comes with
// the GET it leads to, so reload and Back do not post again. A notes key
// (not 0) goes with the address, so that the page this tab gets shows them.
void WritePageRedirect(TIWReply& reply, const std::string& sessionURL, std::uint64_t notesKey = 0);

// Answers with 303 to the address a page's GoToURL asked for.
void WriteGoToURL(TIWReply& reply, const std::string& url);

// The plain page (500) shown when not even the active page renders; it
// still reports the error and links back to the session.
void WriteErrorPage(TIWReply& reply, std::string_view error, const std::string& sessionURL);

// The page shown when a page with BrowserSecurityCheck is asked for by
// another browser family than the session's.
std::string BrowserChangedPage();
inline constexpr std::string_view kBrowserChangedMessage =
    "This session was started in another browser. Please start a new session.";

// The page shown for an unknown or expired session, headed with the
// application's title: it says so and links to a new session.
std::string SessionExpiredPage(const std::string& title);

}  // namespace qor
