#include "platform/web/IWPageSettings.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// Above anything a page places itself.
constexpr int kLockZIndex = 2147483000;

// Shows the lock layer whenever the page form is submitted. A submit whose
// reply is no page (a file) releases the lock and turns it off first:
// "ReleaseLock(); GActivateLock=false;".
constexpr std::string_view kLockScript =
    "var GActivateLock = true, GLockLayerId = null;\r"
    "function ReleaseLock() {\r"
    "  var l = GLockLayerId ? document.getElementById(GLockLayerId) : null;\r"
    "  if (l) l.style.display = 'none';\r"
    "}\r"
    "function IWStdLockOnSubmit(id) {\r"
    "  GLockLayerId = id;\r"
    "  var f = getSubmitForm(), submit = f.submit;\r"
    "  f.submit = function () {\r"
    "    var l = document.getElementById(id);\r"
    "    if (l && GActivateLock) l.style.display = 'block';\r"
    "    submit.call(f);\r"
    "  };\r"
    "}\r";

}  // namespace

TIWPageLock::TIWPageLock() {
    SetRenderSize(false);
    SetZIndex(kLockZIndex);
}

TIWPageLock& TIWPageLock::Of(TIWAppForm& form) {
    if (auto* lock = dynamic_cast<TIWPageLock*>(form.FindComponent("IWPageLock"))) return *lock;
    return *form.CreateComponent<TIWPageLock>("IWPageLock");
}

std::unique_ptr<TIWHTMLTag> TIWPageLock::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    return RenderLock(AContext, HTMLName(), lockUntilLoaded_, lockOnSubmit_);
}

std::unique_ptr<TIWHTMLTag> TIWPageLock::RenderLock(TIWBaseHTMLComponentContext& AContext, std::string_view id,
                                                    bool untilLoaded, bool onSubmit) {
    auto tag = TIWHTMLTag::CreateTag("DIV");
    tag->AddStringParam("id", id);
    std::string style =
        "position:fixed;left:0;top:0;width:100%;height:100%;cursor:wait;background:transparent;z-index:";
    style += std::to_string(kLockZIndex);
    style += ';';
    style += untilLoaded ? "display:block;" : "display:none;";
    tag->AddStringParam("style", style);
    if (untilLoaded) AContext.AddToInitProc("document.getElementById('" + JSString(id) + "').style.display = 'none';");
    if (onSubmit) {
        AContext.AddToJavaScriptOnce(kLockScript);
        AContext.AddToInitProc("IWStdLockOnSubmit('" + JSString(id) + "');");
    }
    return tag;
}

}  // namespace qor
