#pragma once

// The desktop's clipboard and workspace, opened for recording copies: the general clipboard, and
// who is in front when something is copied. A service that cannot be opened comes back with the
// reason in words for people. Main thread.

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class GeneralPasteboard;
class Workspace;

class PasteboardOpening {
public:
    virtual ~PasteboardOpening() = default;

    virtual std::expected<std::shared_ptr<GeneralPasteboard>, QString> openPasteboard() = 0;
    virtual std::expected<std::shared_ptr<Workspace>, QString> openWorkspace() = 0;

protected:
    PasteboardOpening() = default;
    PasteboardOpening(const PasteboardOpening&) = default;
    PasteboardOpening& operator=(const PasteboardOpening&) = default;
};

} // namespace tulvo
