#pragma once
// Helpers of the grid rendering tests: a page context of a test session,
// and checks by outside parties (Python's HTML tokenizer for nesting, node
// for script syntax).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "grid/StringGrid.h"
#include "platform/web/IWPageContext.h"
#include "testenv/TestApp.h"
#include "tests/testenv/Command.h"

namespace qor::test {

inline std::string WriteTemp(const std::string& text, const char* suffix) {
    std::string path = "/tmp/qor-grid-XXXXXX";
    path += suffix;
    const int fd = mkstemps(path.data(), static_cast<int>(std::string_view(suffix).size()));
    if (fd < 0) return {};
    close(fd);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Runs a command; what it printed, errors included, comes back.
inline std::string RunCheck(const std::string& cmd, int& rc) { return RunCommand(cmd + " 2>&1", rc); }

// "" when the fragment nests properly, else the checker's message.
inline std::string HtmlBalanceFault(const std::string& html, int minTables = 0) {
    const std::string path = WriteTemp(html, ".html");
    int rc = 0;
    std::string out = RunCheck("/usr/bin/python3 " + std::string(QOR_SOURCE_DIR) +
                                   "/tests/grid/tools/html_balance.py " + path + " " + std::to_string(minTables),
                               rc);
    std::filesystem::remove(path);
    return rc == 0 ? std::string() : (out.empty() ? "checker failed" : out);
}

// "" when node accepts the script's syntax, else node's message.
inline std::string ScriptSyntaxFault(const std::string& script) {
    const std::string path = WriteTemp(script, ".js");
    int rc = 0;
    std::string out = RunCheck("node --check " + path, rc);
    std::filesystem::remove(path);
    return rc == 0 ? std::string() : (out.empty() ? "node failed" : out);
}

// Everything a render handed to a page context, as one script text.
inline std::string ContextScript(const TIWPageContext& ctx) {
    std::string s;
    for (const std::string& once : ctx.JavaScriptOnce()) s += once + "\n";
    s += "function __init() {\n" + ctx.InitProc() + "\n}\n";
    s += "function __update() {\n" + ctx.UpdateInitProc() + "\n}\n";
    return s;
}

inline size_t CountOf(const std::string& s, std::string_view what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

// A string grid named Grid1 with `cols` columns and `rows` rows of texts
// "r<row>c<col>".
inline void FillGrid(TQorCustomAdvWebGrid& grid, int cols, int rows) {
    grid.SetName("Grid1");
    grid.Columns().Clear();
    for (int c = 0; c < cols; ++c) {
        auto* col = grid.Columns().AddDefault();
        col->SetTitle("Col " + std::to_string(c));
        col->SetWidth(80);
    }
    grid.SetTotalRows(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) grid.SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
}

// Renders inside a test session.
struct GridRender {
    explicit GridRender(TIWBrowser browser = TIWBrowser::brChrome) : app(browser) {}
    std::string Table(TQorCustomWebGrid& grid, bool partial = false) {
        ctx = std::make_unique<TIWPageContext>(&app.Session(), app.Session().Browser(), partial);
        return app.InSession([&] { return grid.RenderGridTable(true, *ctx); });
    }
    std::string Html(TQorCustomWebGrid& grid, bool partial = false) {
        ctx = std::make_unique<TIWPageContext>(&app.Session(), app.Session().Browser(), partial);
        return app.InSession([&] { return grid.RenderHTML(*ctx)->Render(); });
    }
    TestApp app;
    std::unique_ptr<TIWPageContext> ctx;
};

}  // namespace qor::test
