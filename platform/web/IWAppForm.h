#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/web/IWControl.h"

namespace qor {

class TIWApplication;
class TIWAppForm;

// A page class: makes a new page of that class (in the current session).
struct TIWAppFormClass {
    std::function<std::unique_ptr<TIWAppForm>()> Create;
    explicit operator bool() const { return static_cast<bool>(Create); }
    template <class T>
    static TIWAppFormClass Of() {
        return TIWAppFormClass{[] { return std::unique_ptr<TIWAppForm>(std::make_unique<T>()); }};
    }
};

// A page. Its constructor creates its components (owned by the page) and
// sets their properties; the page belongs to the session current at
// construction.
class TIWAppForm : public TIWControl {
public:
    TIWAppForm();
    ~TIWAppForm() override;

    bool IsContainer() const override { return true; }

    const std::string& Title() const { return title_; }
    void SetTitle(std::string v) { title_ = std::move(v); }
    // A style sheet of the files folder, linked from the page head.
    const std::string& StyleSheet() const { return styleSheet_; }
    void SetStyleSheet(std::string fileName) { styleSheet_ = std::move(fileName); }
    TColor BackgroundColor() const { return background_; }
    void SetBackgroundColor(TColor v) { background_ = v; }
    bool RenderInvisibleControls() const { return renderInvisible_; }
    void SetRenderInvisibleControls(bool v) { renderInvisible_ = v; }
    // The page is locked (a layer over the window takes clicks and keys)
    // until it has loaded, and from a full submit until the next page comes.
    bool LockUntilLoaded() const { return lockUntilLoaded_; }
    void SetLockUntilLoaded(bool v) { lockUntilLoaded_ = v; }
    bool LockOnSubmit() const { return lockOnSubmit_; }
    void SetLockOnSubmit(bool v) { lockOnSubmit_ = v; }
    // Every browser is served, so the check only refuses requests from
    // another browser family than the one that started the session.
    bool BrowserSecurityCheck() const { return browserSecurityCheck_; }
    void SetBrowserSecurityCheck(bool v) { browserSecurityCheck_ = v; }

    TIWApplication* WebApplication() const { return application_; }
    // The page's number in its session, unique among the session's pages
    // (0 until the session adopts it). Every rendered page posts it back, so
    // that an action of a page the session no longer shows is known.
    unsigned PageID() const { return pageID_; }
    // The size of the page's last render. The next render reserves it at
    // once: a page of 100 KB grown by doublings is copied and touches fresh
    // memory at each one.
    std::size_t LastPageBytes() const { return lastPageBytes_; }
    void SetLastPageBytes(std::size_t bytes) { lastPageBytes_ = bytes; }

    // Makes this page the session's active page; it renders as the reply.
    void Show();
    // Frees the page after the current request.
    void Release();

    // Fired once by the session after the page was constructed.
    std::function<void(TIWAppForm& Sender)> OnCreate;
    // Fired once by the session just before it frees the page (after a page
    // switch released it, or at the session's end), inside the request
    // boundary: what it raises is logged and the page is freed all the same.
    std::function<void(TIWAppForm& Sender)> OnDestroy;

    // Every control the page owns, directly or through frames, in creation
    // order.
    std::vector<TIWControl*> AllControls() const;

    // The start page of every new session; the last call wins.
    static void SetAsMainForm(TIWAppFormClass formClass);
    template <class T>
    static void SetAsMainForm() {
        SetAsMainForm(TIWAppFormClass::Of<T>());
    }
    static TIWAppFormClass MainFormClass();

private:
    std::string title_;
    std::string styleSheet_;
    TColor background_ = clNone;
    bool renderInvisible_ = false;
    bool lockUntilLoaded_ = false, lockOnSubmit_ = false, browserSecurityCheck_ = false;
    TIWApplication* application_;
    unsigned pageID_ = 0;
    std::size_t lastPageBytes_ = 0;
    friend class TIWApplication;
};

}  // namespace qor
