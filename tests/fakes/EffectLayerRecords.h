#pragma once

// Records of what the pointer and keyboard effects were told, for the tests of presentation mode's
// effects and of the recording effects: effects and spotlight layers that keep their last state,
// a desktop whose pointer, displays and presses the test sets, and a keyboard watch the test types
// into. Watches that cannot start are simulated with canWatch.

#include "presentation/PresentationEffectsCoordinator.h"
#include "presentation/PresentationPlatform.h"

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::effects_testing {

// What a surface's layers were last told, and how often the calls that matter came.
struct EffectsRecord final : PresentationEffectsLayer {
    void reset() override
    {
        highlightVisible = false;
        pillShown = false;
    }
    void setHighlight(const QColor& color) override { highlight = color; }
    void hideSpotlight() override { highlightVisible = false; }
    void updateSpotlight(QPointF point, bool visible) override
    {
        highlightAt = point;
        highlightVisible = visible;
        ++highlightUpdates;
    }
    void ripple(QPointF point) override { ripples.push_back(point); }
    void showKeyCombo(const QString& text, bool isPlainChar) override
    {
        pill = text;
        pillIsPlain = isPlainChar;
        pillShown = true;
    }
    void hideKeyPill() override { pillShown = false; }

    QColor highlight;
    QPointF highlightAt;
    bool highlightVisible = false;
    int highlightUpdates = 0;
    std::vector<QPointF> ripples;
    QString pill;
    bool pillIsPlain = false;
    bool pillShown = false;
};

struct SpotlightRecord final : PresentationSpotlightLayer {
    double radius() const override { return m_radius; }
    void setRadius(double radius) override { m_radius = radius; }
    bool isOn() const override { return m_on; }
    void setOn(bool on) override { m_on = on; }
    void update(QPointF point, bool visible) override
    {
        at = point;
        washVisible = visible && m_on;
    }
    void setNeedsLayout() override {}

    double m_radius = 0;
    bool m_on = false;
    QPointF at;
    bool washVisible = false;
};

class DesktopStub final : public PresentationDesktop {
public:
    std::vector<PresentationScreen> screens() const override { return displays; }
    QPoint pointerLocation() const override { return pointer; }
    std::uint64_t modifierFlags() const override { return 0; }
    Subscription observeScreenChanges(std::function<void()>) override { return {}; }
    std::optional<Subscription> watchPointerPresses(std::function<void(Press)> pressed) override
    {
        ++pressWatches;
        if (!canWatch) return std::nullopt;
        m_pressed = std::move(pressed);
        return Subscription([this] { m_pressed = nullptr; });
    }
    bool press(Press press)
    {
        if (!m_pressed) return false;
        m_pressed(press);
        return true;
    }
    bool watching() const { return static_cast<bool>(m_pressed); }

    std::vector<PresentationScreen> displays;
    QPoint pointer;
    bool canWatch = true;
    int pressWatches = 0;

private:
    std::function<void(Press)> m_pressed;
};

class KeysStub final : public PresentationKeyDisplaySource {
public:
    std::optional<Subscription> watchKeyCombos(OnCombo combo) override
    {
        ++watches;
        if (!canWatch) return std::nullopt;
        m_combo = std::move(combo);
        return Subscription([this] { m_combo = nullptr; });
    }
    bool type(const QString& text, bool plain)
    {
        if (!m_combo) return false;
        m_combo(text, plain);
        return true;
    }
    bool watching() const { return static_cast<bool>(m_combo); }

    bool canWatch = true;
    int watches = 0;

private:
    OnCombo m_combo;
};

class MenusRecord final : public PresentationMenus {
public:
    struct Plain {
        std::vector<PresentationMenuItem> items;
        QPoint topLeft;
        std::function<void(int)> chosen;
    };

    int menuHeight(const std::vector<PresentationMenuItem>& items) const override
    {
        return static_cast<int>(items.size()) * kRowHeight;
    }
    void popUp(const std::vector<PresentationMenuItem>& items, QPoint topLeft,
               std::function<void(int tag)> chosen) override
    {
        plain.push_back({items, topLeft, std::move(chosen)});
    }
    void popUpLiveMenu(const LiveContextMenuContext&, QPoint,
                       std::function<void(const LiveContextMenuAction&)>, std::function<void()>) override
    {
        ++liveMenus;
    }
    bool isLiveMenuTracking() const override { return false; }

    static constexpr int kRowHeight = 22;
    std::vector<Plain> plain;
    int liveMenus = 0;
};

} // namespace tulvo::effects_testing
