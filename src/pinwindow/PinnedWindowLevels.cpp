#include "pinwindow/PinnedWindowLevels.h"

#include "pinsession/PinWindowHandle.h"

#include <QWindow>

#include <algorithm>
#include <ranges>

namespace tulvo {

std::vector<PinnedWindowLevels::Entry>::iterator PinnedWindowLevels::find(const QWidget* pin)
{
    return std::ranges::find_if(m_entries, [pin](const Entry& entry) { return entry.pin == pin; });
}

void PinnedWindowLevels::add(QWidget* pin, int level, Companions companions)
{
    if (!pin) return;
    remove(pin);
    m_entries.push_back({pin, level, std::move(companions)});
}

void PinnedWindowLevels::remove(QWidget* pin)
{
    std::erase_if(m_entries, [pin](const Entry& entry) { return !entry.pin || entry.pin == pin; });
}

void PinnedWindowLevels::setLevel(QWidget* pin, int level)
{
    const auto found = find(pin);
    if (found == m_entries.end()) return;
    Entry moved = std::move(*found);
    m_entries.erase(found);
    moved.level = level;
    m_entries.push_back(std::move(moved));
    restack();
}

std::optional<int> PinnedWindowLevels::level(const QWidget* pin) const
{
    const auto found =
        std::ranges::find_if(m_entries, [pin](const Entry& entry) { return entry.pin == pin; });
    if (found == m_entries.end()) return std::nullopt;
    return found->level;
}

void PinnedWindowLevels::bringToFront(QWidget* pin)
{
    if (const auto current = level(pin)) setLevel(pin, *current);
}

void PinnedWindowLevels::appendWithCompanions(const Entry& entry, std::vector<QWidget*>& into) const
{
    into.push_back(entry.pin);
    if (!entry.companions) return;
    for (QWidget* companion : entry.companions())
        if (companion && companion->isVisible()) into.push_back(companion);
}

std::vector<QWidget*> PinnedWindowLevels::raiseOrder() const
{
    std::vector<const Entry*> raised;
    for (const Entry& entry : m_entries)
        if (entry.pin && entry.pin->isVisible() && entry.level > pinnedStickerLoweredWindowLevel)
            raised.push_back(&entry);
    // Stable: within a level the later arrival stays above.
    std::ranges::stable_sort(raised, {}, &Entry::level);
    std::vector<QWidget*> order;
    for (const Entry* entry : raised)
        appendWithCompanions(*entry, order);
    return order;
}

std::vector<QWidget*> PinnedWindowLevels::loweredWindows() const
{
    std::vector<QWidget*> lowered;
    for (const Entry& entry : m_entries)
        if (entry.pin && entry.pin->isVisible() && entry.level <= pinnedStickerLoweredWindowLevel)
            appendWithCompanions(entry, lowered);
    return lowered;
}

namespace {

// Qt's window flags change the window manager's layer of a mapped window in place; the widget's
// own flags would hide and map it again.
void setStaysOnTop(QWidget* window, bool onTop)
{
    if (QWindow* handle = window->windowHandle();
        handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

} // namespace

void PinnedWindowLevels::restack() const
{
    for (QWidget* window : loweredWindows()) {
        setStaysOnTop(window, false);
        window->lower();
    }
    for (QWidget* window : raiseOrder()) {
        setStaysOnTop(window, true);
        window->raise();
    }
}

} // namespace tulvo
