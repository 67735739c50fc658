#pragma once

// An in-memory secret service: items by account, a count of every call, and failures on demand.

#include "core/SecretStore.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace tulvo {

class FakeSecretStore final : public SecretStore {
public:
    std::expected<std::optional<QString>, QString> read(const QString& account) override
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(m_lock);
            ++m_reads;
            hook = onRead;
        }
        // Outside the lock: a hook may move a clock or call the store.
        if (hook) hook();
        std::lock_guard lock(m_lock);
        if (readFailure) return std::unexpected(*readFailure);
        const auto found = m_items.find(account);
        if (found == m_items.end()) return std::optional<QString>();
        return std::optional<QString>(found->second);
    }

    std::expected<void, QString> write(const QString& account, const QString& secret) override
    {
        std::lock_guard lock(m_lock);
        ++m_writes;
        if (writeFailure) return std::unexpected(*writeFailure);
        m_items[account] = secret;
        return {};
    }

    std::expected<void, QString> remove(const QString& account) override
    {
        std::lock_guard lock(m_lock);
        ++m_removes;
        if (removeFailure) return std::unexpected(*removeFailure);
        m_items.erase(account);
        return {};
    }

    // Changes the items as another program would, without counting a call.
    void put(const QString& account, const QString& secret)
    {
        std::lock_guard lock(m_lock);
        m_items[account] = secret;
    }
    void erase(const QString& account)
    {
        std::lock_guard lock(m_lock);
        m_items.erase(account);
    }
    std::optional<QString> item(const QString& account) const
    {
        std::lock_guard lock(m_lock);
        const auto found = m_items.find(account);
        return found == m_items.end() ? std::nullopt : std::optional<QString>(found->second);
    }

    int reads() const
    {
        std::lock_guard lock(m_lock);
        return m_reads;
    }
    int writes() const
    {
        std::lock_guard lock(m_lock);
        return m_writes;
    }
    int removes() const
    {
        std::lock_guard lock(m_lock);
        return m_removes;
    }

    // Set before use: the calls fail with these descriptions.
    std::optional<QString> readFailure;
    std::optional<QString> writeFailure;
    std::optional<QString> removeFailure;
    // Runs at each read, before it answers.
    std::function<void()> onRead;

private:
    mutable std::mutex m_lock;
    std::map<QString, QString> m_items;
    int m_reads = 0;
    int m_writes = 0;
    int m_removes = 0;
};

} // namespace tulvo
