#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/web/IWBrowser.h"
#include "platform/web/IWCallBack.h"
#include "platform/web/IWMultipart.h"

namespace qor {

class TIWAppForm;
class TIWComponent;
class TStringList;

// A callback handler: receives a copy of the request's name=value list.
using TIWCallbackProc = std::function<void(TStringList& EventParams)>;

// One user session: its pages, its data, its callbacks and its cache folder.
// Requests of one session run one at a time under Lock().
class TIWApplication {
public:
    TIWApplication(std::string appID, std::string ip, TIWBrowser browser, std::string userCacheDir,
                   std::string baseURL);
    ~TIWApplication();
    TIWApplication(const TIWApplication&) = delete;
    TIWApplication& operator=(const TIWApplication&) = delete;

    // The session id (32 hex digits) as it appears in the URL.
    const std::string& AppID() const { return appID_; }
    // "/" + AppID + "/": the page URL of the session.
    const std::string& SessionURL() const { return baseURL_; }
    const std::string& IP() const { return ip_; }
    TIWBrowser Browser() const { return browser_; }
    void SetBrowser(TIWBrowser b) { browser_ = b; }

    // The application's per-session object; owned, freed with the session.
    TIWComponent* Data() const { return data_.get(); }
    void SetData(std::unique_ptr<TIWComponent> data);
    template <class T>
    T* DataAs() const {
        return dynamic_cast<T*>(data_.get());
    }

    // The session's own copy of the format settings, installed on the
    // request thread while the session is served.
    TFormatSettings& FormatSettings() { return formatSettings_; }

    // Pages. A form is made the active page with Show (SetActiveForm); a
    // released form is freed once the current request is done.
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = form.get();
        AdoptForm(std::move(form));
        return raw;
    }
    TIWAppForm* AdoptForm(std::unique_ptr<TIWAppForm> form);
    TIWAppForm* ActiveForm() const { return activeForm_; }
    void SetActiveForm(TIWAppForm* form);
    void ReleaseForm(TIWAppForm* form);
    const std::vector<std::unique_ptr<TIWAppForm>>& Forms() const { return forms_; }
    // Frees released forms (the framework calls it after each request). Each
    // leaves the session before its OnDestroy runs: when that raises, the
    // form is freed all the same and the rest wait for the next call.
    void FreeReleasedForms();
    // Releases and frees every form, as FreeReleasedForms (the framework
    // calls it when the session ends, before the session is destroyed).
    void FreeForms();

    // Callbacks registered while the page renders. A full render starts a new
    // set; a name not in the set is ignored when the browser calls it. A
    // registration belongs to the page of its owner (else to the active page)
    // and dies when another page becomes active or its page is freed, so a
    // callback the browser queued before a page switch never reaches a freed
    // control.
    void RegisterCallBack(std::string_view name, TIWCallbackProc handler, TIWComponent* owner = nullptr);
    bool HasCallBack(std::string_view name) const;
    const TIWCallbackProc* FindCallBack(std::string_view name) const;
    // The component that registered a callback FindCallBack finds, if any.
    const TIWComponent* CallBackOwner(std::string_view name) const;
    void ClearCallBacks();

    // The script part of the asynchronous reply being built.
    TIWCallBackResponse& CallBackResponse() { return callBackResponse_; }

    // What a full submit leaves for the page that answers its redirect: the
    // error alert and the scripts its events queued. Shown once, in the tab
    // whose action they answer: the submit files them under a key that its
    // redirect carries, and the GET of that redirect takes them.
    struct PageNotes {
        std::string alert;
        std::vector<std::string> scripts;
        bool Empty() const { return alert.empty() && scripts.empty(); }
    };
    PageNotes& PendingPageNotes() { return pageNotes_; }
    // Files the pending notes and answers their key (from 1); 0, nothing
    // filed, when there are none. Past kFiledPageNotes the oldest go.
    static constexpr std::size_t kFiledPageNotes = 16;
    std::uint64_t FilePageNotes();
    // The notes filed under key, once; none for a key not filed or taken.
    PageNotes TakePageNotes(std::uint64_t key);

    // A file posted with the current request by the file input of that name
    // (nullptr when none, and outside a request).
    const TIWUploadedFile* UploadedFile(std::string_view fieldName) const;
    // The same file, once per request: a later call for that name answers
    // nullptr, however many parts of the request carry the name.
    const TIWUploadedFile* TakeUploadedFile(std::string_view fieldName);
    void SetUploadedFiles(const std::vector<TIWUploadedFile>* files) {
        uploads_ = files;
        uploadsTaken_.clear();
    }

    // The session's cache files, oldest first. A file made by NewCacheFile is
    // noted here; past kMaxCacheFiles files or kMaxCacheBytes bytes the
    // oldest go. A file kept under a content key (see
    // TIWServerControllerBase::CacheFileWithContent) is found again by it.
    static constexpr std::size_t kMaxCacheFiles = 500;
    static constexpr std::uint64_t kMaxCacheBytes = 64u << 20;
    // Noting the file made last again counts its bytes as they are now.
    void NoteCacheFile(const std::string& path, std::string contentKey = {});
    // Removes a noted cache file at once.
    void RemoveCacheFile(const std::string& path);
    // The bytes of every session's cache files, as noted.
    static std::uint64_t CacheBytesOfAllSessions();
    // The file noted under that key, when it still exists ("" otherwise).
    std::string CacheFileOfContent(const std::string& contentKey);
    std::size_t CacheFileCount() const { return cacheFiles_.size(); }

    // The session's cache folder (created on first use) and its URL, which
    // ends in "/" and to which a cache file's bare name is appended.
    const std::string& UserCacheDir();
    std::string GetUserCacheURL() const { return baseURL_ + "cache/"; }

    // Makes the reply of the current request the given file, sent inline.
    void SendFile(const std::string& path, bool attachment = false, std::string contentType = {},
                  std::string fileName = {});
    struct PendingFile {
        std::string path, contentType, fileName;
        bool attachment = false;
    };
    const PendingFile* PendingSendFile() const { return sendFile_ ? sendFile_.get() : nullptr; }
    void ClearPendingSendFile() { sendFile_.reset(); }

    // Sends the browser to another address once the current request is
    // done: a full submit is answered with a redirect, a callback with a
    // script that goes there. Takes http and https addresses and paths of
    // this site; raises EInvalidArgument for anything else.
    void GoToURL(std::string url);
    const std::string& PendingURL() const { return goToURL_; }
    void ClearPendingURL() { goToURL_.clear(); }

    // Page states. Every page drawn is a new instance, which posts back the
    // instance number and how many actions the session had taken when it was
    // drawn. An instance is out of date once another instance acted after
    // it was drawn (another tab moved the session on); its own actions,
    // however many are queued, never make it so.
    struct PageState {
        std::uint64_t instance = 0, seen = 0;
    };
    PageState NewPageState();
    // Only a state the session drew a page in counts: any other (a count
    // from the future, another session's, made up) is taken as out of date.
    bool PageStateIssued(const PageState& state) const;
    bool PageStateLeft(const PageState& state) const;
    // Counts an action of that instance on the session.
    void NotePageAction(std::uint64_t instance);
    // Every page state drawn so far is out of date: the session changed in
    // a way no page was shown (a reply that failed after changing it).
    void OutdatePageStates();
    // The session's requests, counted from 1 as each begins: the values one
    // request posts are one round of typing (see TDataSet::NoteTyped).
    std::uint64_t RequestNumber() const { return requests_; }
    void CountRequest() { ++requests_; }

    // Ends the session after the current request.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    std::mutex& Lock() { return mutex_; }
    std::chrono::steady_clock::time_point LastAccess() const { return lastAccess_; }
    void SetLastAccess(std::chrono::steady_clock::time_point t) { lastAccess_ = t; }

private:
    // Entries of earlier renders stay (their generation is old) so that a
    // render in steady state allocates nothing.
    struct Registration {
        TIWCallbackProc handler;
        TIWComponent* owner;
        TIWAppForm* form;
        unsigned generation;
    };
    // Ends every registration (the active page changed).
    void EndCallBacks() { ++generation_; }
    unsigned generation_ = 1;
    unsigned lastPageID_ = 0;
    std::string appID_, ip_;
    TIWBrowser browser_;
    std::string userCacheDir_;
    bool cacheDirMade_ = false;
    std::string baseURL_;
    std::unique_ptr<TIWComponent> data_;
    TFormatSettings formatSettings_;
    std::vector<std::unique_ptr<TIWAppForm>> forms_;
    std::vector<TIWAppForm*> released_;
    TIWAppForm* activeForm_ = nullptr;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using CallBacks = std::unordered_map<std::string, Registration, NameHash, std::equal_to<>>;
    CallBacks callbacks_;
    // The entries the last render registered, in its order: a render in
    // steady state registers the same names in the same order and finds
    // each here without hashing into a table that is cold by then. Emptied
    // whenever an entry is erased.
    std::vector<CallBacks::value_type*> renderOrder_;
    std::size_t renderAt_ = 0;
    TIWCallBackResponse callBackResponse_;
    std::unique_ptr<PendingFile> sendFile_;
    PageNotes pageNotes_;
    std::deque<std::pair<std::uint64_t, PageNotes>> filedNotes_;
    std::uint64_t lastNotesKey_ = 0;
    struct CacheFileEntry {
        std::string path, contentKey;
        std::uint64_t bytes = 0;
        bool sized = false;
    };
    std::deque<CacheFileEntry> cacheFiles_;
    std::uint64_t cacheBytes_ = 0;
    std::unordered_map<std::string, std::string> cacheByContent_;
    const std::vector<TIWUploadedFile>* uploads_ = nullptr;
    std::vector<std::string> uploadsTaken_;
    std::string goToURL_;
    // The last instance drawn; the actions taken; the last one, by which
    // instance; and the last one by any other instance.
    std::uint64_t lastInstance_ = 0, actions_ = 0, lastActed_ = 0, lastActor_ = 0, otherActed_ = 0;
    // The states drawn, as runs of instances drawn at one action count: the
    // first instance of each run and its count. Instances and counts both
    // only grow, so a run holds every instance up to the next run's first.
    struct IssuedRun {
        std::uint64_t first = 0, seen = 0;
    };
    std::deque<IssuedRun> issued_;
    // Past this many runs the oldest go; their pages are out of date then.
    static constexpr std::size_t kIssuedRuns = 256;
    std::uint64_t requests_ = 0;
    bool terminated_ = false;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point lastAccess_;
};

// The session of the calling request thread, or nullptr outside a request.
TIWApplication* WebApplication();

// Makes a session current on this thread for its lifetime (the framework
// does it per request; tests do it to build pages).
class TIWSessionScope {
public:
    explicit TIWSessionScope(TIWApplication* app);
    ~TIWSessionScope();
    TIWSessionScope(const TIWSessionScope&) = delete;
    TIWSessionScope& operator=(const TIWSessionScope&) = delete;

private:
    TIWApplication* previous_;
};

}  // namespace qor
