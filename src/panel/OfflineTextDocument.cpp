#include "panel/OfflineTextDocument.h"

#include "pasteboard/RtfReader.h"

#include <QTextCursor>
#include <QTextDocumentFragment>

namespace tulvo {

QVariant OfflineTextDocument::loadResource(int, const QUrl&)
{
    return {};
}

std::unique_ptr<OfflineTextDocument> OfflineTextDocument::fromHtml(const QString& html,
                                                                   const std::optional<QFont>& defaultFont)
{
    auto document = std::make_unique<OfflineTextDocument>();
    if (defaultFont) document->setDefaultFont(*defaultFont);
    document->setHtml(html);
    return document;
}

std::unique_ptr<OfflineTextDocument> OfflineTextDocument::fromRtf(const QByteArray& rtf)
{
    std::optional<RtfReader::Result> read = RtfReader::read(rtf);
    if (!read || !read->document) return nullptr;
    return copyOf(*read->document);
}

std::unique_ptr<OfflineTextDocument> OfflineTextDocument::copyOf(const QTextDocument& source)
{
    auto document = std::make_unique<OfflineTextDocument>();
    document->setDefaultFont(source.defaultFont());
    document->setDefaultStyleSheet(source.defaultStyleSheet());
    QTextCursor cursor(document.get());
    cursor.insertFragment(QTextDocumentFragment(&source));
    return document;
}

} // namespace tulvo
