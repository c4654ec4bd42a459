/*
 * Keeps one user session's state between requests: its pages, the callbacks they registered, its
 * cache files, notes for redirected pages and a record of which drawn page acted last.
 * ClearCallBacks starts a new callback set, RegisterCallBack fills it while the page renders, and
 * FindCallBack serves it to later requests. Released pages stay alive until FreeReleasedForms.
 * Files to send and addresses to go to are only stored as pending values for the caller to
 * collect. Apart from the per-thread current session and the atomic byte total nothing here
 * synchronises, so callers hold Lock().
 */
#include "platform/web/IWApplication.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"

namespace qor {
namespace {
thread_local TIWApplication* tCurrent = nullptr;
// Stale registrations kept at most, and the length of the render order.
constexpr std::size_t kKeepStale = 4096;
// Cache bytes of every session together.
std::atomic<std::uint64_t> gCacheBytes{0};
}  // namespace

std::uint64_t TIWApplication::CacheBytesOfAllSessions() { return gCacheBytes.load(); }

TIWApplication* WebApplication() { return tCurrent; }

// Scopes nest: the destructor puts back the session that was current before, so they must end in
// reverse order on the thread that opened them.
TIWSessionScope::TIWSessionScope(TIWApplication* app) : previous_(tCurrent) { tCurrent = app; }
TIWSessionScope::~TIWSessionScope() { tCurrent = previous_; }

TIWApplication::TIWApplication(std::string appID, std::string ip, TIWBrowser browser, std::string userCacheDir,
                               std::string baseURL)
    : appID_(std::move(appID)),
      ip_(std::move(ip)),
      browser_(browser),
      userCacheDir_(std::move(userCacheDir)),
      baseURL_(std::move(baseURL)),
      formatSettings_(DefaultFormatSettings()),
      lastAccess_(std::chrono::steady_clock::now()) {}

TIWApplication::~TIWApplication() {
    // Page code may ask for its session while it is torn down.
    TIWSessionScope scope(this);
    // Cleared before the pages go, so that code run by their destructors gets nullptr from
    // ActiveForm() and not a freed page.
    activeForm_ = nullptr;
    released_.clear();
    while (!forms_.empty()) forms_.pop_back();
    // Freed after the pages, so a page's destructor can still reach Data().
    data_.reset();
    gCacheBytes -= cacheBytes_;
    if (cacheDirMade_) {
        std::error_code ec;
        std::filesystem::remove_all(userCacheDir_, ec);
    }
}

void TIWApplication::SetData(std::unique_ptr<TIWComponent> data) { data_ = std::move(data); }

TIWAppForm* TIWApplication::AdoptForm(std::unique_ptr<TIWAppForm> form) {
    TIWAppForm* raw = form.get();
    if (!raw) return nullptr;
    // The id is set and the form stored before OnCreate runs, so the handler sees a page the
    // session already owns.
    raw->pageID_ = ++lastPageID_;
    forms_.push_back(std::move(form));
    if (raw->OnCreate) raw->OnCreate(*raw);
    return raw;
}

void TIWApplication::SetActiveForm(TIWAppForm* form) {
    if (!form) return;
    // Showing the active page again keeps its callbacks; showing another ends them all.
    if (form != activeForm_) EndCallBacks();
    activeForm_ = form;
    // Showing a form takes back an earlier release, so it survives the next FreeReleasedForms.
    released_.erase(std::remove(released_.begin(), released_.end(), form), released_.end());
}

void TIWApplication::ReleaseForm(TIWAppForm* form) {
    if (!form) return;
    // Listed once however often it is released: a second entry would still name the form after it
    // was freed.
    if (std::find(released_.begin(), released_.end(), form) == released_.end()) released_.push_back(form);
}

void TIWApplication::FreeReleasedForms() {
    // Looping until the list is empty also takes in forms that an OnDestroy handler releases.
    while (!released_.empty()) {
        TIWAppForm* const form = released_.front();
        released_.erase(released_.begin());
        const TIWAppForm* const wasActive = activeForm_;
        if (form == activeForm_) activeForm_ = nullptr;
        // Nothing may reach the page's controls once it is gone, and a later
        // page at the same address must not inherit its registrations.
        if (std::erase_if(callbacks_, [&](const auto& e) { return e.second.form == form; }) > 0) renderOrder_.clear();
        std::unique_ptr<TIWAppForm> doomed;
        const auto it = std::find_if(forms_.begin(), forms_.end(), [&](const auto& f) { return f.get() == form; });
        if (it != forms_.end()) {
            doomed = std::move(*it);
            forms_.erase(it);
        }
        // Without an active page the session shows the most recent one left.
        if (!activeForm_ && !forms_.empty()) activeForm_ = forms_.back().get();
        // With A active and B left, freeing A makes B active and ends all callbacks; freeing B
        // instead leaves A's callbacks usable.
        if (activeForm_ != wasActive) EndCallBacks();
        // The page is out of the session already: freed even when its own
        // teardown raises.
        if (doomed && doomed->OnDestroy) doomed->OnDestroy(*doomed);
    }
}

void TIWApplication::FreeForms() {
    for (const auto& form : forms_) ReleaseForm(form.get());
    FreeReleasedForms();
}

void TIWApplication::RegisterCallBack(std::string_view name, TIWCallbackProc handler, TIWComponent* owner) {
    if (name.empty() || !handler) return;
    CallBacks::value_type* entry = nullptr;
    // The n-th registration of a render is compared with the n-th of the last one first; only a
    // mismatch needs the hash lookup.
    if (renderAt_ < renderOrder_.size() && renderOrder_[renderAt_]->first == name) {
        entry = renderOrder_[renderAt_];
    } else {
        auto it = callbacks_.find(name);
        if (it == callbacks_.end()) it = callbacks_.emplace(std::string(name), Registration{}).first;
        // Pointers to unordered_map elements survive a rehash, so renderOrder_ may hold them until
        // the element is erased.
        entry = &*it;
        if (renderAt_ < renderOrder_.size())
            renderOrder_[renderAt_] = entry;
        else if (renderAt_ == renderOrder_.size() && renderAt_ < kKeepStale)
            renderOrder_.push_back(entry);
    }
    // Counted even when no slot was filled, so slots keep matching positions. If renderOrder_ is
    // emptied in mid-render, nothing is appended until ClearCallBacks returns to slot 0.
    ++renderAt_;
    Registration& r = entry->second;
    r.handler = std::move(handler);
    r.owner = owner;
    r.form = activeForm_;
    // The nearest form up the owner chain, the owner itself included, takes the place of the
    // active page.
    for (TIWComponent* c = owner; c; c = c->Owner())
        if (auto* page = dynamic_cast<TIWAppForm*>(c)) {
            r.form = page;
            break;
        }
    r.generation = generation_;
}

void TIWApplication::ClearCallBacks() {
    // Old registrations are disabled by number, not erased: one made at generation 4 stops
    // matching once this is 5.
    ++generation_;
    renderAt_ = 0;
    // Names no render uses any more do not pile up.
    if (callbacks_.size() > kKeepStale) {
        // No entry carries the new generation yet, so this empties the table, and renderOrder_
        // must go with it or its pointers would dangle.
        std::erase_if(callbacks_, [&](const auto& e) { return e.second.generation != generation_; });
        renderOrder_.clear();
    }
}

bool TIWApplication::HasCallBack(std::string_view name) const { return FindCallBack(name) != nullptr; }

const TIWCallbackProc* TIWApplication::FindCallBack(std::string_view name) const {
    const auto it = callbacks_.find(name);
    if (it == callbacks_.end() || it->second.generation != generation_) return nullptr;
    // A control of a page that is not shown cannot be clicked.
    const TIWAppForm* page = it->second.form;
    return page && page != activeForm_ ? nullptr : &it->second.handler;
}

const TIWComponent* TIWApplication::CallBackOwner(std::string_view name) const {
    // FindCallBack filters first, so the owner pointer of an outdated registration, whose
    // component may be gone, is not handed out.
    if (!FindCallBack(name)) return nullptr;
    return callbacks_.find(name)->second.owner;
}

const std::string& TIWApplication::UserCacheDir() {
    // The flag is set only on success, so after a failure the next call tries again.
    if (!cacheDirMade_) {
        std::error_code ec;
        std::filesystem::create_directories(userCacheDir_, ec);
        if (ec) {
            EInvalidOperation e(
                "An error occurred while writing to the Cache Directory, please make sure the permissions are set "
                "correctly.");
            e.SetDetail("cannot create the session's cache folder: " + ec.message());
            throw e;
        }
        cacheDirMade_ = true;
    }
    return userCacheDir_;
}

void TIWApplication::NoteCacheFile(const std::string& path, std::string contentKey) {
    std::error_code ec;
    // Replaces an entry's old count in both totals: a file grown from 100 to 150 bytes adds 50.
    // One whose size cannot be read counts as 0.
    const auto size = [&](CacheFileEntry& e) {
        const auto bytes = std::filesystem::file_size(e.path, ec);
        cacheBytes_ -= e.bytes;
        gCacheBytes -= e.bytes;
        e.bytes = ec ? 0 : bytes;
        e.sized = true;
        cacheBytes_ += e.bytes;
        gCacheBytes += e.bytes;
    };
    if (!cacheFiles_.empty() && cacheFiles_.back().path == path) {
        // Noted when made; now written, perhaps with its content key.
        if (!contentKey.empty()) {
            cacheByContent_[contentKey] = path;
            cacheFiles_.back().contentKey = std::move(contentKey);
        }
        size(cacheFiles_.back());
        return;
    }
    // Files noted before are written by now: count their bytes.
    for (auto it = cacheFiles_.rbegin(); it != cacheFiles_.rend() && !it->sized; ++it) size(*it);
    if (!contentKey.empty()) cacheByContent_[contentKey] = path;
    // The file may not be written yet, so it enters with 0 bytes and is measured by a later call.
    cacheFiles_.push_back({path, std::move(contentKey), 0, false});
    // The newest file stays even when the byte limit is exceeded; noting a 501st file drops the
    // oldest.
    while (cacheFiles_.size() > 1 && (cacheFiles_.size() > kMaxCacheFiles || cacheBytes_ > kMaxCacheBytes)) {
        CacheFileEntry& old = cacheFiles_.front();
        std::filesystem::remove(old.path, ec);
        cacheBytes_ -= old.bytes;
        gCacheBytes -= old.bytes;
        if (!old.contentKey.empty()) {
            const auto k = cacheByContent_.find(old.contentKey);
            // The key may point to a newer file by now, and that mapping must stay.
            if (k != cacheByContent_.end() && k->second == old.path) cacheByContent_.erase(k);
        }
        cacheFiles_.pop_front();
    }
}

void TIWApplication::RemoveCacheFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    const auto it = std::find_if(cacheFiles_.begin(), cacheFiles_.end(), [&](const auto& e) { return e.path == path; });
    // A path that was not noted is still deleted from disk, but has no bytes to take off the
    // totals.
    if (it == cacheFiles_.end()) return;
    cacheBytes_ -= it->bytes;
    gCacheBytes -= it->bytes;
    if (!it->contentKey.empty()) {
        const auto k = cacheByContent_.find(it->contentKey);
        if (k != cacheByContent_.end() && k->second == path) cacheByContent_.erase(k);
    }
    cacheFiles_.erase(it);
}

std::string TIWApplication::CacheFileOfContent(const std::string& contentKey) {
    const auto it = cacheByContent_.find(contentKey);
    if (it == cacheByContent_.end()) return {};
    std::error_code ec;
    if (std::filesystem::exists(it->second, ec)) return it->second;
    // Only the key is forgotten; the entry in cacheFiles_ and its counted bytes are untouched.
    cacheByContent_.erase(it);
    return {};
}

const TIWUploadedFile* TIWApplication::UploadedFile(std::string_view fieldName) const {
    if (!uploads_) return nullptr;
    for (const TIWUploadedFile& f : *uploads_)
        if (f.fieldName == fieldName) return &f;
    return nullptr;
}

const TIWUploadedFile* TIWApplication::TakeUploadedFile(std::string_view fieldName) {
    if (std::find(uploadsTaken_.begin(), uploadsTaken_.end(), fieldName) != uploadsTaken_.end()) return nullptr;
    const TIWUploadedFile* file = UploadedFile(fieldName);
    // Only a file that was found marks the name as taken.
    if (file) uploadsTaken_.emplace_back(fieldName);
    return file;
}

void TIWApplication::SendFile(const std::string& path, bool attachment, std::string contentType, std::string fileName) {
    auto f = std::make_unique<PendingFile>();
    f->path = path;
    f->attachment = attachment;
    f->contentType = std::move(contentType);
    // Without a name the last part of the path is used: /tmp/a/report.pdf gives report.pdf.
    f->fileName = fileName.empty() ? std::filesystem::path(path).filename().string() : std::move(fileName);
    sendFile_ = std::move(f);
}

TIWApplication::PageState TIWApplication::NewPageState() {
    const PageState state{++lastInstance_, actions_};
    // Instances 1 and 2 drawn at count 0 share the run {1, 0}; instance 3, drawn after one action,
    // opens {3, 1}.
    if (issued_.empty() || issued_.back().seen != state.seen) {
        if (issued_.size() >= kIssuedRuns) issued_.pop_front();
        issued_.push_back({state.instance, state.seen});
    }
    return state;
}

bool TIWApplication::PageStateIssued(const PageState& state) const {
    if (state.instance == 0 || state.instance > lastInstance_) return false;
    // Finds the run that holds the instance. With runs {1, 0} and {3, 1}, instance 2 falls in the
    // first, so it is accepted with count 0 and refused with count 1.
    const auto after =
        std::upper_bound(issued_.begin(), issued_.end(), state.instance,
                         [](std::uint64_t instance, const IssuedRun& run) { return instance < run.first; });
    // Before the first run kept: a page too old to be current anyway.
    return after != issued_.begin() && std::prev(after)->seen == state.seen;
}

bool TIWApplication::PageStateLeft(const PageState& state) const {
    // Of the actions after it was drawn, only another instance's count.
    const std::uint64_t byOthers = state.instance == lastActor_ ? otherActed_ : lastActed_;
    // Say instances 1 and 2 were both drawn at count 0 and 1 acts: lastActed_ is 1 and otherActed_
    // 0, so page 1 stays current and page 2 is left.
    return byOthers > state.seen;
}

void TIWApplication::NotePageAction(std::uint64_t instance) {
    ++actions_;
    // Only a change of actor moves otherActed_: actions by 1, 2 and 2 give otherActed_ 1 and
    // lastActed_ 3.
    if (instance != lastActor_) {
        otherActed_ = lastActed_;
        lastActor_ = instance;
    }
    lastActed_ = actions_;
    // A state drawn before another instance's last action is left whoever
    // posts it: its run need not be kept.
    while (!issued_.empty() && issued_.front().seen < otherActed_) issued_.pop_front();
}

void TIWApplication::OutdatePageStates() {
    // Instances are counted from 1: an action of instance 0 is no page's, so
    // it leaves every state drawn before it behind.
    NotePageAction(0);
}

std::uint64_t TIWApplication::FilePageNotes() {
    if (pageNotes_.Empty()) return 0;
    // The 17th set of notes pushes out the one under key 1 if all are still waiting.
    if (filedNotes_.size() >= kFiledPageNotes) filedNotes_.pop_front();
    filedNotes_.emplace_back(++lastNotesKey_, std::move(pageNotes_));
    // A moved-from value has unspecified content, so it is reset for the next submit.
    pageNotes_ = {};
    return lastNotesKey_;
}

TIWApplication::PageNotes TIWApplication::TakePageNotes(std::uint64_t key) {
    const auto it =
        std::find_if(filedNotes_.begin(), filedNotes_.end(), [&](const auto& filed) { return filed.first == key; });
    if (it == filedNotes_.end()) return {};
    // Moved out and erased, so loading the redirect's address again finds no notes.
    PageNotes notes = std::move(it->second);
    filedNotes_.erase(it);
    return notes;
}

void TIWApplication::GoToURL(std::string url) {
    const auto starts = [&](std::string_view p) {
        return url.size() > p.size() && std::equal(p.begin(), p.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    const bool path = url.size() > 1 && url[0] == '/' && url[1] != '/' && url[1] != '\\';
    // Without the cast, bytes from 0x80 up could be negative and count as control characters.
    const bool clean = std::none_of(
        url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' '; });
    if (!clean || !(path || starts("http://") || starts("https://")))
        throw EInvalidArgument("Cannot go to the address \"" + url + "\".");
    goToURL_ = std::move(url);
}

}  // namespace qor
