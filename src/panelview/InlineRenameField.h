#pragma once

// The field that edits a clip's title in place, laid over the title of the clip's row while the view
// model's renamingItemID names that clip. It takes the focus when shown and hands the text to the
// view model on Return, when it loses the focus, and when the view model asks for a commit. Text
// is trimmed on commit: a title of only white space is no title.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "panel/PanelState.h"
#include "ui/PanelTheme.h"

#include <QLineEdit>
#include <QMetaObject>

#include <optional>

namespace tulvo {

class ClipboardPanelViewModel;

class InlineRenameField : public QLineEdit {
    Q_OBJECT

public:
    enum class Ring { panel, overlay };

    static constexpr double kCornerRadius = 6;
    static constexpr double kBorderWidth = 1.5;
    static constexpr double kPaddingH = 5;
    static constexpr double kPanelPaddingV = 5;
    static constexpr double kOverlayPaddingV = 2;

    // `initialText` is the clip's custom title (empty without one); `defaultText` the text that counts
    // as unchanged for a clip without a custom title (none: the empty text).
    InlineRenameField(ClipboardPanelViewModel& model, const ClipItem& clip, const QString& placeholder,
                      const QString& initialText, double fontSize, Ring ring, const PanelTheme& theme,
                      std::optional<QString> defaultText = {}, QWidget* parent = nullptr);
    ~InlineRenameField() override;

    // The text the view model gets: trimmed; empty when the user left a clip without a title
    // unnamed.
    void commit();
    ClipID clipID() const { return m_clip.id; }
    void setTheme(const PanelTheme& theme);
    // The height the field wants for its font and ring.
    int preferredHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void publishFrame();

    ClipboardPanelViewModel& m_model;
    ClipItem m_clip;
    Ring m_ring;
    PanelTheme m_theme;
    std::optional<QString> m_defaultText;
    QMetaObject::Connection m_commitToken;
    int m_lastCommitToken = 0;
    Lifetime m_lifetime; // last: ends first, so no deferred work outlives the widget
};

} // namespace tulvo
