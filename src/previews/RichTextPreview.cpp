#include "previews/RichTextPreview.h"

#include "previews/PreviewServices.h"
#include "previews/TextSearchMarks.h"
#include "ui/PanelFont.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QVBoxLayout>

namespace tulvo {

namespace rich_text_preview_detail {

constexpr double richTextPoints = 13;
constexpr int richHorizontalInset = 12;
constexpr int richVerticalInset = 8;

// The document's characters at their positions; what lies between paragraphs (paragraph ends, frame
// and table boundaries) reads as a line break, so no match runs across it.
QString positionalText(const QTextDocument& document)
{
    QString text(document.characterCount(), u'\n');
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString blockText = block.text();
        text.replace(block.position(), blockText.size(), blockText);
    }
    return text;
}

} // namespace rich_text_preview_detail

RichTextPreview::RichTextPreview(PreviewServices&, QWidget* parent) : QWidget(parent)
{
    m_edit = new QTextEdit(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    m_edit->setReadOnly(true);
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->setAcceptRichText(true);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->viewport()->setAutoFillBackground(false);
    // The view starts with a document of its own kind too, so it never holds one that loads resources.
    reset(std::make_unique<OfflineTextDocument>(), 0, QString());
    m_token.reset();
    setTheme(m_theme);
}

RichTextPreview::~RichTextPreview() = default;

QTextEdit* RichTextPreview::textView() const
{
    return m_edit;
}

void RichTextPreview::setTheme(const PanelTheme& theme)
{
    const bool darkChanged = theme.isDark() != m_theme.isDark();
    m_theme = theme;
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, theme.fgPrimary());
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    // The marks take the new appearance's alpha; the view stays where it is.
    if (darkChanged && m_markedMatchCount > 0) render(false);
}

void RichTextPreview::update(const RichTextPreviewInput& input)
{
    if (!m_token || *m_token != input.resetToken) {
        std::unique_ptr<OfflineTextDocument> document;
        if (input.document) {
            document = OfflineTextDocument::copyOf(*input.document);
        } else if (!input.rtf.isEmpty()) {
            document = OfflineTextDocument::fromRtf(input.rtf);
        } else {
            document = OfflineTextDocument::fromHtml(input.html,
                                                     panelFont(rich_text_preview_detail::richTextPoints));
        }
        // RTF above the reader's limit shows nothing rather than something unbounded.
        if (!document) document = std::make_unique<OfflineTextDocument>();
        reset(std::move(document), input.resetToken, input.searchNeedle);
        return;
    }
    if (input.searchNeedle != m_needle) {
        m_needle = input.searchNeedle;
        render(false);
    }
}

void RichTextPreview::reset(std::unique_ptr<OfflineTextDocument> document, std::int64_t token,
                            const QString& needle)
{
    // The marks hold cursors into the document they were made for: they go before it does.
    m_edit->setExtraSelections({});
    OfflineTextDocument* previous = m_document;
    m_document = document.release();
    m_document->setParent(this);
    QTextFrameFormat frame = m_document->rootFrame()->frameFormat();
    frame.setTopMargin(rich_text_preview_detail::richVerticalInset);
    frame.setBottomMargin(rich_text_preview_detail::richVerticalInset);
    frame.setLeftMargin(rich_text_preview_detail::richHorizontalInset);
    frame.setRightMargin(rich_text_preview_detail::richHorizontalInset);
    m_document->rootFrame()->setFrameFormat(frame);
    m_document->setUndoRedoEnabled(false);
    m_edit->setDocument(m_document);
    delete previous;
    m_positionalText = rich_text_preview_detail::positionalText(*m_document);
    m_token = token;
    m_needle = needle;
    m_lastScrolledKey.reset();
    render(true);
}

void RichTextPreview::render(bool isNewClip)
{
    TextSearchMarks::Marks marks;
    if (!m_needle.isEmpty())
        marks = TextSearchMarks::matchMarks(m_document, m_needle, m_positionalText, m_theme.isDark());
    m_edit->setExtraSelections(marks.selections);
    m_markedMatchCount = int(marks.selections.size());
    scrollTo(marks.firstMatch, isNewClip);
}

void RichTextPreview::scrollTo(std::optional<qsizetype> firstMatch, bool isNewClip)
{
    if (m_needle.isEmpty()) {
        m_lastScrolledKey.reset();
        if (isNewClip) m_edit->verticalScrollBar()->setValue(0);
        return;
    }
    const QString key = TextSearchMarks::scrollKey(m_token, m_needle);
    if (key == m_lastScrolledKey) return;
    m_lastScrolledKey = key;
    if (firstMatch) {
        QTextCursor cursor(m_document);
        cursor.setPosition(int(*firstMatch));
        m_edit->setTextCursor(cursor);
        m_edit->ensureCursorVisible();
    } else if (isNewClip) {
        m_edit->verticalScrollBar()->setValue(0);
    }
}

} // namespace tulvo
