#include "platform/web/IWPageSettings.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// Above anything a page places itself.
constexpr int kLockZIndex = 2147483000;

// Shows the lock layers whenever the page form is submitted. A submit
// answered by a file leaves the page in place: the reply's cookie (see
// kDownloadCookie) unlocks it again. Page code may also release the lock
// and turn it off before such a submit: "ReleaseLock(); GActivateLock=false;".
constexpr std::string_view kLockScript =
    "var IWStdLocks = [], GActivateLock = true;\r"
    "function IWStdShowLocks(display) {\r"
    "  for (var i = 0; i < IWStdLocks.length; i++) {\r"
    "    var l = document.getElementById(IWStdLocks[i]);\r"
    "    if (l) l.style.display = display;\r"
    "  }\r"
    "}\r"
    "function ReleaseLock() { IWStdShowLocks('none'); }\r"
    "function IWStdDownloadCookie(value) {\r"
    "  document.cookie = 'IW_DOWNLOAD=' + value + '; path=' + IWSessionURL + '; SameSite=Strict' +\r"
    "    (value ? '' : '; max-age=0');\r"
    "}\r"
    "function IWStdLockOnSubmit(id) {\r"
    "  IWStdLocks.push(id);\r"
    "  if (IWStdLocks.length > 1) return;\r"
    "  var f = getSubmitForm(), submit = f.submit;\r"
    "  f.submit = function () {\r"
    "    IWStdDownloadCookie('');\r"
    "    if (GActivateLock) {\r"
    "      IWStdShowLocks('block');\r"
    "      var t = window.setInterval(function () {\r"
    "        if (document.cookie.indexOf('IW_DOWNLOAD=1') < 0) return;\r"
    "        window.clearInterval(t);\r"
    "        IWStdDownloadCookie('');\r"
    "        IWStdShowLocks('none');\r"
    "      }, 250);\r"
    "    }\r"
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
    if (untilLoaded) {
        const std::string hide = "document.getElementById('" + JSString(id) + "').style.display = 'none';";
        AContext.AddToInitProc(hide);
        // A script of its own takes the layer away once the page has loaded,
        // even when the page's scripts fail to parse or run.
        tag->Contents().AddTag("SCRIPT")->Contents().AddText("window.addEventListener('load', function () { " + hide +
                                                             " });");
    }
    if (onSubmit) {
        AContext.AddToJavaScriptOnce(kLockScript);
        AContext.AddToInitProc("IWStdLockOnSubmit('" + JSString(id) + "');");
    }
    return tag;
}

}  // namespace qor
