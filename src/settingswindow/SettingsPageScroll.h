#pragma once

// The scrolling column every settings page lays its groups in. When the navigator holds a pending
// anchor for this page's section, the page scrolls that group to the middle on the next turn of the
// main queue (its layout exists by then) and asks the navigator to flash it. A page never takes a
// request meant for another section.

#include "core/Lifetime.h"
#include "settings/SettingsPlaces.h"

#include <QScrollArea>

#include <memory>

class QVBoxLayout;

namespace tulvo {

class MainQueue;
class SettingsGroupView;
class SettingsNavigator;

class SettingsPageScroll : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kGroupSpacing = 22;
    static constexpr int kMargin = 20;

    SettingsPageScroll(SettingsSection section, SettingsNavigator& navigator,
                       std::shared_ptr<MainQueue> mainQueue, QWidget* parent = nullptr);
    ~SettingsPageScroll() override;

    SettingsSection section() const { return m_section; }
    SettingsNavigator& navigator() const { return m_navigator; }
    // Appends a group (or any block) to the column.
    void addGroup(QWidget* group);
    void addStretch();
    QWidget* column() const { return m_column; }
    // The group carrying `anchor`, if the page has one.
    SettingsGroupView* group(SettingsAnchor anchor) const;
    // Scrolls the group to the middle, as far as the scroll range allows.
    void scrollToCentre(QWidget* target);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void consumePendingAnchor();

    SettingsSection m_section;
    SettingsNavigator& m_navigator;
    std::shared_ptr<MainQueue> m_mainQueue;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_layout = nullptr;
    Lifetime m_lifetime;
};

} // namespace tulvo
