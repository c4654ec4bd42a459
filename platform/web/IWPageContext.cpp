/*
 * Collects what the controls add while a page renders: script files and once-only scripts without
 * repeats, start-up statements closed and joined into one text, and validations in the order they
 * were added.
 */
#include "platform/web/IWPageContext.h"

namespace qor {

void TIWPageContext::AddScriptFile(std::string_view path) {
    if (path.empty()) return;
    // The set tells whether the path is new; the vector keeps the order of first use.
    auto [it, inserted] = scriptFileSet_.emplace(path);
    if (inserted) scriptFiles_.push_back(*it);
}

void TIWPageContext::AppendStatement(std::string& to, std::string_view script) {
    if (script.empty()) return;
    to += script;
    // Statements are joined by line breaks, which do not end a statement
    // followed by "(": each one is closed here.
    const auto last = script.find_last_not_of(" \t\r\n");
    // "a()" becomes "a();" and a line break, while a script of blanks only gets no semicolon.
    if (last != std::string_view::npos && script[last] != ';') to += ';';
    if (script.back() != '\n' && script.back() != '\r') to += '\n';
}

void TIWPageContext::AddToInitProc(std::string_view script) { AppendStatement(initProc_, script); }

void TIWPageContext::AddToUpdateInitProc(std::string_view script) { AppendStatement(updateInitProc_, script); }

void TIWPageContext::AddToJavaScriptOnce(std::string_view script) {
    if (script.empty()) return;
    for (const std::string& once : javaScriptOnce_)
        if (once == script) return;
    javaScriptOnce_.emplace_back(script);
}

void TIWPageContext::AddValidation(std::string_view condition, std::string_view message) {
    validations_.push_back(Validation{std::string(condition), std::string(message)});
}

}  // namespace qor
