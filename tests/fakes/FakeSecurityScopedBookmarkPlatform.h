#pragma once

// An in-memory maker of security-scoped bookmark data: "bookmark:<file URL>#<n>" for every file URL,
// n counting the requests so far, except for the paths the test makes fail. Records every request
// in order. Safe to call from any thread.

#include "system/SecurityScopedFileAccessPlatform.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <expected>
#include <mutex>
#include <vector>

namespace tulvo {

class FakeSecurityScopedBookmarkPlatform final : public SecurityScopedBookmarkPlatform {
public:
    // Requests for this file fail as for a missing file.
    void failFor(const QString& path)
    {
        std::scoped_lock lock(m_mutex);
        m_failing.insert(path);
    }

    std::vector<QUrl> requested() const
    {
        std::scoped_lock lock(m_mutex);
        return m_requested;
    }

    std::expected<QByteArray, BookmarkError> bookmarkData(const QUrl& fileURL) override
    {
        std::scoped_lock lock(m_mutex);
        m_requested.push_back(fileURL);
        if (m_failing.contains(fileURL.toLocalFile())) return std::unexpected(BookmarkError::fileNotFound);
        return QByteArray("bookmark:") + fileURL.toString(QUrl::FullyEncoded).toUtf8() + '#' +
               QByteArray::number(m_requested.size());
    }

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_failing;
    std::vector<QUrl> m_requested;
};

} // namespace tulvo
