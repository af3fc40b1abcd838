// A form as its stored description gives it: the controls with their place,
// size, caption and font, the tab order, and the stored properties of the
// form's components. Made at build time from the form's .ui file; every
// visual back end builds its forms from one of these.
#pragma once

#include <cstring>
#include <span>

namespace platform {

enum class TControlKind { Button, Memo };

struct TControlDescription {
    const char* name;
    TControlKind kind;
    int left, top, width, height;  // in pixels of the form's client area
    const char* caption;
    const char* fontName;  // empty: the form's
    int fontPixelSize;     // 0: the form's
    // Memos only.
    bool verticalScrollBar;
    bool horizontalScrollBar;
    bool wordWrap;
    bool wantTabs;  // false: the Tab key moves the focus
};

struct TStoredProperty {
    const char* name;  // component.property
    const char* value;
};

struct TFormDescription {
    const char* name;
    const char* caption;
    int clientWidth, clientHeight;
    const char* fontName;
    int fontPixelSize;
    bool dialogFrame;   // fixed size, no minimise or maximise button
    bool screenCenter;  // placed at the screen's centre when first shown
    std::span<const TControlDescription> controls;  // in the stored order
    std::span<const char* const> tabOrder;
    std::span<const TStoredProperty> properties;

    // The stored value of a component's property, or nullptr.
    const char* Property(const char* property) const
    {
        for (const TStoredProperty& stored : properties)
            if (std::strcmp(stored.name, property) == 0)
                return stored.value;
        return nullptr;
    }
};

}  // namespace platform
