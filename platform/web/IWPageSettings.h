#pragma once
// Page lock: a page can be locked (clicks and keys have no effect) while it
// loads and while a full submit is under way. The lock is a control of the
// page: a transparent layer over the whole window.
#include <memory>
#include <string_view>

#include "platform/web/IWAppForm.h"

namespace qor {

class TIWPageLock : public TIWControl {
public:
    TIWPageLock();

    bool LockUntilLoaded() const { return lockUntilLoaded_; }
    void SetLockUntilLoaded(bool v) { lockUntilLoaded_ = v; }
    bool LockOnSubmit() const { return lockOnSubmit_; }
    void SetLockOnSubmit(bool v) { lockOnSubmit_ = v; }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

    // The form's lock, created on first use under the name "IWPageLock".
    static TIWPageLock& Of(TIWAppForm& form);

    // The lock layer with the given id, as the page renders it for its own
    // LockUntilLoaded and LockOnSubmit.
    static std::unique_ptr<TIWHTMLTag> RenderLock(TIWBaseHTMLComponentContext& AContext, std::string_view id,
                                                  bool untilLoaded, bool onSubmit);

private:
    bool lockUntilLoaded_ = true;
    bool lockOnSubmit_ = true;
};

}  // namespace qor
