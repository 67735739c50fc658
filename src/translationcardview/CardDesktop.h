#pragma once

// What the translation cards need of the desktop: the screens with the part of each that windows may
// cover, the pointer, and whether one of this program's windows is active. In Qt's global
// coordinates (y down); the cards convert to their y-up rules themselves.

#include <QPointF>
#include <QRectF>

#include <vector>

namespace tulvo {

struct CardScreen {
    QRectF frame;
    // The frame less panels and docks.
    QRectF visibleFrame;
    bool operator==(const CardScreen&) const = default;
};

class CardDesktop {
public:
    virtual ~CardDesktop() = default;
    // Every screen, the primary one first; empty when there is none.
    virtual std::vector<CardScreen> screens() const = 0;
    virtual QPointF pointer() const = 0;
    // Whether a window of this program is the active one (a card, a menu, the panel...).
    virtual bool ownWindowActive() const = 0;

protected:
    CardDesktop() = default;
    CardDesktop(const CardDesktop&) = default;
    CardDesktop& operator=(const CardDesktop&) = default;
};

// The desktop as Qt sees it.
class QtCardDesktop final : public CardDesktop {
public:
    std::vector<CardScreen> screens() const override;
    QPointF pointer() const override;
    bool ownWindowActive() const override;
};

} // namespace tulvo
