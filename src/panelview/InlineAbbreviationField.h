#pragma once

// The small field that edits a snippet's abbreviation in place, shown where the abbreviation chip
// stands while the view model's abbreviationEditingItemID names that clip: the expansion prefix,
// the text, and while the text collides with another snippet's abbreviation a red ring and a
// warning symbol that follow every keystroke. White space never enters the text, typed or pasted.
//
// It takes the focus when shown and hands the text to the view model on Return, when it loses the
// focus, and when the view model asks for a commit (the commit token); the view model decides what
// is stored. It publishes its frame, in the window's coordinates, for the click-outside rule.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "panel/PanelState.h"
#include "panelview/AbbreviationChip.h"
#include "ui/PanelTheme.h"

#include <QMetaObject>
#include <QWidget>

class QLineEdit;

namespace tulvo {

class ClipboardPanelViewModel;

class InlineAbbreviationField : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWidth = 104;
    static constexpr double kPaddingH = 6;
    static constexpr double kPanelPaddingV = 3;
    static constexpr double kOverlayPaddingV = 1.5;
    static constexpr double kSpacing = 1;
    static constexpr double kCornerRadius = 6;
    static constexpr double kBorderWidth = 1.5;
    // The list row's field.
    static constexpr double kRowFontSize = 12;

    InlineAbbreviationField(ClipboardPanelViewModel& model, const ClipItem& clip, AbbreviationSurface surface,
                            double fontSize, const PanelTheme& theme, QWidget* parent = nullptr);
    ~InlineAbbreviationField() override;

    ClipID clipID() const { return m_clip.id; }
    QString text() const;
    // The text collides with another snippet's abbreviation (none before the triggers have loaded).
    bool clashes() const { return m_clashes; }
    QLineEdit* lineEdit() const { return m_edit; }
    void setTheme(const PanelTheme& theme);
    int preferredHeight() const;
    // Hands the text to the view model; `viaReturn` keeps a colliding text open for a correction.
    void commit(bool viaReturn);
    // The edit this field showed is over: later focus changes of the field commit nothing, even when
    // the same clip's edit has opened again in a new field.
    void retire();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sanitizeTyped();
    void updateClash();
    void layoutParts();
    void publishFrame();
    double paddingV() const;
    QString prefix() const;

    ClipboardPanelViewModel& m_model;
    ClipItem m_clip;
    AbbreviationSurface m_surface;
    double m_fontSize;
    PanelTheme m_theme;
    QLineEdit* m_edit = nullptr;
    bool m_clashes = false;
    bool m_retired = false;
    QMetaObject::Connection m_editors;
    int m_lastCommitToken = 0;
    Lifetime m_lifetime; // last: ends first, so no deferred work outlives the widget
};

} // namespace tulvo
