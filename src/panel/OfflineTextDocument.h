#pragma once

// A text document whose resources (images, style sheets) are never loaded, whatever their URL names:
// a file, a remote address, a data URL or a resource of the program. Images show as Qt's placeholder.
// Clips' rich text is read into documents of this kind, so that showing a clip never reaches out to
// what its markup points to. Made and read on any one thread at a time.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>

namespace tulvo {

class OfflineTextDocument final : public QTextDocument {
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

    // The HTML read into a document of this kind (the reader never loads what the HTML links to),
    // with `defaultFont` for the text the HTML gives no font (the application's when none).
    static std::unique_ptr<OfflineTextDocument> fromHtml(const QString& html,
                                                         const std::optional<QFont>& defaultFont = {});
    // The RTF read by the bounded RTF reader; none for input above its size limit.
    static std::unique_ptr<OfflineTextDocument> fromRtf(const QByteArray& rtf);
    // A copy of the document's text and formatting (its loaded resources stay behind).
    static std::unique_ptr<OfflineTextDocument> copyOf(const QTextDocument& document);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace tulvo
