// Fuzz target for what a browser sends: the request target and the body go
// through URL decoding, form parsing and session-path parsing as the server
// does it, then through the request engine of a session with a page of
// standard controls. Nothing may crash, the parsers keep their round trips
// and limits, and the session still serves its page afterwards.
//
// Input: byte 0 picks the kind of request (page, submit, callback, or the
// sub-path of the target) and the browser; then the target line, "\n", and
// the body.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWCompMemo.h"
#include "platform/web/IWCompRadioGroup.h"
#include "platform/web/IWCompTimer.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWRequest.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"

namespace {

using namespace qor;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

class TFuzzSecondPage : public TIWAppForm {
public:
    TFuzzSecondPage() {
        SetTitle("Second");
        CreateComponent<TIWLabel>("Label2")->SetCaption("second");
    }
};

// One control of each kind whose state a request can change, events that
// echo posted text into other controls, and a button that switches pages.
class TFuzzPage : public TIWAppForm {
public:
    TFuzzPage() {
        SetTitle("Fuzz");
        SetLockUntilLoaded(true);
        SetLockOnSubmit(true);
        auto* label = CreateComponent<TIWLabel>("Label1");
        auto* edit = CreateComponent<TIWEdit>("Edit1");
        edit->SetText("text");
        edit->SetMaxLength(50);
        auto* memo = CreateComponent<TIWMemo>("Memo1");
        memo->Lines().Add("one");
        auto* list = CreateComponent<TIWListbox>("List1");
        list->SetMultiSelect(true);
        for (const char* s : {"a", "b", "c"}) list->Items().Add(s);
        auto* combo = CreateComponent<TIWComboBox>("Combo1");
        for (const char* s : {"x", "y"}) combo->Items().Add(s);
        auto* check = CreateComponent<TIWCheckBox>("Check1");
        check->SetCaption("check");
        auto* radio = CreateComponent<TIWRadioGroup>("Radio1");
        for (const char* s : {"r1", "r2", "r3"}) radio->Items().Add(s);
        auto* timer = CreateComponent<TIWTimer>("Timer1");
        timer->SetInterval(1000);
        timer->OnAsyncTimer = [label](TIWControl&, TStringList& params) { label->SetCaption(params.Text()); };
        auto* echo = CreateComponent<TIWButton>("Echo");
        echo->OnAsyncClick = [label, edit, memo](TIWControl&, TStringList&) {
            label->SetCaption(edit->Text());
            memo->Lines().Add(edit->Text());
        };
        echo->OnClick = [label, list](TIWControl&) { label->SetCaption(list->Items().Text()); };
        list->OnAsyncChange = [label](TIWControl&, TStringList&) { label->SetCaption("changed"); };
        auto* plain = CreateComponent<TIWRegion>("Plain");
        plain->OnAsyncClick = [](TIWControl& sender, TStringList&) { sender.Font().SetBold(!sender.Font().Bold()); };
        auto* switcher = CreateComponent<TIWButton>("Switch");
        switcher->OnAsyncClick = [](TIWControl&, TStringList&) { Switch(); };
        switcher->OnClick = [](TIWControl&) { Switch(); };
    }

    static void Switch() {
        TIWApplication* app = qor::WebApplication();
        TIWAppForm* old = app->ActiveForm();
        app->CreateForm<TFuzzSecondPage>()->Show();
        old->Release();
    }
};

constexpr std::string_view kSessionId = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kUserAgents[] = {
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0",
};

std::string& CacheRoot() {
    static std::string root = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-fuzz-web-XXXXXX").string();
        Check(mkdtemp(tmpl.data()) != nullptr);
        return tmpl;
    }();
    return root;
}

// Decoding either succeeds with text that encodes and decodes to itself, or
// fails; it never grows beyond one replacement character per input byte.
void CheckDecode(std::string_view s) {
    for (const bool plus : {false, true}) {
        std::string decoded;
        if (!URLDecode(s, decoded, plus)) continue;
        Check(decoded.size() <= 3 * s.size());
        std::string again;
        Check(URLDecode(URLEncode(decoded), again, false));
        Check(again == decoded);
    }
}

// Parsing stays within its limit, and the fields written back parse to the
// same fields.
bool ParseFields(std::string_view s, std::vector<TIWField>& out) {
    if (!ParseURLEncoded(s, out, kMaxRequestFields)) return false;
    Check(out.size() <= kMaxRequestFields);
    std::string written;
    for (const auto& [k, v] : out) {
        if (!written.empty()) written += '&';
        written += URLEncode(k);
        written += '=';
        written += URLEncode(v);
    }
    std::vector<TIWField> again;
    Check(ParseURLEncoded(written, again, kMaxRequestFields));
    Check(again == out);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TIWAppForm::SetAsMainForm<TFuzzPage>();
    CacheRoot();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(CacheRoot(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned flags = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nl = input.find('\n');
    const std::string_view target = input.substr(0, nl);
    const std::string_view body = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);

    CheckDecode(target);
    CheckDecode(body);

    const std::size_t q = target.find('?');
    const std::string_view rawPath = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    TIWSessionPath sp;
    const bool isSessionPath = ParseSessionPath(rawPath, sp);
    if (isSessionPath) {
        Check(sp.id.size() == kSessionId.size());
        Check(rawPath.substr(1, sp.id.size()) == sp.id);
        Check(sp.bare ? sp.subPath.empty() && rawPath.size() == 1 + sp.id.size()
                      : rawPath.substr(rawPath.size() - sp.subPath.size()) == sp.subPath);
    }

    TIWRequest request;
    if (!ParseFields(query, request.query) || !ParseFields(body, request.fields)) return 0;
    switch (flags & 3) {
        case 0:
            request.method = "GET";
            break;
        case 1:
            request.method = "POST";
            break;
        case 2:
            request.method = "POST";
            request.subPath = "callback";
            break;
        default:
            request.method = body.empty() ? "GET" : "POST";
            if (isSessionPath) request.subPath = std::string(sp.subPath);
            break;
    }
    request.userAgent = kUserAgents[(flags >> 2) & 1];

    static TIWServerControllerBase controller;
    TIWApplication app(std::string(kSessionId), "127.0.0.1", BrowserFromUserAgent(kUserAgents[0]),
                       CacheRoot() + "/" + std::string(kSessionId), "/" + std::string(kSessionId) + "/");
    TIWRequest first;
    first.userAgent = kUserAgents[0];
    TIWReply reply;
    ServeSessionRequest(app, controller, first, reply);
    Check(reply.status == 200);
    // The browser check is on for some inputs.
    if (flags & 8) app.ActiveForm()->SetBrowserSecurityCheck(true);

    ServeSessionRequest(app, controller, request, reply);
    if (request.subPath == "callback" && reply.status == 200) {
        Check(reply.body.rfind("<?xml", 0) == 0);
        Check(reply.body.size() >= 12 && reply.body.compare(reply.body.size() - 12, 12, "</response>\n") == 0);
    }
    // Whatever came before, the session serves its page.
    ServeSessionRequest(app, controller, first, reply);
    Check(reply.status == 200);
    Check(reply.body.find("id=\"SubmitForm\"") != std::string::npos);
    return 0;
}
