#include "platform/web/IWPageSettings.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// Shows the lock layer whenever the page form is submitted.
constexpr std::string_view kLockScript =
    "function IWStdLockOnSubmit(id) {\r"
    "  var f = getSubmitForm(), submit = f.submit;\r"
    "  f.submit = function () {\r"
    "    var l = document.getElementById(id);\r"
    "    if (l) l.style.display = 'block';\r"
    "    submit.call(f);\r"
    "  };\r"
    "}\r";

}  // namespace

TIWPageLock::TIWPageLock() {
    SetRenderSize(false);
    SetZIndex(2147483000);
}

TIWPageLock& TIWPageLock::Of(TIWAppForm& form) {
    if (auto* lock = dynamic_cast<TIWPageLock*>(form.FindComponent("IWPageLock"))) return *lock;
    return *form.CreateComponent<TIWPageLock>("IWPageLock");
}

std::unique_ptr<TIWHTMLTag> TIWPageLock::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWHTMLTag::CreateTag("DIV");
    std::string style = "position:fixed;left:0;top:0;width:100%;height:100%;cursor:wait;background:transparent;";
    style += lockUntilLoaded_ ? "display:block;" : "display:none;";
    tag->AddStringParam("style", style);
    if (lockUntilLoaded_) {
        AContext.AddToInitProc("document.getElementById('" + JSString(n) + "').style.display = 'none';");
    }
    if (lockOnSubmit_) {
        AContext.AddToJavaScriptOnce(kLockScript);
        AContext.AddToInitProc("IWStdLockOnSubmit('" + JSString(n) + "');");
    }
    return tag;
}

}  // namespace qor
