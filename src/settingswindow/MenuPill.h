#pragma once

// The small rounded pill that labels the drop-down menus of a category rule: a title and an up-down
// chevron on a faint fill that brightens under the pointer. It does nothing itself: pressing it (or
// Space, Return or Down while it has the keyboard) opens the menu it carries.

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

#include <optional>

class QVariantAnimation;

namespace tulvo {

class MenuPill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;
    static constexpr int kHorizontalPadding = 8;
    static constexpr int kItemSpacing = 4;
    static constexpr int kChevronWidth = 7;
    static constexpr double kCornerRadius = 6;

    // `width`: a fixed width (title at the leading edge, chevron at the trailing edge); none fits the
    // content. `maxTextWidth`: the widest the title may get before it is cut; none is no limit.
    explicit MenuPill(QString title = {}, std::optional<int> width = std::nullopt,
                      std::optional<int> maxTextWidth = std::nullopt, QWidget* parent = nullptr);
    ~MenuPill() override;

    void setTitle(const QString& title);
    QString title() const { return text(); }
    // The menu shown when the pill is pressed; the pill does not own it.
    void setMenu(QMenu* menu) { m_menu = menu; }
    QMenu* menu() const { return m_menu; }
    bool isHovered() const { return m_hovered; }

    // The title as drawn: cut with an ellipsis to the width it may take.
    QString shownTitle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHovered(bool hovered);
    void openMenu();
    // The widest the title may be drawn; none when nothing limits it.
    std::optional<int> titleWidthLimit() const;

    std::optional<int> m_width;
    std::optional<int> m_maxTextWidth;
    QPointer<QMenu> m_menu;
    bool m_hovered = false;
    // 0 at rest, 1 under the pointer; eases between the two.
    double m_hoverAmount = 0;
    QVariantAnimation* m_hoverAnimation = nullptr;
};

} // namespace tulvo
