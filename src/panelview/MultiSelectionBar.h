#pragma once

// The floating capsule over the bottom of the panel while two or more clips are multi-selected: how
// many are selected, "paste all" (Enter), "paste queue" (Shift+Enter, only while the paste queue's
// command is registered) and a button that clears the multi-selection. Its buttons are the panel's
// commands (their titles from the commands' button labels); the layout keeps their order and the key
// each button names. It is painted as one widget; its
// buttons are regions of it. The pointer is always the arrow over it, and the view model hears
// whether the pointer is over it (the rows under it then leave the hover selection alone).

#include "ui/PanelTheme.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;
class Localizer;

class MultiSelectionBar final : public QWidget {
    Q_OBJECT

public:
    // Geometry of the capsule and its buttons, in points.
    static constexpr double kInset = 4;
    static constexpr double kSpacing = 4;
    static constexpr double kCountLeading = 8;
    static constexpr double kCountTrailing = 2;
    static constexpr double kCountTextSize = 12.5;
    static constexpr double kActionHeight = 24;
    static constexpr double kActionPadding = 10;
    static constexpr double kActionTextSpacing = 5;
    static constexpr double kActionTitleSize = 12;
    static constexpr double kActionKeysSize = 10.5;
    static constexpr double kIconButtonSize = 22;
    static constexpr double kIconGlyphSize = 9;
    static constexpr double kShadowBlur = 8;
    static constexpr double kShadowOffsetY = 3;
    static constexpr double kCapsuleHeight = kActionHeight + 2 * kInset; // 32

    // The count's colour: a fixed light blue on dark panels, the vivid accent on light ones.
    static QColor countColor(const PanelTheme& theme);

    MultiSelectionBar(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);
    ~MultiSelectionBar() override;

    void setTheme(const PanelTheme& theme);
    // Re-reads the count and the texts.
    void refresh();
    // The capsule's rectangle inside the widget (the rest is room for the shadow).
    QRectF capsuleRect() const;
    // The buttons' command ids, in order; a button's rectangle in widget coordinates.
    std::vector<QString> actions() const;
    QRectF actionRect(QStringView commandID) const;
    QString countText() const { return m_countText; }
    // 0 hidden ... 1 shown; painted with this opacity.
    void setReveal(double reveal);
    // The width the capsule should keep within (none: any). Where the whole capsule is wider, the buttons
    // leave out their key hints; the keys still work.
    void setAvailableWidth(std::optional<double> width);
    bool showsKeyHints() const { return m_showsKeys; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Button {
        QString commandID;
        QString title; // the icon button's accessibility label
        QString keys;
        QRectF rect;
        bool round;
    };
    void relayout();
    std::optional<QString> actionAt(const QPointF& point) const;
    void setPointerOver(bool over);
    void run(const QString& commandID);

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    QString m_countText;
    double m_countWidth = 0;
    std::vector<Button> m_buttons;
    QSizeF m_capsuleSize;
    std::optional<QString> m_hovered;
    std::optional<QString> m_pressed;
    double m_reveal = 1;
    bool m_pointerOver = false;
    std::optional<double> m_availableWidth;
    bool m_showsKeys = true;
};

} // namespace tulvo
