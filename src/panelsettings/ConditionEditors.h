#pragma once

// Value editors of a category rule's conditions: the date range (today, the last N days, older than
// N days), the list of applications a clip must come from, the stepper that shows its count in a
// sentence, and the layout that wraps the application chips in rows.
//
// The editors keep no value of their own: each shows the value last handed in and calls `update`
// once per user action with the complete new value; the host stores it and hands it back.

#include "core/CategoryPredicate.h"
#include "settings/BlockedAppEntry.h"

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class QPushButton;

namespace tulvo {

class InstalledApplications;
class Localizer;
class MenuPill;
class SourceAppIcon;

// Where each chip goes and how much room the chips take.
struct ChipArrangement {
    std::vector<QPoint> slots;
    QSize size;
    bool operator==(const ChipArrangement&) const = default;
};

// Places its items at their preferred sizes in rows that wrap at the available width; `spacing` is
// both the gap between chips and between rows. An item wider than the width starts a row of its own
// and overflows it.
class ChipFlow : public QLayout {
public:
    explicit ChipFlow(int spacing, QWidget* parent = nullptr);
    ~ChipFlow() override;

    // The top-left corner of every item and the size of the whole: as wide as the widest row.
    static ChipArrangement arrange(const std::vector<QSize>& sizes, int width, int spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> itemSizes() const;

    int m_chipSpacing;
    QList<QLayoutItem*> m_items;
};

// A spin box whose count stands in a localized sentence ("%d days"): the text around the number is
// its prefix and suffix. Only the user's changes are reported, through `stepped`.
class CountStepper : public QSpinBox {
    Q_OBJECT
public:
    CountStepper(const Localizer& texts, const QString& formatKey, int minimum, int maximum, int step,
                 QWidget* parent = nullptr);
    // Shows `count` (within the range) without reporting it.
    void setCount(std::int64_t count);

Q_SIGNALS:
    void stepped(int count);
};

// Today, the last N days or older than N days: a mode menu, and for the counted modes a stepper of
// 1 to 365 days.
class DateRangeEditor : public QWidget {
    Q_OBJECT
public:
    enum class Mode { today, lastDays, olderThanDays };
    static constexpr int kMinimumDays = 1;
    static constexpr int kMaximumDays = 365;
    static constexpr std::int64_t kStartingDays = 7;

    DateRangeEditor(const Localizer& texts, DateRangeRule range,
                    std::function<void(const DateRangeRule&)> update, QWidget* parent = nullptr);

    void setRange(const DateRangeRule& range);
    const DateRangeRule& range() const { return m_range; }

    // The rule a choice of mode gives from `current`: switching between the counted modes keeps the
    // count, leaving "today" starts at 7 days.
    static DateRangeRule choosing(Mode mode, const DateRangeRule& current);
    static Mode modeOf(const DateRangeRule& range);
    static QString labelKey(Mode mode);

    MenuPill* modePill() const { return m_pill; }
    QAction* modeAction(Mode mode) const;
    CountStepper* stepper() const { return m_stepper; }

private:
    void sync();
    void stepTo(int days);

    const Localizer& m_texts;
    DateRangeRule m_range;
    std::function<void(const DateRangeRule&)> m_update;
    MenuPill* m_pill = nullptr;
    QMenu* m_menu = nullptr;
    std::vector<QAction*> m_modes;
    CountStepper* m_stepper = nullptr;
};

// What the application editor needs of the program to add applications and show their icons.
struct AppPickingDeps {
    const Localizer& texts;
    // The installed applications the user picks from (a file dialog over their desktop entries);
    // none hides the button that opens it.
    InstalledApplications* installed = nullptr;
    // The application in front, other than this program; none when there is none. Empty hides the
    // button that adds it.
    std::function<std::optional<BlockedAppEntry>()> frontmostApp;
    // Icons of installed applications; none draws the placeholder.
    SourceAppIcon* appIcons = nullptr;
};

// The applications a clip must come from, as removable chips that wrap in rows, with buttons that add
// one picked from the installed applications or the application in front.
class AppRefEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChipSpacing = 6;

    AppRefEditor(AppPickingDeps deps, std::vector<AppRef> refs,
                 std::function<void(const std::vector<AppRef>&)> update, QWidget* parent = nullptr);

    void setRefs(const std::vector<AppRef>& refs);
    const std::vector<AppRef>& refs() const { return m_refs; }

    // `refs` with the picked application appended, or none when nothing is to change: no entry, or
    // its bundle identifier is listed already.
    static std::optional<std::vector<AppRef>> adding(const std::vector<AppRef>& refs,
                                                     const std::optional<BlockedAppEntry>& entry);
    // `refs` without every reference sharing `ref`'s identity.
    static std::vector<AppRef> removing(const std::vector<AppRef>& refs, const AppRef& ref);

    QWidget* chipArea() const { return m_chipArea; }
    // The chips, in list order.
    QList<QWidget*> chips() const;
    QAbstractButton* addAppButton() const;
    QAbstractButton* addFrontmostButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildChips();
    void add(const std::optional<BlockedAppEntry>& entry);
    void refreshFrontmost();

    AppPickingDeps m_deps;
    std::vector<AppRef> m_refs;
    std::function<void(const std::vector<AppRef>&)> m_update;
    QWidget* m_chipArea = nullptr;
    ChipFlow* m_flow = nullptr;
    QPushButton* m_addApp = nullptr;
    QPushButton* m_addFrontmost = nullptr;
};

} // namespace tulvo
