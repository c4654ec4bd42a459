#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TIWAppForm;

// The script part of the current asynchronous reply. Controls reach it
// through the current session (WebApplication()->CallBackResponse()).
// The scripts lie end to end in one buffer: a grid's reply is many calls,
// and one allocation per call was a good part of its cost.
class TIWCallBackResponse {
public:
    // Appends script to the reply's execute part. Text already wrapped as
    // "<![CDATA[" ... "]]>" is unwrapped first; the reply writer makes every
    // script CDATA-safe itself.
    void AddJavaScriptToExecute(std::string_view script);
    // Appends one script that write(out) appends to out, with no copy in
    // between; nothing is added when it writes nothing.
    template <class Write>
    void AddJavaScriptWith(Write&& write) {
        write(text_);
        EndScript(nullptr);
    }
    // As AddJavaScriptWith, for a script that names what only page has (a
    // control's objects): a full submit that leads to another page does not
    // carry it there.
    template <class Write>
    void AddPageScriptWith(const TIWAppForm* page, Write&& write) {
        write(text_);
        EndScript(page);
    }

    std::size_t ScriptCount() const { return ends_.size(); }
    std::string_view Script(std::size_t i) const;
    // The page the script belongs to; null when any page may run it.
    const TIWAppForm* ScriptPage(std::size_t i) const { return pages_[i]; }
    std::vector<std::string> Scripts() const;
    void Clear();

private:
    void EndScript(const TIWAppForm* page);

    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<const TIWAppForm*> pages_;
};

}  // namespace qor
