// State of the main menu in the page: how many menu numbers the page's main
// menus use (each menu raises it to its own count), and the main menu's
// engine, made on first use with the main menu's settings. Served at
// /js/QVOMENUSETTINGS.js.

var numMenus = 14;

var qvoMainMenuEngine = null;

function qvoMainMenu() {
  if (!qvoMainMenuEngine) {
    qvoMainMenuEngine = QVOMenuEngine({
      prefix: '',
      showSubMenu: 'showSubMenu',
      closeDelay: 600,
      // One kind of menu is open at a time.
      closeOther: function () { if (typeof p_hideAllMenus === 'function') p_hideAllMenus(); }
    });
  }
  return qvoMainMenuEngine;
}
