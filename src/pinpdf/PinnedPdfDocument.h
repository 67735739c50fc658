#pragma once

// The PDF a PDF pin shows, opened once, with the sizes of its pages. The drawings under way share it
// with the view: each draws through the lock, since a document is used by one thread at a time. The
// file stays open (and its access granted) as long as the document lives; the access ends exactly
// once, when it goes. Opening reads the file: do it off the main thread.

#include <QImage>
#include <QSizeF>
#include <QString>

#include <expected>
#include <memory>
#include <vector>

namespace tulvo {

class SecurityScopedFileAccess;

class PinnedPdfDocument {
public:
    enum class OpenError {
        // Missing, not a regular file, or not readable.
        unreadable,
        // Not a PDF, damaged, locked with a password, or without pages (or the PDF module is missing).
        notShowable,
    };

    // A page drawn larger than this many pixels is drawn smaller and shown scaled up: one page's image
    // stays within 64 MiB however tall the page or large the pin.
    static constexpr qint64 maxPagePixels = 4096LL * 4096LL;

    using Opened = std::expected<std::shared_ptr<PinnedPdfDocument>, OpenError>;

    // `access` opens the path first when given (kept until the document goes).
    static Opened open(const QString& path, const SecurityScopedFileAccess* access);
    ~PinnedPdfDocument();
    PinnedPdfDocument(const PinnedPdfDocument&) = delete;
    PinnedPdfDocument& operator=(const PinnedPdfDocument&) = delete;

    // In points; an empty size for a page that cannot be read.
    const std::vector<QSizeF>& pageSizes() const { return m_pageSizes; }
    // Page `index` drawn `pixelWidth` pixels wide (fewer when it would pass maxPagePixels); null when it
    // cannot be drawn. Any thread.
    QImage render(int index, int pixelWidth) const;

private:
    struct Parts;
    explicit PinnedPdfDocument(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> m_parts;
    std::vector<QSizeF> m_pageSizes;
};

} // namespace tulvo
