#pragma once

// The one keeper of the pins' stacking order. Each pin window is registered with its level
// (pinnedStickerWindowLevel, or pinnedStickerLoweredWindowLevel while one of our modal dialogs is
// shown) and with its companion panels (chrome, zoom display, crop overlay). X11 has no window
// levels of our own and no child windows that follow their parent, so restack() raises the pins
// from the lowest level to the highest, each directly followed by its companions, and takes the
// lowered pins out of the always-on-top layer and to the bottom.
//
// Main thread. Windows are held by QPointer: a window destroyed without being removed is skipped.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class PinnedWindowLevels {
public:
    // The companion panels of a pin, asked each time the stack is put in order; null entries and
    // hidden panels are skipped.
    using Companions = std::function<std::vector<QWidget*>()>;

    // Registers `pin` on top of the pins of its level. Registering it again moves it there.
    void add(QWidget* pin, int level, Companions companions = {});
    void remove(QWidget* pin);
    // Moves `pin` to `level`, on top of the pins already there, and restacks.
    void setLevel(QWidget* pin, int level);
    std::optional<int> level(const QWidget* pin) const;
    // Puts `pin` above the other pins of its level (the user clicked it) and restacks.
    void bringToFront(QWidget* pin);

    // The visible windows in the order they are raised, bottom first: the pins above the lowered
    // level by level, each followed by its companions.
    std::vector<QWidget*> raiseOrder() const;
    // The visible pins at or below the lowered level and their companions.
    std::vector<QWidget*> loweredWindows() const;

    // Applies the order to the windows on screen.
    void restack() const;

private:
    struct Entry {
        QPointer<QWidget> pin;
        int level = 0;
        Companions companions;
    };

    std::vector<Entry>::iterator find(const QWidget* pin);
    void appendWithCompanions(const Entry& entry, std::vector<QWidget*>& into) const;

    // In the order the pins reached their level: a later entry lies above an earlier one.
    std::vector<Entry> m_entries;
};

} // namespace tulvo
