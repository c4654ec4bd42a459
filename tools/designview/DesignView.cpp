// Paints the design view of demonstration pages into PNG files: each page
// is built in a session of its own (no server runs), its controls are laid
// out and each one paints its design-view picture at its place. It sits
// beside the demonstration program and reads the same files.
//
//   qor_designview --all --out DIR          every page, DIR/<PageClass>.png
//   qor_designview --page NAME --out FILE   one page
//   qor_designview --page NAME --control NAME --out FILE
//   qor_designview --list                   the page names
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/GridDemo.h"
#include "demo/LeftFrame.h"
#include "demo/Units.h"
#include "platform/data/DemoDatabases.h"
#include "platform/graphics/PaintCanvas.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWServerController.h"

namespace {

using namespace qor;

// Bounds of a page picture.
constexpr int kMinPageWidth = 200, kMinPageHeight = 100;
constexpr int kMaxPageSide = 4000;
constexpr const char* kSessionId = "00000000000000000000000000000000";

struct TPage {
    std::string Name;
    TIWAppFormClass Class;
};

// Every registered page the menu opens, once, and the start page.
std::vector<TPage> DemoPages() {
    std::vector<TPage> pages;
    for (int i = 0; i < kDemoMenuItemCount; ++i) {
        const TDemoMenuEntry* entry = DemoMenuEntry(i);
        TIWAppFormClass page = DemoPageClass(i);
        if (!entry || !page) continue;
        const std::string name(entry->PageClass);
        if (std::none_of(pages.begin(), pages.end(), [&](const TPage& p) { return p.Name == name; }))
            pages.push_back({name, std::move(page)});
    }
    if (TIWAppFormClass main = TIWAppForm::MainFormClass()) pages.insert(pages.begin(), {"TformMain", main});
    return pages;
}

bool NameMatches(const std::string& pageName, const std::string& asked) {
    return SameText(pageName, asked) || SameText(pageName, "Tform" + asked);
}

// A throw-away session whose cache folder goes with it.
class TDesignSession {
public:
    TDesignSession() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-designview-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
        root_ = tmpl;
        // The demonstration's own controller, as its pages expect one.
        controller_ = TIWServerControllerBase::CreateServerController();
        controller_->SetCacheDir(root_ + "/_server");
        std::filesystem::create_directories(controller_->CacheDir());
        SetGServerController(controller_.get());
        app_ = std::make_unique<TIWApplication>(kSessionId, "127.0.0.1", TIWBrowser::brChrome, root_ + "/" + kSessionId,
                                                std::string("/") + kSessionId + "/");
    }
    ~TDesignSession() {
        app_.reset();
        SetGServerController(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TIWApplication& App() { return *app_; }

private:
    std::string root_;
    std::unique_ptr<TIWServerControllerBase> controller_;
    std::unique_ptr<TIWApplication> app_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Paints one page (or one control of it) into a PNG file.
void PaintPage(const TPage& page, const std::string& control, const std::string& out) {
    TDesignSession session;
    TIWSessionScope scope(&session.App());
    ScopedFormatSettings settings(session.App().FormatSettings());
    SwitchDemoPage(session.App(), page.Class);
    TIWAppForm* form = session.App().ActiveForm();
    if (!form) throw std::runtime_error("the page " + page.Name + " did not open");
    form->AlignControls();
    if (!control.empty()) {
        int x = 0, y = 0;
        TIWControl* target = FindDesignControl(*form, control, x, y);
        if (!target) throw std::runtime_error("the page " + page.Name + " has no visible control " + control);
        TPaintCanvas canvas(std::clamp(target->Width(), 1, kMaxPageSide),
                            std::clamp(target->Height(), 1, kMaxPageSide));
        target->PaintDesign(canvas);
        PaintDesignTree(*target, canvas);
        WriteFile(out, canvas.EncodePng());
        return;
    }
    const TRect extent = DesignExtent(*form);
    TPaintCanvas canvas(std::clamp(extent.Right, kMinPageWidth, kMaxPageSide),
                        std::clamp(extent.Bottom, kMinPageHeight, kMaxPageSide),
                        form->BackgroundColor() == clNone ? clWhite : form->BackgroundColor());
    PaintDesignTree(*form, canvas);
    WriteFile(out, canvas.EncodePng());
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qor_designview --all --out DIR\n"
                 "       qor_designview --page NAME [--control NAME] --out FILE.png\n"
                 "       qor_designview --list\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string page, control, out;
    bool all = false, list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--all")
            all = true;
        else if (arg == "--list")
            list = true;
        else if (arg == "--page" && hasValue)
            page = argv[++i];
        else if (arg == "--control" && hasValue)
            control = argv[++i];
        else if (arg == "--out" && hasValue)
            out = argv[++i];
        else
            return Usage();
    }
    if (!list && (out.empty() || all == !page.empty() || (all && !control.empty()))) return Usage();

    InitializeDemoUnits();
    int failures = 0;
    try {
        // The database pages read them beside the program, as the server's do.
        EnsureDemoDatabases(DemoAppPath());
    } catch (const Exception& e) {
        std::fprintf(stderr, "The demonstration databases are not available: %s\n", e.Message().c_str());
    }
    const std::vector<TPage> pages = DemoPages();
    if (list) {
        for (const TPage& p : pages) std::printf("%s\n", p.Name.c_str());
    } else {
        bool found = false;
        if (all) std::filesystem::create_directories(out);
        for (const TPage& p : pages) {
            if (!all && !NameMatches(p.Name, page)) continue;
            found = true;
            const std::string file = all ? (std::filesystem::path(out) / (p.Name + ".png")).string() : out;
            try {
                PaintPage(p, control, file);
                std::printf("%s\n", file.c_str());
            } catch (const Exception& e) {
                std::fprintf(stderr, "%s: %s\n", p.Name.c_str(), e.Message().c_str());
                ++failures;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", p.Name.c_str(), e.what());
                ++failures;
            }
            if (!all) break;
        }
        if (!found) {
            std::fprintf(stderr, "no page named %s; --list shows them\n", page.c_str());
            ++failures;
        }
    }
    FinalizeDemoUnits();
    return failures ? 1 : 0;
}
