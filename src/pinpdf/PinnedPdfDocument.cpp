#include "pinpdf/PinnedPdfDocument.h"

#include "core/RegularFile.h"
#include "files/PdfDocument.h"
#include "system/SecurityScopedFileAccess.h"

#include <QFile>

#include <cmath>
#include <mutex>
#include <optional>

namespace tulvo {

struct PinnedPdfDocument::Parts {
    std::optional<SecurityScopedFileAccess::Handle> access;
    std::optional<RegularFile::Descriptor> descriptor;
    // Read by the document as it draws: it lives as long as the document.
    QFile file;
    std::unique_ptr<PdfDocument> document;
    mutable std::mutex lock;

    ~Parts()
    {
        document.reset();
        file.close();
        if (access) access->stop();
    }
};

PinnedPdfDocument::Opened PinnedPdfDocument::open(const QString& path, const SecurityScopedFileAccess* access)
{
    auto parts = std::make_unique<Parts>();
    QString readPath = path;
    if (access) {
        parts->access = access->begin({path});
        const std::vector<QUrl> urls = parts->access->urls();
        if (!urls.empty() && urls.front().isLocalFile()) readPath = urls.front().toLocalFile();
    }
    parts->descriptor = RegularFile::open(readPath);
    if (!parts->descriptor ||
        !parts->file.open(parts->descriptor->fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::unexpected(OpenError::unreadable);
    parts->document = PdfDocument::open(parts->file);
    if (!parts->document) return std::unexpected(OpenError::notShowable);
    std::shared_ptr<PinnedPdfDocument> document(new PinnedPdfDocument(std::move(parts)));
    const int count = document->m_parts->document->pageCount();
    document->m_pageSizes.reserve(std::size_t(count));
    for (int page = 0; page < count; ++page)
        document->m_pageSizes.push_back(document->m_parts->document->pageSize(page));
    return document;
}

PinnedPdfDocument::PinnedPdfDocument(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}

PinnedPdfDocument::~PinnedPdfDocument() = default;

QImage PinnedPdfDocument::render(int index, int pixelWidth) const
{
    if (index < 0 || std::size_t(index) >= m_pageSizes.size() || pixelWidth <= 0) return {};
    const QSizeF points = m_pageSizes[std::size_t(index)];
    if (points.isEmpty()) return {};
    double dpi = 72.0 * pixelWidth / points.width();
    const double pixels = (points.width() * dpi / 72.0) * (points.height() * dpi / 72.0);
    if (pixels > double(maxPagePixels)) dpi *= std::sqrt(double(maxPagePixels) / pixels);
    const std::lock_guard guard(m_parts->lock);
    return m_parts->document->render(index, dpi);
}

} // namespace tulvo
