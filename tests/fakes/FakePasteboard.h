#pragma once

// An in-memory double of the general clipboard.

#include "fakes/ChangeObservers.h"
#include "fakes/ReadGate.h"
#include "platform/GeneralPasteboard.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>
#include <mutex>

namespace tulvo {

// A clipboard whose items a test sets directly. setItems acts as a copy by another application:
// it moves the change count. Types listed in `undeliverable` are offered but give no data. Once
// told to send change events, it tells each move of the change count (setItems, a write) to the
// observers on the calling thread; until then it answers a subscription to its changes with none,
// as a clipboard that cannot report them. The origin of a copy is what the test set for its count.
// Told to keep copies, it keeps the items of each later setItems for keptItems() of that count.
class FakePasteboard final : public GeneralPasteboard {
public:
    int changeCount() const override;
    std::vector<std::vector<QString>> itemTypes() override;
    std::optional<QByteArray> data(std::size_t item, const QString& uti) override;
    std::optional<int> write(const std::vector<Item>& items,
                             const std::function<void(int changeCount)>& beforeVisible) override;
    bool isGeneral() const override;
    Subscription observeChanges(std::function<void()> onChange) override;
    std::optional<CopyOrigin> copyOrigin(int changeCount) const override;
    Subscription observeServedReads(std::function<void(int changeCount)> onServed) override;
    std::optional<std::vector<Item>> keptItems(int changeCount) override;

    // A copy by someone else.
    void setItems(std::vector<Item> items);
    // Where the copy that moved the count to `changeCount` came from.
    void setCopyOrigin(int changeCount, CopyOrigin origin);
    // Whether each later copy by someone else is kept for its count (not by default).
    void setKeepsCopies(bool keeps);
    // Whether moves of the change count are told to observers (not by default).
    void setSendsChangeEvents(bool sends);
    // Offered types whose data the owner cannot deliver.
    void setUndeliverable(QSet<QString> types);
    // Makes write() fail, as when the clipboard cannot be taken.
    void setWritable(bool writable);
    // Makes the fake stand for a clipboard other than the general one (it is the general one by
    // default).
    void setGeneral(bool general);

    // Another program read one type of the current content: served-read observers are told the
    // current change count, on the calling thread.
    void serveRead();

    std::vector<Item> items() const;
    // How often data() was asked, over all types.
    int dataRequests() const;
    // How often write() succeeded.
    int writes() const;
    // Every read of the items (itemTypes) passes the gate first (none: reads never wait).
    void setReadGate(std::shared_ptr<ReadGate> gate);

private:
    mutable std::mutex m_mutex;
    int m_changeCount = 0;
    std::vector<Item> m_items;
    QSet<QString> m_undeliverable;
    bool m_writable = true;
    bool m_general = true;
    int m_dataRequests = 0;
    int m_writes = 0;
    std::shared_ptr<ReadGate> m_gate;
    QHash<int, CopyOrigin> m_origins;
    bool m_keepsCopies = false;
    QHash<int, std::vector<Item>> m_kept;
    bool m_sendsChangeEvents = false;
    ChangeObservers m_observers;
    ChangeObservers m_servedReads;
    std::atomic<int> m_servedCount = 0;
};

} // namespace tulvo
