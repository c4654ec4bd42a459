// The five menu client scripts: registered at their paths, embedded, and
// accepted by node; the popup's element functions are the main menu's text.
#include <gtest/gtest.h>

#include <string>

#include "controls/navigation/MenuBase.h"
#include "foundation/Common.h"
#include "platform/web/IWServer.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

TEST(MenuScripts, ServedAtTheirPathsAndParse) {
    RegisterMenuScripts();
    const struct {
        const char* path;
        const char* resource;
    } scripts[] = {
        {"/js/QVOMENU.js", "IW_JS_QVOMENU"},
        {"/js/QVOMENUSETTINGS.js", "IW_JS_QVOMENUSETTINGS"},
        {"/js/QVOMENUUTIL.js", "IW_JS_QVOMENUUTIL"},
        {"/js/QVOPOPUPMENU.js", "IW_JS_QVOPOPUPMENU"},
        {"/js/QVOPOPUPMENUUTIL.js", "IW_JS_QVOPOPUPMENUUTIL"},
    };
    std::string all;
    for (const auto& s : scripts) {
        EXPECT_EQ(TIWServer::InternalFileResource(s.path), s.resource);
        const std::string text = LoadResourceText(s.resource);
        EXPECT_GT(text.size(), 100u) << s.resource;
        EXPECT_TRUE(test::NodeAccepts(text)) << s.resource;
        all += text + "\n";
    }
    EXPECT_EQ(LoadResourceText("IW_JS_QVOPOPUPMENUUTIL"), LoadResourceText("IW_JS_QVOMENUUTIL"));

    // Loaded together in a page's order, every name the server's output and
    // the markup call is a function.
    // Run as a browser runs page scripts: top-level names are global.
    const test::TempFile scriptsFile(all, ".js");
    const std::string out = test::RunNode(
        "globalThis.window = globalThis;\n"
        "globalThis.addEventListener = function () {};\n"
        "require('vm').runInThisContext(require('fs').readFileSync('" +
        scriptsFile.Path() + "', 'utf8'));\n" + R"JS(
var names = ['getBrowser', 'setProperties', 'setPropsTier', 'startMenuBar', 'menuLabel', 'menuLabelBlank',
  'endMenuBar', 'startMenu', 'menuItem', 'subMenuLabel', 'menuSpacer', 'endMenu', 'changeObjectVisibility',
  'hideAllMenus', 'showMenu', 'menuOver', 'menuOut', 'openMenu', 'openMenuBlank', 'showMenuBlank', 'showSubMenu',
  'menuItemHighlight', 'menuItemNormal', 'pressedButton', 'p_getBrowser', 'p_setProperties', 'p_setPropsTier',
  'startPopupMenuBar', 'popupMenuLabel', 'endPopupMenuBar', 'p_startMenu', 'p_menuItem', 'p_subMenuLabel',
  'p_menuSpacer', 'p_endMenu', 'p_hideAllMenus', 'p_menuOver', 'p_menuOut', 'popupShowMenu', 'popupShowSubMenu',
  'p_menuItemHighlight', 'p_menuItemNormal', 'getElementLeft', 'getElementTop'];
process.stdout.write(names.filter(function (n) { return typeof globalThis[n] !== 'function'; }).join(','));
)JS");
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace qor
