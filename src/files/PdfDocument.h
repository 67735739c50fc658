#pragma once

// A PDF's pages drawn as images, for thumbnails and previews. The renderer (Poppler) is a module of
// its own (core/ModuleLoader.h), loaded by the first PDF opened: the application's build opens
// documents through the module (LoadedPoppler.cpp), the tests link the renderer itself
// (PopplerDocument.cpp). Without the module no document opens; the loader has logged why.
//
// A document is used on one thread at a time.

#include <QImage>
#include <QSizeF>

#include <memory>

class QIODevice;

namespace tulvo {

class PdfDocument {
public:
    virtual ~PdfDocument() = default;

    // The document on `device`, which is read as the pages are drawn and so must outlive the document;
    // null when it is not a PDF that can be read, is locked or has no pages.
    static std::unique_ptr<PdfDocument> open(QIODevice& device);

    virtual int pageCount() const = 0;
    // The size of page `index` (from 0) in points; empty when the page cannot be read.
    virtual QSizeF pageSize(int index) const = 0;
    // Page `index` drawn at `dpi` dots per inch, text and shapes antialiased; null when it cannot be.
    virtual QImage render(int index, double dpi) const = 0;

protected:
    PdfDocument() = default;
    PdfDocument(const PdfDocument&) = default;
    PdfDocument& operator=(const PdfDocument&) = default;
};

namespace poppler_module {

inline constexpr char name[] = "tulvo-poppler";
// `PdfDocument* tulvo_open_pdf(QIODevice*)`: PdfDocument::open, handing over ownership.
inline constexpr char entry[] = "tulvo_open_pdf";
using Entry = PdfDocument* (*)(QIODevice* device);

} // namespace poppler_module

} // namespace tulvo
