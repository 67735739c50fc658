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
        std::scoped_lock lock(mutex_);
        refuseNewData_ = refused;
    }

    // Access to these paths does not start.
    void refuseAccess(std::set<QString> paths)
    {
        std::scoped_lock lock(mutex_);
        refusedPaths_ = std::move(paths);
    }

    std::vector<QUrl> starts() const
    {
        std::scoped_lock lock(mutex_);
        return starts_;
    }

    std::vector<QUrl> stops() const
    {
        std::scoped_lock lock(mutex_);
        return stops_;
    }

    std::optional<QByteArray> makeBookmark(const QUrl& url) const override
    {
        std::scoped_lock lock(mutex_);
        if (refuseNewData_) return std::nullopt;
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
        std::scoped_lock lock(mutex_);
        if (refusedPaths_.contains(url.toLocalFile())) return false;
        starts_.push_back(url);
        return true;
    }

    void stopAccess(const QUrl& url) const override
    {
        std::scoped_lock lock(mutex_);
        stops_.push_back(url);
    }

private:
    mutable std::mutex mutex_;
    bool refuseNewData_ = false;
    std::set<QString> refusedPaths_;
    mutable std::vector<QUrl> starts_;
    mutable std::vector<QUrl> stops_;
};

} // namespace tulvo
