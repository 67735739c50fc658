// PDF documents as the application opens them: through the PDF module, loaded by the first document
// (PdfDocument.h).

#include "core/ModuleLoader.h"
#include "files/PdfDocument.h"

#include <QIODevice>

namespace tulvo {

std::unique_ptr<PdfDocument> PdfDocument::open(QIODevice& device)
{
    // Documents are opened through a static function that any thread may call, so its callers share
    // the one loader of the process; the dynamic linker keeps one copy of a module per process in
    // any case.
    static const poppler_module::Entry openDocument = [] {
        static ModuleLoader loader(ModuleLoader::executableFolder());
        const auto entry = loader.resolveAs<poppler_module::Entry>(QString::fromLatin1(poppler_module::name),
                                                                   poppler_module::entry);
        return entry ? *entry : nullptr;
    }();
    if (!openDocument) return nullptr;
    return std::unique_ptr<PdfDocument>(openDocument(&device));
}

} // namespace tulvo
