#pragma once

// A clip's styled text (its own fonts, colours and paragraphs) in a read-only selectable text view.
// The document comes from the loader, or is read here from RTF by the bounded RTF reader or from HTML
// by Qt's HTML reader; either way the view shows an OfflineTextDocument copy, which never loads a
// resource: no pictures or style sheets from files, no network. Matches of the panel's search text are
// marked, and each new document opens at its top or at its first match. Main thread only.

#include "panel/OfflineTextDocument.h"
#include "ui/PanelTheme.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QTextEdit;

namespace tulvo {

struct PreviewServices;

struct RichTextPreviewInput {
    // The document to show, taken as given (copied; never changed)...
    std::shared_ptr<const QTextDocument> document;
    // ... or, when there is none, read from this RTF, or else from this HTML.
    QByteArray rtf;
    QString html;
    // The content's identity: a new value is a new document; with the same value a different document
    // is not shown again.
    std::int64_t resetToken = 0;
    // Text whose matches are marked; empty for none.
    QString searchNeedle;
};

class RichTextPreview final : public QWidget {
    Q_OBJECT

public:
    explicit RichTextPreview(PreviewServices& services, QWidget* parent = nullptr);
    ~RichTextPreview() override;

    using QWidget::update;
    void update(const RichTextPreviewInput& input);
    void setTheme(const PanelTheme& theme);

    // What the view shows, for the pane around it.
    QTextEdit* textView() const;
    // The document shown (an OfflineTextDocument); none before the first update.
    const QTextDocument* document() const { return m_document; }
    // Search matches marked now.
    int markedMatchCount() const { return m_markedMatchCount; }

private:
    void reset(std::unique_ptr<OfflineTextDocument> document, std::int64_t token, const QString& needle);
    void render(bool isNewClip);
    void scrollTo(std::optional<qsizetype> firstMatch, bool isNewClip);

    QTextEdit* m_edit = nullptr;
    OfflineTextDocument* m_document = nullptr;
    // The document's characters at their positions (frame boundaries as line breaks), for matching.
    QString m_positionalText;
    std::optional<std::int64_t> m_token;
    QString m_needle;
    PanelTheme m_theme;
    int m_markedMatchCount = 0;
    std::optional<QString> m_lastScrolledKey;
};

} // namespace tulvo
