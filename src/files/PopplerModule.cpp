// The PDF module's entry point (PdfDocument.h).

#include "files/PdfDocument.h"

#include <QIODevice>
#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT tulvo::PdfDocument* tulvo_open_pdf(QIODevice* device)
{
    static_assert(std::is_same_v<decltype(&tulvo_open_pdf), tulvo::poppler_module::Entry>);
    return tulvo::PdfDocument::open(*device).release();
}
