#pragma once

// The desktop's general clipboard as the capture and paste code see it: a change count, items with
// typed data, and whole-clipboard writes. Types are the type identifiers the history stores
// ("public.utf8-plain-text", "public.png", "public.file-url", ...); the platform layer maps them to
// and from its own formats.
//
// Every member may be called from any thread.

#include "core/ClipItem.h"
#include "core/Subscription.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

// Data that exists only once it is made (a screenshot's PNG still being encoded), for a clipboard
// that offers it before. It is made once; everyone who asks before then is answered when it is.
// Every member may be called from any thread.
class PromisedData {
public:
    // `onFirstAsk` runs the first time a reader asks for the data before it is made (ask()): a maker
    // may start then. It must return at once.
    explicit PromisedData(std::function<void()> onFirstAsk = {}) : m_onFirstAsk(std::move(onFirstAsk)) {}

    // A reader wants the data now.
    void ask();
    // Calls `ready` with the data once it is made (empty when it could not be made): on the thread
    // that makes it, or at once on this one when it is made already.
    void whenMade(std::function<void(const QByteArray& data)> ready);
    // The data is made: every waiting `ready` is called here. Only the first call counts.
    void fulfil(const QByteArray& data);
    // The data, once made.
    std::optional<QByteArray> made() const;

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_onFirstAsk;
    std::optional<QByteArray> m_data;
    std::vector<std::function<void(const QByteArray&)>> m_waiting;
};

// Where one copy came from, as the display knew it when the copying client took the clipboard.
struct CopyOrigin {
    // The process of the client that took the clipboard; 0 when the display cannot tell.
    std::int32_t processID = 0;
    // The window that was active at that moment; 0 when none was or it is unknown.
    std::uint64_t activeWindowID = 0;

    bool operator==(const CopyOrigin&) const = default;
};

class GeneralPasteboard {
public:
    using Item = std::vector<Representation>;

    virtual ~GeneralPasteboard() = default;

    // Moves by one each time new content is put on the clipboard, by anyone (our own writes
    // included). Reading it costs no round trip to the display.
    virtual int changeCount() const = 0;

    // The count after which changes are new to one who starts watching now: the present count,
    // except that a copy the clipboard found when it was opened and counted as made since the
    // program started stays new while nothing else has been copied.
    virtual int watchFromCount() const { return changeCount(); }

    // Calls `onChange` each time the change count moves, on a thread of the clipboard's own, until
    // the subscription ends; `onChange` must return at once. A clipboard without change events
    // never calls it, and readers then find changes by looking at the change count.
    virtual Subscription observeChanges(std::function<void()> onChange)
    {
        (void)onChange;
        return {};
    }

    // Where the copy that moved the change count to `changeCount` came from; nothing for our own
    // writes, for a count that is long past, or when the clipboard cannot tell.
    virtual std::optional<CopyOrigin> copyOrigin(int changeCount) const
    {
        (void)changeCount;
        return std::nullopt;
    }

    // Calls `onServed` with the change count of one of our own writes each time another program has
    // been given the data of one of that write's types, on a thread of the clipboard's own, until
    // the subscription ends; `onServed` must return at once. Requests of this process itself (its
    // own reads, its clipboard monitor), requests for the list of types and requests for a type the
    // write does not hold are not told. A clipboard that cannot tell never calls it.
    virtual Subscription observeServedReads(std::function<void(int changeCount)> onServed)
    {
        (void)onServed;
        return {};
    }

    // The types of every item on the clipboard, item by item, each item's types in its own order.
    // Empty when the clipboard is empty or its owner does not answer in time.
    virtual std::vector<std::vector<QString>> itemTypes() = 0;

    // The data of one type of one item (an index into itemTypes()); nothing when the owner cannot
    // deliver it in time.
    virtual std::optional<QByteArray> data(std::size_t item, const QString& uti) = 0;

    // The content of the copy that moved the change count to `changeCount`, item by item, as the
    // clipboard read it the moment that copy arrived, whatever the clipboard holds now; waits while
    // that read is still going on. Nothing when no such read was kept: our own writes, a copy nobody
    // watched, one replaced before its read was done, one long past, or a clipboard that keeps none.
    virtual std::optional<std::vector<Item>> keptItems(int changeCount)
    {
        (void)changeCount;
        return std::nullopt;
    }

    // Replaces the whole clipboard with `items` and returns the change count of that write.
    // `beforeVisible` runs with that change count before any reader can see the new count or
    // content (the own-write ledger registers it there); it must not call back into the clipboard.
    // Nothing when the clipboard could not be taken; `beforeVisible` has then not run.
    virtual std::optional<int> write(const std::vector<Item>& items,
                                     const std::function<void(int changeCount)>& beforeVisible) = 0;

    // As write(), taking the clipboard before some data exists: every representation of type
    // `promisedType` has `promised`'s data, which a reader asking for it before it is made gets once
    // it is. Nothing when the clipboard could not be taken, or cannot offer data before it exists
    // (the default): the caller then writes the data once it has it.
    virtual std::optional<int> writePromised(const std::vector<Item>& items, const QString& promisedType,
                                             std::shared_ptr<PromisedData> promised,
                                             const std::function<void(int changeCount)>& beforeVisible)
    {
        (void)items, (void)promisedType, (void)promised, (void)beforeVisible;
        return std::nullopt;
    }

    // Whether this is the desktop's general clipboard (writes to it are registered in the shared
    // own-write ledger), rather than another clipboard such as a private one of a test.
    virtual bool isGeneral() const { return true; }

    // What readItems does with a listed type whose data the owner cannot deliver.
    enum class MissingData { leaveOut, failRead };

    // Every item of `types` (as itemTypes() listed them) with the data of each type, in order.
    // Nothing only when `missing` is failRead and some data could not be delivered.
    std::optional<std::vector<Item>> readItems(const std::vector<std::vector<QString>>& types,
                                               MissingData missing);

protected:
    GeneralPasteboard() = default;
    GeneralPasteboard(const GeneralPasteboard&) = default;
    GeneralPasteboard& operator=(const GeneralPasteboard&) = default;
};

} // namespace tulvo
