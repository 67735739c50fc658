#pragma once

// The view of one dictionary entry: either one summary line (compact) or the whole entry with its
// headword, pronunciations, word forms, senses with examples and phrases. Each line may carry its
// translation when the entry is bilingual; a translation that only repeats its source is hidden.
// The speak button plays the headword through the word speaker (and shows while it is spoken); the
// full variant offers a button that asks the owner for the bilingual entry.
//
// The view fetches nothing: its owner gives it the entry and the flags. It paints its rows itself
// (no widget per line) and is as tall as its width needs (heightForWidth). Main thread only.

#include "core/Subscription.h"
#include "translation/DictionaryEntry.h"
#include "ui/PanelTheme.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class Localizer;
class WordSpeaker;

class DictionaryEntryView final : public QWidget {
    Q_OBJECT

public:
    struct Options {
        DictionaryEntry entry;
        // The host's colours; none follows the desktop's palette.
        std::optional<PanelTheme> theme;
        bool compact = false;
        // The language of the looked-up text: the speaker's voice hint.
        std::optional<QString> detectedLanguage;
        // A bilingual request runs: a busy mark replaces the bilingual button.
        bool isTranslating = false;
        // Asks the owner for the bilingual entry; empty hides the button.
        std::function<void()> onRequestBilingual;
    };

    // Clickable parts of the view, for the keyboard and for tests.
    enum class Control { speak, bilingual };

    // `localizer` and `speaker` must outlive the view.
    DictionaryEntryView(const Localizer& localizer, WordSpeaker& speaker, Options options,
                        QWidget* parent = nullptr);
    ~DictionaryEntryView() override;

    void setOptions(Options options);
    const Options& options() const { return m_options; }

    // Whether `translation` merely repeats `source`: both compared without white space and with
    // full-width forms taken to their half-width ones; case matters.
    static bool echoes(const QString& translation, const QString& source);

    // The texts the view shows now, top to bottom (for tests and accessibility).
    QStringList shownTexts() const;
    // Where a control is, in the view's coordinates; none when it is not shown.
    std::optional<QRectF> controlRect(Control control) const;
    // Whether the speak button shows its playing state.
    bool showsSpeaking() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
public:
    struct Item;

private:
    std::vector<Item> layoutItems(double width) const;
    void activate(Control control);
    void syncBusyTimer();

    const Localizer& m_localizer;
    WordSpeaker& m_speaker;
    Options m_options;
    std::optional<Control> m_hovered;
    std::optional<Control> m_focused;
    Subscription m_speakerSubscription;
    // Animation frames of the busy mark while a bilingual request runs.
    class QTimer* m_busyTimer = nullptr;
    int m_busyPhase = 0;
};

} // namespace tulvo
