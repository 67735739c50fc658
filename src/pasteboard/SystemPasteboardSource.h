#pragma once

// The clipboard source over the desktop's general clipboard and the running applications.
//
// A read lists the types of every item first; a clipboard that carries a do-not-record marker is
// answered with that marker alone, without loading any data. Otherwise every type's data is read,
// the copy is attributed to the application named by the source marker (else the one in front),
// and the change count is read last, so a read can carry a later count than the one that caused it.
// Calls run synchronously on the caller's thread; no state is kept between them.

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

    // A display name for an application identifier; nothing when none is known.
    std::optional<QString> appName(const QString& bundleID) const;

private:
    std::shared_ptr<GeneralPasteboard> pasteboard_;
    std::shared_ptr<Workspace> workspace_;
    ReadCallback onRead_;
};

} // namespace tulvo
