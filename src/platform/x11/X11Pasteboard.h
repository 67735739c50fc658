#pragma once

// The general clipboard of an X11 display (the CLIPBOARD selection), over a connection of its own.
//
// A hidden window of ours requests the clipboard's targets and data and serves our own writes; one
// event thread watches owner changes (XFixes), answers requests for our content and hands the
// replies to a waiting reader. Every member may be called from any thread.
//
// The connection is its own, not the shared X11Connection, because that event thread waits for and
// reads every event that arrives on it: on the shared connection it would race the other reader
// there (X11Connection::serverTime) for events, and either could lose what the other waits for.

#include "platform/GeneralPasteboard.h"
#include "platform/x11/X11Error.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class X11Pasteboard final : public GeneralPasteboard {
public:
    // Connects to `display` ($DISPLAY when empty). Fails with what went wrong when there is no
    // display or it lacks the XFixes extension.
    static std::expected<std::unique_ptr<X11Pasteboard>, X11Error> open(const QString& display = {});

    ~X11Pasteboard() override;
    X11Pasteboard(const X11Pasteboard&) = delete;
    X11Pasteboard& operator=(const X11Pasteboard&) = delete;

    // Moves when another client takes the clipboard, and by one for each of our own writes. An owner
    // that quits empties the clipboard without moving it: nothing new was copied.
    int changeCount() const override;
    // Reads the whole clipboard once per owner change; later calls answer from that read.
    std::vector<std::vector<QString>> itemTypes() override;
    std::optional<QByteArray> data(std::size_t item, const QString& uti) override;
    std::optional<int> write(const std::vector<Item>& items,
                             const std::function<void(int changeCount)>& beforeVisible) override;

private:
    struct State;
    explicit X11Pasteboard(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace tulvo
