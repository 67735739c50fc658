#pragma once

// What the clipboard panel asks of translation: the host of its clips' translations (the preview's
// pane, the row menu, the floating cards) and the views of the words' dictionary entries in the
// preview's pane. Translation offers it where the desktop lets it translate; without it the panel
// offers no translation.
//
// Main thread.

#include "panelview/ClipTranslationPane.h"

namespace tulvo {

class ClipTranslationHost;

class ClipboardPanelTranslation {
public:
    virtual ~ClipboardPanelTranslation() = default;

    // Outlives the panel.
    virtual ClipTranslationHost& clipTranslationHost() = 0;
    // The preview pane's dictionary entry views; they go before the host.
    virtual ClipDictionaryViewMaker clipDictionaryViews() = 0;

protected:
    ClipboardPanelTranslation() = default;
    ClipboardPanelTranslation(const ClipboardPanelTranslation&) = default;
    ClipboardPanelTranslation& operator=(const ClipboardPanelTranslation&) = default;
};

} // namespace tulvo
