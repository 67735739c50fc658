#pragma once

// The sync sub-tab of the clipboard section, which the sync's own settings build: the section asks
// whether it is offered (a sub-tab that is not has no segment) and for its content when it is first
// shown.
//
// Main thread.

class QWidget;

namespace tulvo {

class SettingsNavigator;

class ClipboardSyncTab {
public:
    virtual ~ClipboardSyncTab() = default;

    virtual bool offersSyncTab() const = 0;
    // A page of its own that scrolls to the navigator's anchors, made as a child of `parent`; null
    // when not offered.
    virtual QWidget* makeSyncTab(SettingsNavigator& navigator, QWidget* parent) = 0;

protected:
    ClipboardSyncTab() = default;
    ClipboardSyncTab(const ClipboardSyncTab&) = default;
    ClipboardSyncTab& operator=(const ClipboardSyncTab&) = default;
};

} // namespace tulvo
