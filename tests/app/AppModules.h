#pragma once

// The running application's modules and their parts, as tests reach them through the delegate's
// resolver: null before the modules are made and for a module that was not added.

#include "app/AppDelegate.h"
#include "clipboardpanel/ClipboardPanelModule.h"
#include "cloudsync/CloudSyncModule.h"
#include "core/ModuleResolver.h"
#include "hotkeys/HotkeysModule.h"
#include "pinsession/PinnedStickerSnapshot.h"
#include "sync/SyncModule.h"

#include <QImage>

#include <optional>

namespace tulvo {

template <class M> M* moduleOf(const AppDelegate& delegate)
{
    const ModuleResolver* modules = delegate.modules();
    return modules ? modules->module<M>() : nullptr;
}

inline PanelWindowController* panelWindowOf(const AppDelegate& delegate)
{
    ClipboardPanelModule* panel = moduleOf<ClipboardPanelModule>(delegate);
    return panel ? panel->window() : nullptr;
}

inline ClipboardPanelViewModel* viewModelOf(const AppDelegate& delegate)
{
    ClipboardPanelModule* panel = moduleOf<ClipboardPanelModule>(delegate);
    return panel ? panel->viewModel() : nullptr;
}

inline PasteRoad* pasteRoadOf(const AppDelegate& delegate)
{
    ClipboardPanelModule* panel = moduleOf<ClipboardPanelModule>(delegate);
    return panel ? panel->pasteRoad() : nullptr;
}

inline std::optional<RunningApplication> capturedAppOf(const AppDelegate& delegate)
{
    ClipboardPanelModule* panel = moduleOf<ClipboardPanelModule>(delegate);
    return panel ? panel->capturedApp() : std::nullopt;
}

inline GlobalHotkeys* hotkeysOf(const AppDelegate& delegate)
{
    HotkeysModule* hotkeys = moduleOf<HotkeysModule>(delegate);
    return hotkeys ? hotkeys->hotkeys() : nullptr;
}

inline SyncWiring* syncOf(const AppDelegate& delegate)
{
    SyncModule* sync = moduleOf<SyncModule>(delegate);
    return sync ? sync->wiring() : nullptr;
}

inline SyncEngine* syncEngineOf(const AppDelegate& delegate)
{
    CloudSyncModule* sync = moduleOf<CloudSyncModule>(delegate);
    return sync ? sync->syncEngine().get() : nullptr;
}

// The picture an open pin shows, in RGB32; null for a pin of another kind. A shown pin keeps the
// bytes of its picture and lets the decoded copy go, so those bytes are decoded when it has.
inline QImage pinnedPictureOf(const PinnedStickerSnapshot& pin)
{
    const auto* image = pin.payload.as<PinnedImagePayload>();
    if (!image) return {};
    const QImage shown = image->image.isNull() ? QImage::fromData(image->data) : image->image;
    return shown.convertToFormat(QImage::Format_RGB32);
}

} // namespace tulvo
