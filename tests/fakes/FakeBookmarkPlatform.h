#pragma once

// An in-memory file bookmark platform. Data "fresh:<path>" resolves to the path, "stale:<path>" to
// the path marked stale; anything else fails to resolve. New data for a file is "fresh:<path>"
// unless the test refuses it. Access starts for every path but those refused; starts and stops are
// recorded in order. Safe to call from any thread.

#include "storage/FileBookmarkStore.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tulvo {

class FakeBookmarkPlatform final : public FileBookmarkPlatform {
public:
    // From now on no new bookmark data is made.
    void refuseNewData(bool refused = true)
    {
        std::scoped_lock lock(m_mutex);
        m_refuseNewData = refused;
    }

    // Access to these paths does not start.
    void refuseAccess(std::set<QString> paths)
    {
        std::scoped_lock lock(m_mutex);
        m_refusedPaths = std::move(paths);
    }

    std::vector<QUrl> starts() const
    {
        std::scoped_lock lock(m_mutex);
        return m_starts;
    }

    std::vector<QUrl> stops() const
    {
        std::scoped_lock lock(m_mutex);
        return m_stops;
    }

    std::optional<QByteArray> makeBookmark(const QUrl& url) const override
    {
        std::scoped_lock lock(m_mutex);
        if (m_refuseNewData) return std::nullopt;
        return "fresh:" + url.toLocalFile().toUtf8();
    }

    std::optional<Resolved> resolve(const QByteArray& data) const override
    {
        if (data.startsWith("fresh:"))
            return Resolved{QUrl::fromLocalFile(QString::fromUtf8(data.mid(6))), false};
        if (data.startsWith("stale:"))
            return Resolved{QUrl::fromLocalFile(QString::fromUtf8(data.mid(6))), true};
        return std::nullopt;
    }

    bool startAccess(const QUrl& url) const override
    {
        std::scoped_lock lock(m_mutex);
        if (m_refusedPaths.contains(url.toLocalFile())) return false;
        m_starts.push_back(url);
        return true;
    }

    void stopAccess(const QUrl& url) const override
    {
        std::scoped_lock lock(m_mutex);
        m_stops.push_back(url);
    }

private:
    mutable std::mutex m_mutex;
    bool m_refuseNewData = false;
    std::set<QString> m_refusedPaths;
    mutable std::vector<QUrl> m_starts;
    mutable std::vector<QUrl> m_stops;
};

} // namespace tulvo
