#include "pintext/PinnedTextHighlighting.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace tulvo {

PinnedTextHighlighting::PinnedTextHighlighting(QTextEdit& textView, PinnedCodeHighlightProviding* provider)
    : m_textView(&textView), m_provider(provider)
{
}

PinnedTextHighlighting::~PinnedTextHighlighting() = default;

void PinnedTextHighlighting::cancel()
{
    ++m_generation;
    m_running = false;
}

void PinnedTextHighlighting::update(bool isCode, bool isDark, bool isEditing)
{
    if (!m_textView) return;
    if (!isCode || !m_provider) {
        cancel();
        m_attempted.reset();
        if (m_hasColours) {
            clearColours();
            m_hasColours = false;
        }
        return;
    }
    if (isEditing) return;

    Key key{m_textView->toPlainText(), isDark};
    const bool coloured = m_hasColours && !key.text.isEmpty();
    if (m_attempted == key && (m_attemptFailed || coloured)) return;

    m_attempted = key;
    cancel();
    m_running = true;
    const std::uint64_t generation = m_generation;
    const QString text = key.text;
    m_provider->colour(text, isDark,
                       m_lifetime.bind([this, generation, text](std::optional<PinnedCodeColours> colours) {
                           if (generation != m_generation) return;
                           m_running = false;
                           if (!m_textView || m_textView->toPlainText() != text) return;
                           if (!colours || colours->length != text.size()) {
                               m_attemptFailed = true;
                               return;
                           }
                           m_attemptFailed = false;
                           apply(*colours);
                           m_hasColours = true;
                       }));
}

void PinnedTextHighlighting::apply(const PinnedCodeColours& colours)
{
    QTextDocument* document = m_textView->document();
    auto run = colours.runs.begin();
    const auto end = colours.runs.end();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const qsizetype blockStart = block.position();
        const qsizetype blockEnd = blockStart + block.length() - 1;
        while (run != end && run->start + run->length <= blockStart)
            ++run;
        QList<QTextLayout::FormatRange> ranges;
        for (auto it = run; it != end && it->start < blockEnd; ++it) {
            // A stretch without a colour keeps the text's own.
            if (!it->color) continue;
            const qsizetype start = std::max(it->start, blockStart);
            const qsizetype stop = std::min(it->start + it->length, blockEnd);
            if (stop <= start) continue;
            QTextCharFormat format;
            format.setForeground(*it->color);
            ranges.append({int(start - blockStart), int(stop - start), format});
        }
        block.layout()->setFormats(ranges);
    }
    document->markContentsDirty(0, document->characterCount());
}

void PinnedTextHighlighting::clearColours()
{
    QTextDocument* document = m_textView->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout()->clearFormats();
    document->markContentsDirty(0, document->characterCount());
}

} // namespace tulvo
