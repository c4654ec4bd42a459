#pragma once
// The navigation controls' keyboard script ("/js/QVONAVKEYS.js"): Enter
// and Space on elements marked data-qvokey, the focus mark, and link items
// that open their link and report the click.
#include "platform/web/IWPageContext.h"

namespace qor {

// Adds the script to the page being rendered.
void AddNavigationKeys(TIWBaseHTMLComponentContext& AContext);

}  // namespace qor
