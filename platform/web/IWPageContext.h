#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/web/IWBrowser.h"

namespace qor {

class TIWApplication;

// What the controls add to the page while it renders: script files,
// start-up code, once-only script, validations and extra header lines. One
// context serves one full page or one asynchronous reply.
class TIWPageContext {
public:
    TIWPageContext(TIWApplication* application, TIWBrowser browser, bool partialUpdate)
        : application_(application), browser_(browser), partialUpdate_(partialUpdate) {
        initProc_.reserve(1024);
    }

    TIWApplication* WebApplication() const { return application_; }
    TIWBrowser Browser() const { return browser_; }
    // True while an asynchronous reply renders (start-up code then goes to
    // AddToUpdateInitProc and script files are not added).
    bool IsPartialUpdate() const { return partialUpdate_; }

    // A script file of the page; each path once, in order of first use.
    void AddScriptFile(std::string_view path);
    // Statements run once the page has loaded.
    void AddToInitProc(std::string_view script);
    // Statements run after an asynchronous reply has been applied.
    void AddToUpdateInitProc(std::string_view script);
    // Script added to the page's script block once (equal texts once).
    void AddToJavaScriptOnce(std::string_view script);
    // A check that a validating submit runs first: when the script expression
    // `condition` is true (the input is invalid), the submit stops and
    // `message` is shown.
    void AddValidation(std::string_view condition, std::string_view message);
    // Raw lines for the page head (style blocks, meta tags).
    void AddToExtraHeader(std::string_view text) { extraHeader_ += text; }
    std::string& ExtraHeader() { return extraHeader_; }

    const std::vector<std::string>& ScriptFiles() const { return scriptFiles_; }
    const std::string& InitProc() const { return initProc_; }
    const std::string& UpdateInitProc() const { return updateInitProc_; }
    const std::vector<std::string>& JavaScriptOnce() const { return javaScriptOnce_; }
    struct Validation {
        std::string condition;
        std::string message;
    };
    const std::vector<Validation>& Validations() const { return validations_; }

private:
    static void AppendStatement(std::string& to, std::string_view script);

    TIWApplication* application_;
    TIWBrowser browser_;
    bool partialUpdate_;
    std::vector<std::string> scriptFiles_;
    std::unordered_set<std::string> scriptFileSet_;
    std::string initProc_;
    std::string updateInitProc_;
    // Few per page: found again by a scan, without a hashed copy of each.
    std::vector<std::string> javaScriptOnce_;
    std::vector<Validation> validations_;
    std::string extraHeader_;
};

using TIWComponent40Context = TIWPageContext;
using TIWBasePageContext = TIWPageContext;
// One render context serves the page and its components.
using TIWBaseHTMLComponentContext = TIWPageContext;

}  // namespace qor
