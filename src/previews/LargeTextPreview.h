#pragma once

// A clip's plain text, however long, in a read-only selectable text view. Code is shown in the
// monospaced font with a line-number ruler down its left side and, 0.15 s after it settles, in the
// colours of the code highlighter, made on the highlighter's own thread. Matches of the panel's search
// text are marked, and the view scrolls to a content's first match once per needle.
//
// The view grows in place: an update with the same reset token and a longer text appends only the
// new tail to what is shown (the chunks of a long text arriving one after another), so nothing
// already laid out is laid out again. A new token starts over. Highlighting is limited to
// 100,000 characters and search marks to 200,000; a highlight that arrives for a token or a text
// that is no longer shown is dropped. Main thread only.

#include "ui/PanelTheme.h"

#include "core/Lifetime.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QPlainTextEdit;

namespace tulvo {

class BackgroundExecutor;
class MainQueue;
struct PreviewServices;

namespace CodeHighlighter {
struct HighlightedText;
}

struct LargeTextPreviewInput {
    // The text to show; may grow between updates.
    QString text;
    // Code: monospaced font, line numbers, highlighting.
    bool isCode = false;
    // The content's identity: a new value is new content, the same value with a longer text is more
    // of the same content.
    std::int64_t resetToken = 0;
    // Text whose matches are marked; empty for none.
    QString searchNeedle;
};

namespace LineNumberRuler {

// Lines of the text: one more than its line breaks (CR LF, LF and a lone CR each count once).
int lineCount(QStringView text);
// The ruler's width for `lineCount` lines: the width of as many 8s as the count has digits (at least
// two), rounded up, plus 14.
int thickness(int lineCount, const QFont& labelFont);

} // namespace LineNumberRuler

class LargeTextPreview final : public QWidget {
    Q_OBJECT

public:
    static constexpr double highlightDelaySeconds = 0.15;
    static constexpr qsizetype maxHighlightedCharacters = 100'000;
    static constexpr qsizetype maxMarkedCharacters = 200'000;

    explicit LargeTextPreview(PreviewServices& services, QWidget* parent = nullptr);
    ~LargeTextPreview() override;

    using QWidget::update;
    void update(const LargeTextPreviewInput& input);
    void setTheme(const PanelTheme& theme);

    // What the view shows, for the pane around it.
    QPlainTextEdit* textView() const;
    // The ruler's width; 0 when there is none (text that is not code).
    int rulerWidth() const;
    // Whether the shown text is in the highlighter's colours.
    bool isHighlighted() const { return m_highlighted; }
    // Search matches marked now.
    int markedMatchCount() const { return m_markedMatchCount; }

private:
    class TextEdit;
    class Ruler;

    void configure(bool isCode);
    void updateText(const QString& text, std::int64_t token);
    void renderPlain();
    void scheduleHighlight();
    void applyHighlight(const CodeHighlighter::HighlightedText& highlighted);
    void refreshLineNumbers();
    void applySearchHighlight();
    void scrollToFirstMatchIfNeeded(std::optional<qsizetype> firstMatch);
    void updateLineNumberRuler();
    QFont textFont() const;

    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<BackgroundExecutor> m_executor;
    TextEdit* m_edit = nullptr;
    Ruler* m_ruler = nullptr;
    PanelTheme m_theme;
    bool m_isCode = false;
    std::optional<std::int64_t> m_resetToken;
    // The text as given, and as shown (line breaks made LF: one position per shown character).
    QString m_currentText;
    QString m_shownText;
    QString m_searchNeedle;
    bool m_hasMatchHighlights = false;
    int m_markedMatchCount = 0;
    std::optional<QString> m_lastScrolledKey;
    // Bumped whenever a pending highlight must not be applied any more.
    std::uint64_t m_highlightGeneration = 0;
    bool m_highlighted = false;
    Lifetime m_lifetime;
};

} // namespace tulvo
