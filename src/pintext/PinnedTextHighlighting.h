#pragma once

// Keeps the colours of a code pin's text: asks the provider for the colours of the text in the
// current appearance and lays them over the text view's paragraphs (the text itself, its undo
// history and its layout stay as they are).
//
// One attempt per text and appearance: a finished attempt (colours applied, or no usable answer) is
// not repeated for the same pair; an attempt still running when update() comes again for the same
// pair is started anew. A new text or appearance starts a new attempt; an answer that comes after
// the text changed, after a newer attempt began or after the view went is dropped. While the text is
// edited no attempt starts and the text keeps the colours it has. When the text is no code (or there
// is no provider), colours that were applied are taken off once.
//
// GUI thread.

#include "core/Lifetime.h"
#include "pintext/PinnedCodeHighlightProviding.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

class QTextEdit;

namespace tulvo {

class PinnedTextHighlighting {
public:
    // `provider` (none: code stays plain) must outlive this object.
    PinnedTextHighlighting(QTextEdit& textView, PinnedCodeHighlightProviding* provider);
    ~PinnedTextHighlighting();
    PinnedTextHighlighting(const PinnedTextHighlighting&) = delete;
    PinnedTextHighlighting& operator=(const PinnedTextHighlighting&) = delete;

    void update(bool isCode, bool isDark, bool isEditing);
    // The view's text was replaced as a whole: the colours went with the old text.
    void textReplaced() { m_hasColours = false; }

    bool hasColours() const { return m_hasColours; }
    bool attemptFailed() const { return m_attemptFailed; }
    // Whether an attempt is under way.
    bool isAttempting() const { return m_running; }

private:
    struct Key {
        QString text;
        bool isDark = false;
        bool operator==(const Key&) const = default;
    };

    void cancel();
    void apply(const PinnedCodeColours& colours);
    void clearColours();

    QPointer<QTextEdit> m_textView;
    PinnedCodeHighlightProviding* m_provider;
    std::optional<Key> m_attempted;
    bool m_attemptFailed = false;
    bool m_hasColours = false;
    bool m_running = false;
    // Answers of attempts older than the current one are dropped.
    std::uint64_t m_generation = 0;
    // Ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
