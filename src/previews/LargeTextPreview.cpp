#include "previews/LargeTextPreview.h"

#include "codehighlight/CodeHighlighter.h"
#include "core/MainQueue.h"
#include "previews/PreviewServices.h"
#include "previews/TextSearchMarks.h"
#include "ui/PanelFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace tulvo {

namespace large_text_preview_detail {

constexpr double textPoints = 13;
constexpr double rulerLabelPoints = 11;
constexpr int horizontalInset = 12;
constexpr int verticalInset = 8;
constexpr int rulerLabelRightMargin = 8;

QFont monospacedFont(double points)
{
    QFont font = panelFont(points);
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QColor grey(double level, double alpha)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

} // namespace large_text_preview_detail

using namespace large_text_preview_detail;

namespace LineNumberRuler {

int lineCount(QStringView text)
{
    int breaks = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        if (c == u'\n') {
            ++breaks;
        } else if (c == u'\r') {
            ++breaks;
            if (index + 1 < text.size() && text[index + 1] == u'\n') ++index;
        }
    }
    return breaks + 1;
}

int thickness(int lineCount, const QFont& labelFont)
{
    const int digits = std::max(2, int(QString::number(std::max(1, lineCount)).size()));
    const QFontMetricsF metrics(labelFont);
    return int(std::ceil(metrics.horizontalAdvance(QString(digits, u'8')))) + 14;
}

} // namespace LineNumberRuler

// The text view, with the protected geometry the ruler needs made reachable.
class LargeTextPreview::TextEdit final : public QPlainTextEdit {
public:
    explicit TextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
    using QPlainTextEdit::setViewportMargins;

    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        if (onResize) onResize();
    }
};

// The line numbers beside the text: one per paragraph, at the paragraph's first line, with a hairline
// at the right edge.
class LargeTextPreview::Ruler final : public QWidget {
public:
    explicit Ruler(TextEdit* edit) : QWidget(edit), m_edit(edit) {}

    void setLook(const QFont& labelFont, const QColor& labelColor, const QColor& separatorColor)
    {
        m_labelFont = labelFont;
        m_labelColor = labelColor;
        m_separatorColor = separatorColor;
        QWidget::update();
    }
    void updateThickness(int lineCount) { m_thickness = LineNumberRuler::thickness(lineCount, m_labelFont); }
    int thickness() const { return m_thickness; }
    const QFont& labelFont() const { return m_labelFont; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(width() - 1, 0, 1, height()), m_separatorColor);
        painter.setFont(m_labelFont);
        painter.setPen(m_labelColor);
        const QFontMetricsF metrics(m_labelFont);
        QTextBlock block = m_edit->firstVisibleBlock();
        qreal top = m_edit->blockBoundingGeometry(block).translated(m_edit->contentOffset()).top();
        const int bottom = event->rect().bottom();
        while (block.isValid() && top <= bottom) {
            const qreal height = m_edit->blockBoundingGeometry(block).height();
            if (block.isVisible() && top + height >= event->rect().top()) {
                // On the baseline of the paragraph's first line.
                qreal baseline = top + metrics.ascent();
                if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
                    const QTextLine line = layout->lineAt(0);
                    baseline = top + layout->position().y() + line.y() + line.ascent();
                }
                const QString label = QString::number(block.blockNumber() + 1);
                painter.drawText(
                    QPointF(width() - metrics.horizontalAdvance(label) - rulerLabelRightMargin, baseline),
                    label);
            }
            top += height;
            block = block.next();
        }
    }

private:
    TextEdit* m_edit;
    QFont m_labelFont;
    QColor m_labelColor;
    QColor m_separatorColor;
    int m_thickness = 40;
};

LargeTextPreview::LargeTextPreview(PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_mainQueue(services.mainQueue), m_executor(services.executor)
{
    m_edit = new TextEdit(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);

    m_edit->setReadOnly(true);
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setBackgroundVisible(false);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->document()->setUndoRedoEnabled(false);
    m_edit->document()->setDocumentMargin(verticalInset);
    m_edit->setFont(textFont());

    m_ruler = new Ruler(m_edit);
    m_ruler->hide();
    m_edit->onResize = [this] { updateLineNumberRuler(); };
    connect(m_edit, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int) {
        if (m_ruler->isVisible()) m_ruler->QWidget::update();
    });
    setTheme(m_theme);
    configure(false);
}

LargeTextPreview::~LargeTextPreview()
{
    m_lifetime.end();
}

QPlainTextEdit* LargeTextPreview::textView() const
{
    return m_edit;
}

int LargeTextPreview::rulerWidth() const
{
    return m_isCode ? m_ruler->thickness() : 0;
}

QFont LargeTextPreview::textFont() const
{
    return m_isCode ? monospacedFont(textPoints) : panelFont(textPoints);
}

void LargeTextPreview::setTheme(const PanelTheme& theme)
{
    const bool darkChanged = theme.isDark() != m_theme.isDark();
    m_theme = theme;
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, theme.fgPrimary());
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    updateLineNumberRuler();
    if (darkChanged && !m_currentText.isEmpty()) {
        renderPlain();
        scheduleHighlight();
    }
}

void LargeTextPreview::update(const LargeTextPreviewInput& input)
{
    configure(input.isCode);
    updateText(input.text, input.resetToken);
    if (input.searchNeedle != m_searchNeedle) {
        m_searchNeedle = input.searchNeedle;
        applySearchHighlight();
    }
}

void LargeTextPreview::configure(bool isCode)
{
    const bool changed = isCode != m_isCode;
    m_isCode = isCode;
    if (changed) m_edit->setFont(textFont());
    updateLineNumberRuler();
    if (changed && !m_currentText.isEmpty()) {
        renderPlain();
        scheduleHighlight();
    }
}

void LargeTextPreview::updateText(const QString& text, std::int64_t token)
{
    if (!m_resetToken || *m_resetToken != token) {
        m_resetToken = token;
        m_currentText = text;
        renderPlain();
        scheduleHighlight();
        return;
    }
    if (text == m_currentText) return;
    if (text.size() > m_currentText.size()) {
        // More of the same content: only the new tail goes in.
        const bool endedInCarriageReturn = m_currentText.endsWith(u'\r');
        const QString tail = TextSearchMarks::normalizedLineBreaks(
            QStringView(text).sliced(m_currentText.size()), endedInCarriageReturn);
        m_currentText = text;
        if (!tail.isEmpty()) {
            QTextCursor cursor(m_edit->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(tail, QTextCharFormat());
            m_shownText += tail;
        }
        refreshLineNumbers();
        applySearchHighlight();
    } else {
        m_currentText = text;
        renderPlain();
    }
    scheduleHighlight();
}

void LargeTextPreview::renderPlain()
{
    m_shownText = TextSearchMarks::normalizedLineBreaks(m_currentText);
    m_edit->setPlainText(m_shownText);
    m_highlighted = false;
    m_hasMatchHighlights = false;
    refreshLineNumbers();
    applySearchHighlight();
}

void LargeTextPreview::scheduleHighlight()
{
    const std::uint64_t generation = ++m_highlightGeneration;
    if (!m_isCode || m_shownText.isEmpty() ||
        CodeHighlighter::hasMoreCharactersThan(m_shownText, maxHighlightedCharacters))
        return;
    const QString text = m_shownText;
    const std::optional<std::int64_t> token = m_resetToken;
    const bool isDark = m_theme.isDark();
    const double fontSize = m_edit->font().pointSizeF();
    m_mainQueue->after(highlightDelaySeconds, m_lifetime, [this, generation, text, token, isDark, fontSize] {
        if (generation != m_highlightGeneration) return;
        CodeHighlighter::highlighted(*m_executor, text, isDark, fontSize,
                                     onMainThread<std::optional<CodeHighlighter::HighlightedText>>(
                                         m_mainQueue, m_lifetime,
                                         [this, generation, text, token](
                                             const std::optional<CodeHighlighter::HighlightedText>& result) {
                                             if (!result || generation != m_highlightGeneration) return;
                                             if (token != m_resetToken || text != m_shownText) return;
                                             applyHighlight(*result);
                                         }));
    });
}

void LargeTextPreview::applyHighlight(const CodeHighlighter::HighlightedText& highlighted)
{
    QTextDocument* document = m_edit->document();
    std::array<QTextCharFormat, CodeHighlighter::tokenClassCount> formats;
    const CodeHighlighter::Palette palette = CodeHighlighter::Palette::forAppearance(m_theme.isDark());
    for (std::size_t index = 0; index < formats.size(); ++index)
        formats[index].setForeground(palette.colors[index]);

    // The colours go on each paragraph's layout: the text and its layout stay as they are.
    auto run = highlighted.runs.begin();
    const auto end = highlighted.runs.end();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const qsizetype blockStart = block.position();
        const qsizetype blockEnd = blockStart + block.length() - 1;
        while (run != end && run->start + run->length <= blockStart)
            ++run;
        QList<QTextLayout::FormatRange> ranges;
        for (auto it = run; it != end && it->start < blockEnd; ++it) {
            const qsizetype start = std::max(it->start, blockStart);
            const qsizetype stop = std::min(it->start + it->length, blockEnd);
            if (stop > start)
                ranges.append(
                    {int(start - blockStart), int(stop - start), formats[std::size_t(it->tokenClass)]});
        }
        block.layout()->setFormats(ranges);
    }
    document->markContentsDirty(0, document->characterCount());
    m_highlighted = true;
    m_hasMatchHighlights = true;
    refreshLineNumbers();
    applySearchHighlight();
}

void LargeTextPreview::refreshLineNumbers()
{
    if (!m_isCode) return;
    // The shown text has one paragraph per line.
    m_ruler->updateThickness(m_edit->document()->blockCount());
    updateLineNumberRuler();
}

void LargeTextPreview::updateLineNumberRuler()
{
    if (m_isCode) {
        const bool isDark = m_theme.isDark();
        m_ruler->setLook(monospacedFont(rulerLabelPoints), isDark ? grey(1.0, 0.32) : grey(0.0, 0.30),
                         isDark ? grey(1.0, 0.10) : grey(0.0, 0.08));
        const QRect contents = m_edit->contentsRect();
        m_ruler->setGeometry(contents.left(), contents.top(), m_ruler->thickness(), contents.height());
        m_ruler->show();
    } else {
        m_ruler->hide();
    }
    const int inset = horizontalInset - verticalInset;
    m_edit->setViewportMargins((m_isCode ? m_ruler->thickness() : 0) + inset, 0, inset, 0);
}

void LargeTextPreview::applySearchHighlight()
{
    if (m_searchNeedle.isEmpty() && !m_hasMatchHighlights) {
        scrollToFirstMatchIfNeeded(std::nullopt);
        return;
    }
    TextSearchMarks::Marks marks;
    if (!m_searchNeedle.isEmpty() && !m_shownText.isEmpty() &&
        !CodeHighlighter::hasMoreCharactersThan(m_shownText, maxMarkedCharacters)) {
        marks =
            TextSearchMarks::matchMarks(m_edit->document(), m_searchNeedle, m_shownText, m_theme.isDark());
    }
    m_edit->setExtraSelections(marks.selections);
    m_markedMatchCount = int(marks.selections.size());
    m_hasMatchHighlights = !marks.selections.isEmpty();
    scrollToFirstMatchIfNeeded(marks.firstMatch);
}

void LargeTextPreview::scrollToFirstMatchIfNeeded(std::optional<qsizetype> firstMatch)
{
    if (m_searchNeedle.isEmpty()) {
        m_lastScrolledKey.reset();
        return;
    }
    const QString key = TextSearchMarks::scrollKey(m_resetToken, m_searchNeedle);
    if (!firstMatch || key == m_lastScrolledKey) return;
    m_lastScrolledKey = key;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(int(*firstMatch));
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
}

} // namespace tulvo
