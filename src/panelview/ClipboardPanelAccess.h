#pragma once

// What the settings pages of the clipboard section reach of the running panel: its view model (the
// categories, the snippets, the history's sheets), the applications' icons it draws and the services
// its previews share.
//
// Main thread.

namespace tulvo {

class ClipboardPanelViewModel;
class SourceAppIcon;
struct PreviewServices;

class ClipboardPanelAccess {
public:
    virtual ~ClipboardPanelAccess() = default;
    // Null before the panel started and without a history.
    virtual ClipboardPanelViewModel* viewModel() const = 0;
    // Null before the panel started.
    virtual SourceAppIcon* appIcons() const = 0;
    virtual PreviewServices previewServices() const = 0;
};

} // namespace tulvo
