#pragma once
// The colour styles that the server-drawn controls and their web controls
// apply to their colours, and the interface through which a page asks a
// component to take one.
#include <cstdint>

namespace qor {

enum TQVOStyle : std::uint8_t {
    tsOffice2003Blue,
    tsOffice2003Silver,
    tsOffice2003Olive,
    tsOffice2003Classic,
    tsOffice2007Luna,
    tsOffice2007Obsidian,
    tsWindowsXP,
    tsWhidbey,
    tsCustom,
    tsOffice2007Silver,
    tsWindowsVista,
    tsWindows7,
    tsTerminal,
};

// Implemented by components that can take a colour style. The component's
// owner frees it; the interface never does.
class IComponentStyle {
public:
    virtual void SetComponentStyle(TQVOStyle AStyle) = 0;

protected:
    ~IComponentStyle() = default;
};

}  // namespace qor
