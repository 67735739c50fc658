// PDF documents drawn with Poppler (PdfDocument.h).

#include "files/PdfDocument.h"

#include <QIODevice>

#include <poppler-qt6.h>

#include <utility>

namespace tulvo::poppler_document_detail {

class PopplerDocument final : public PdfDocument {
public:
    explicit PopplerDocument(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document))
    {
        m_document->setRenderHint(Poppler::Document::Antialiasing, true);
        m_document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    }

    int pageCount() const override { return m_document->numPages(); }

    QSizeF pageSize(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        return page ? page->pageSizeF() : QSizeF();
    }

    QImage render(int index, double dpi) const override
    {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        return page ? page->renderToImage(dpi, dpi) : QImage();
    }

private:
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace tulvo::poppler_document_detail

namespace tulvo {

std::unique_ptr<PdfDocument> PdfDocument::open(QIODevice& device)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&device);
    if (!document || document->isLocked() || document->numPages() < 1) return nullptr;
    return std::make_unique<poppler_document_detail::PopplerDocument>(std::move(document));
}

} // namespace tulvo
