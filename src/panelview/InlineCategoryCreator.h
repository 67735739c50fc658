#pragma once

// The small capsule that stands among the category tabs while a category is created or edited in
// place: a leading button that cycles the colour (bar style) or the symbol (window style), and the
// name field. It commits on Return, when the field loses focus and when the view model raises its
// commit token (a click elsewhere in the panel); an empty name cancels. A creator belongs to one
// prompt: once that prompt has ended (or another replaced it) it commits nothing.

#include "core/Lifetime.h"
#include "panel/PanelState.h"
#include "ui/PanelTheme.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace tulvo {

class ClipboardPanelViewModel;
class Localizer;

class InlineCategoryCreator final : public QWidget {
    Q_OBJECT

public:
    enum class Style { icon, color };

    static constexpr double kHeight = 28;
    static constexpr double kHorizontalPadding = 11;
    static constexpr double kSpacing = 7;
    static constexpr double kFieldWidth = 76;
    static constexpr double kTextSize = 12.5;
    static constexpr double kColorDot = 10;
    static constexpr double kColorHit = 22;
    static constexpr double kIconFrame = 16;
    static constexpr double kIconHit = 24;
    static constexpr double kIconSize = 11.5;

    // `pickIcon` answers an index below the count it is given (uniformly at random by default).
    InlineCategoryCreator(ClipboardPanelViewModel& model, const Localizer* texts, Style style,
                          QWidget* parent = nullptr, std::function<int(int)> pickIcon = {});

    // The creator `host` shows for the model's prompt to create a category: `current` while it serves
    // the same prompt; a fresh one (shown) for a new prompt; none when there is no prompt or `host` is
    // not on screen (only the layout on screen creates, or two creators would commit).
    static InlineCategoryCreator* follow(InlineCategoryCreator* current, ClipboardPanelViewModel& model,
                                         const Localizer* texts, Style style, QWidget* host,
                                         const PanelTheme& theme);

    QUuid promptID() const { return m_promptID; }
    Style style() const { return m_style; }
    const std::optional<QString>& tintHex() const { return m_tintHex; }
    const QString& symbol() const { return m_symbol; }
    QLineEdit* field() const { return m_field; }
    QWidget* cycleButton() const { return m_button; }
    void setTheme(const PanelTheme& theme);
    void cycleTint();
    void cycleIcon();
    // Ends the prompt: creates, updates or (empty name) only closes; nothing once it has ended.
    void commit();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsPrompt() const;
    void claimFocus();
    void reportFrame();

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    Style m_style;
    QUuid m_promptID;
    std::optional<QString> m_editingID;
    std::vector<ClipID> m_pendingIDs;
    std::optional<QString> m_tintHex;
    QString m_symbol;
    QString m_shownName;
    QLineEdit* m_field = nullptr;
    QWidget* m_button = nullptr;
    PanelTheme m_theme;
    int m_seenCommitToken = 0;
    Lifetime m_lifetime; // last: ends first, so no deferred work outlives the widget
};

} // namespace tulvo
