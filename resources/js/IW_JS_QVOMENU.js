// The main menu's functions, by the names that the server's output and the
// menu's markup call: they write the bar and its submenus while the page
// loads, open and close menus on the pointer's moves and clicks, and hand
// item clicks to the page's <menu>SubmitValue. Each runs a method of the
// main menu's engine (QVOMENUUTIL.js, which binds these names once loaded).
// Served at /js/QVOMENU.js.

var qvoMenuKinds = (window.qvoMenuKinds || []).concat([{
  get: function () { return qvoMainMenu(); },
  names: (function () {
    var map = {};
    ['getBrowser', 'setProperties', 'setPropsTier', 'startMenuBar', 'menuLabel', 'menuLabelBlank', 'endMenuBar',
     'startMenu', 'menuItem', 'subMenuLabel', 'menuSpacer', 'endMenu', 'menuOver', 'menuOut', 'mOut',
     'openMenu', 'openMenuBlank', 'showMenu', 'showMenuBlank', 'showSubMenu', 'menuItemHighlight',
     'menuItemNormal', 'raiseButton', 'pressedButton', 'normalButton', 'hideAllMenus', 'hideAllMenusTier',
     'showWindowedObjects', 'fade'].forEach(function (n) { map[n] = n; });
    return map;
  })()
}]);
