#pragma once

// What security-scoped file access needs of the system besides the bookmark store: making the
// bookmark data of a file. Only the sandboxed distribution channel uses it.

#include "core/NameTable.h"

#include <QByteArray>
#include <QUrl>

#include <expected>
#include <memory>

namespace tulvo {

// Why the system made no bookmark of a file.
enum class BookmarkError {
    unavailable,  // this system makes no security-scoped bookmarks
    fileNotFound, // the file is not there
    refused,      // the system refused for another reason
};

inline constexpr auto kBookmarkErrorNames = makeNameTable<BookmarkError>({
    {BookmarkError::unavailable, u"unavailable"},
    {BookmarkError::fileNotFound, u"fileNotFound"},
    {BookmarkError::refused, u"refused"},
});
constexpr const auto& nameTable(std::type_identity<BookmarkError>)
{
    return kBookmarkErrorNames;
}

class SecurityScopedBookmarkPlatform {
public:
    // The creation option that makes a bookmark security-scoped, and the resolution option that
    // resolves one with its scope (the values the system's bookmark calls take).
    static constexpr unsigned kWithSecurityScopeCreationOption = 2048;
    static constexpr unsigned kWithSecurityScopeResolutionOption = 1024;

    virtual ~SecurityScopedBookmarkPlatform() = default;

    // The opaque bookmark data of a file URL, made with the security-scope creation option, no
    // resource values and relative to no URL. Any thread.
    virtual std::expected<QByteArray, BookmarkError> bookmarkData(const QUrl& fileURL) = 0;

    // This system's: a desktop without sandbox bookmarks answers every request with an error.
    static std::shared_ptr<SecurityScopedBookmarkPlatform> system();

protected:
    SecurityScopedBookmarkPlatform() = default;
    SecurityScopedBookmarkPlatform(const SecurityScopedBookmarkPlatform&) = default;
    SecurityScopedBookmarkPlatform& operator=(const SecurityScopedBookmarkPlatform&) = default;
};

} // namespace tulvo
