#include "snippetsettings/SnippetTextUtilities.h"

#include "core/UTI.h"
#include "panel/ClipText.h"
#include "panel/PreviewTextEditing.h"
#include "panel/RepresentationLookup.h"
#include "pasteboard/RtfReader.h"

#include <QTextDocument>

namespace tulvo {

QString SnippetTextConversion::trimOuterBlankLines(const QString& text)
{
    // The preview's editor tidies formatted text the same way; one rule for both.
    return PreviewTextEditing::trimOuterBlankLines(text);
}

std::unique_ptr<QTextDocument> SnippetPreview::attributedDocument(const CapturedClip& clip)
{
    if (const Representation* rtf = firstOfType(clip.representations, UTI::rtf);
        rtf && rtf->data.size() <= maxDocumentBytes) {
        std::optional<RtfReader::Result> read = RtfReader::read(rtf->data);
        if (!read || !read->formatted) return nullptr;
        return std::move(read->document);
    }
    const Representation* html = firstOfType(clip.representations, UTI::html);
    if (!html || html->data.size() > maxDocumentBytes) return nullptr;
    return ClipText::parseHTML(html->data);
}

} // namespace tulvo
