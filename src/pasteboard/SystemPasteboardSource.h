#pragma once

// The clipboard source over the desktop's general clipboard and the running applications.
//
// A read takes the change count and asks the clipboard where that copy came from, then lists the
// types of every item; a clipboard that carries a do-not-record marker is answered with that marker
// alone, without loading any data. Otherwise every type's data is read and the copy is attributed
// to the application that made it, as it was at the moment of the copy: the application of the
// process that took the clipboard, else that of the window active then; only when the clipboard
// cannot tell where the copy came from, the application in front at reading time. A source marker
// names another application as the source, as before. The change count is read again when the data
// is in, so a read can carry a later count than the one that caused it. readContent() leaves the
// attribution (and the read callback) to the step it returns, which asks the workspace only. Calls
// run synchronously on the caller's thread; no state is kept between them.

#include "core/ClipItem.h"
#include "pasteboard/PasteboardSource.h"
#include "platform/GeneralPasteboard.h"
#include "platform/Workspace.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class SystemPasteboardSource final : public PasteboardSource {
public:
    // Called with the representations of each unmarked read before it is attributed, so that access
    // to the copied files can be kept (never for a marked clipboard).
    using ReadCallback = std::function<void(const std::vector<Representation>&)>;

    SystemPasteboardSource(std::shared_ptr<GeneralPasteboard> pasteboard,
                           std::shared_ptr<Workspace> workspace, ReadCallback onRead = {});

    int changeCount() const override;
    RawPasteboard read() override;
    ContentRead readContent() override;
    // The content the clipboard kept for that copy (see GeneralPasteboard::keptItems), marked or
    // attributed as a read now would be, from the copy's own origin.
    std::optional<ContentRead> readContent(int changeCount) override;
    // The general clipboard's change events.
    Subscription observeChanges(std::function<void()> onChange) override;

    // A display name for an application identifier; nothing when none is known.
    std::optional<QString> appName(const QString& bundleID) const;

private:
    // `items` read for the copy of `changeCount` (the clipboard's count after the read), which
    // came from `origin`.
    ContentRead contentOf(std::vector<GeneralPasteboard::Item> items, int changeCount,
                          const std::optional<CopyOrigin>& origin);
    // The application that made the copy from `origin`.
    std::optional<RunningApplication> copyingApplication(const CopyOrigin& origin);

    std::shared_ptr<GeneralPasteboard> m_pasteboard;
    std::shared_ptr<Workspace> m_workspace;
    ReadCallback m_onRead;
};

} // namespace tulvo
