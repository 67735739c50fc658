#pragma once

// The general clipboard of an X11 display (the CLIPBOARD selection), over a connection of its own.
//
// A hidden window of ours serves our own writes; each request for the clipboard's targets or data
// goes through a window of its own, made for that one transfer and destroyed after it (once the
// owner answered, when the transfer ended before), so nothing an owner sends late or keeps sending
// can be taken for the answer of a later transfer, and no owner answers into a window that is
// gone. One event thread watches owner changes (XFixes), notes where each copy came from, tells
// observers, answers requests for our content and hands the replies to a waiting reader. While
// anyone observes the changes, that thread reads each new owner's content itself the moment it
// takes the clipboard, before anything else, and keeps it for the readers of that copy: the owner
// is asked for its types at once, a copy is read before any reader has woken up, and stays
// readable after the next copy replaced it. Meanwhile the thread goes on answering requests for our
// content. When the next copy replaces the one being read, that read still takes what the old
// owner answers to the requests it reached (for a short grace), but asks nothing more: a request
// now would reach the new owner. A read of any other thread, a write of ours or an owner that went
// ends the read in flight at once: that read yields nothing. Every member may be called from any
// thread.
//
// The connection is its own, not the shared X11Connection: owner changes (XFixes) must arrive in one
// stream with the selection events of the transfers (a new owner's notice ends the read in flight,
// the notice of our own write holds requests back until the write has counted itself), and that
// hold blocks the event thread, which on the shared connection would stall every other subscriber.

#include "platform/GeneralPasteboard.h"
#include "platform/x11/X11Error.h"

#include <QString>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>

namespace tulvo {

// How much and how long the clipboard reads from another owner; the defaults are the production
// values, tests make them small.
struct X11PasteboardLimits {
    // Larger data of one target is not read at all.
    qsizetype targetBytes = qsizetype(256) << 20;
    // All the data read of one copy. Targets are read in order of preference; one that does not fit
    // in what is left is skipped.
    qsizetype copyBytes = qsizetype(512) << 20;
    // How long one request to the clipboard's owner (or one chunk of a large transfer) may take, so
    // a hung owner cannot stall capture.
    std::chrono::milliseconds requestTimeout{1000};
    // The longest a large transfer from another owner may take in all, so a trickle cannot stall
    // capture even when no new copy comes to end it.
    std::chrono::milliseconds transferTimeLimit{30000};
    // How long the owner of the copy found at opening may take to tell when it took the clipboard.
    std::chrono::milliseconds openingLookTimeout{200};
    // Once the next copy has replaced the one being read, the answers its owner was asked for before
    // are still taken, for this long: a live owner answers what it was asked before it was replaced,
    // while one that hangs must not hold up the copies behind it.
    std::chrono::milliseconds replacedOwnerGrace{250};
};

class X11Pasteboard final : public GeneralPasteboard {
public:
    // Connects to `display` ($DISPLAY when empty). Fails with what went wrong when there is no
    // display or it lacks the XFixes extension. A copy already on the clipboard counts as the first
    // change when it was made at or after `copiesSince` (seconds since boot, see ProcessStart; by
    // default when this process started): its owner's process started since, or the owner says it
    // took the clipboard since. A copy made before stays out, as does one whose owner cannot tell.
    // Opening waits for none of this: the event thread looks at that copy first, and the count,
    // reads and writes wait until it has.
    static std::expected<std::unique_ptr<X11Pasteboard>, X11Error>
    open(const QString& display = {}, const X11PasteboardLimits& limits = {},
         std::optional<double> copiesSince = std::nullopt);

    ~X11Pasteboard() override;
    X11Pasteboard(const X11Pasteboard&) = delete;
    X11Pasteboard& operator=(const X11Pasteboard&) = delete;

    // Moves when another client takes the clipboard, and by one for each of our own writes; 1 at
    // opening when the copy found then counts (see open()). An owner that quits empties the
    // clipboard without moving it: nothing new was copied.
    int changeCount() const override;
    // The count before the copy found at opening, while that copy is the last one; answers at once,
    // also while the copy found at opening is still being looked at.
    int watchFromCount() const override;
    // Observers are called on the event thread after the count moved: once for each copy by another
    // client, and once for each write of ours. That thread also answers reads and writes, so an
    // observer may look at changeCount() and copyOrigin() but must hand any read or write to
    // another thread.
    Subscription observeChanges(std::function<void()> onChange) override;
    // The owner window's client process (X Resource extension) and the root window's active window,
    // both asked for when the owner-change event arrived, before the count moved. Kept for the last
    // few dozen counts; none for our own writes.
    std::optional<CopyOrigin> copyOrigin(int changeCount) const override;
    // Told on the event thread after the data was handed over. A reader counts as this process
    // when its window belongs to this process's client (X Resource extension); without that
    // extension only the reads of this clipboard itself are known as ours.
    Subscription observeServedReads(std::function<void(int changeCount)> onServed) override;
    // Reads the whole clipboard once per owner change; later calls answer from that read. A read
    // that a new owner change ends yields no items.
    std::vector<std::vector<QString>> itemTypes() override;
    std::optional<QByteArray> data(std::size_t item, const QString& uti) override;
    // The content of a recent copy by another client as the event thread read it when the copy
    // arrived, while someone observed the changes. Kept for the last few dozen copies, within
    // the byte budget of one copy in all (oldest dropped first).
    std::optional<std::vector<Item>> keptItems(int changeCount) override;
    std::optional<int> write(const std::vector<Item>& items,
                             const std::function<void(int changeCount)>& beforeVisible) override;
    // The targets of `promisedType` are listed at once; a request for their data that comes before
    // it is made is answered once it is (in chunks when large, as any data), on the thread that
    // made it; when it could not be made, or our content left the clipboard first, it is refused.
    std::optional<int> writePromised(const std::vector<Item>& items, const QString& promisedType,
                                     std::shared_ptr<PromisedData> promised,
                                     const std::function<void(int changeCount)>& beforeVisible) override;

private:
    struct State;
    explicit X11Pasteboard(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace tulvo
