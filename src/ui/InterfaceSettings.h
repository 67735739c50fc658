#pragma once

// Choices of the shared interface kit that follow the user from window to window: when the lists show
// their scroll bars and whether video previews start muted. Kept under "AppleShowScrollBars" (a text)
// and "preview.video.muted" (a Boolean, or a text that reads as one); each is written only when it
// changes, so a value an older version stored in another form stays as it was.

#include "settings/SettingsRecord.h"

#include <QString>

#include <optional>
#include <span>

namespace tulvo {

struct InterfaceSettings {
    // The application's own choice of when scroll bars show ("WhenScrolling"); none: the desktop's.
    std::optional<QString> scrollBarsShown;
    // Video previews start muted.
    bool videoPreviewsMuted = true;

    bool operator==(const InterfaceSettings&) const = default;
    static std::span<const StoredField<InterfaceSettings>> storedFields();
};

} // namespace tulvo
