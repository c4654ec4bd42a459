// The popup menu's functions: the main menu's under "p_" names, with a state
// of their own, and the popup's bar and its placing beside the button. Each
// runs a method of the popup menu's engine (QVOPOPUPMENUUTIL.js, which binds
// these names once loaded). Served at /js/QVOPOPUPMENU.js.

var qvoPopupMenuEngine = null;

function qvoPopupMenu() {
  if (!qvoPopupMenuEngine) {
    qvoPopupMenuEngine = QVOMenuEngine({
      prefix: 'p_',
      showSubMenu: 'popupShowSubMenu',
      closeDelay: 400,
      // One kind of menu is open at a time: the main menu's root cell
      // returns to normal and its menus close.
      closeOther: function () {
        if (typeof hideAllMenus === 'function') {
          hideAllMenus();
          mOut();
        }
      }
    });
  }
  return qvoPopupMenuEngine;
}

var qvoMenuKinds = (window.qvoMenuKinds || []).concat([{
  get: function () { return qvoPopupMenu(); },
  names: {
    p_getBrowser: 'getBrowser', p_setProperties: 'setProperties', p_setPropsTier: 'setPropsTier',
    startPopupMenuBar: 'startPopupMenuBar', popupMenuLabel: 'popupMenuLabel', endPopupMenuBar: 'endPopupMenuBar',
    p_startMenu: 'startMenu', p_menuItem: 'menuItem', p_subMenuLabel: 'subMenuLabel', p_menuSpacer: 'menuSpacer',
    p_endMenu: 'endMenu', p_menuOver: 'menuOver', p_menuOut: 'menuOut', popupShowMenu: 'popupShowMenu',
    popupShowSubMenu: 'showSubMenu', p_menuItemHighlight: 'menuItemHighlight', p_menuItemNormal: 'menuItemNormal',
    p_hideAllMenus: 'hideAllMenus', p_hideAllMenusTier: 'hideAllMenusTier',
    p_showWindowedObjects: 'showWindowedObjects', p_fade: 'fade'
  }
}]);
