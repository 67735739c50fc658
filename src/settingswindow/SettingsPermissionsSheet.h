#pragma once

// The sheet that lists the permissions the build uses: for each, whether it is granted, what it is
// for and which features need it, with a button to the desktop's request or settings. While it is
// shown it reads the grant states again every second (on the injected main queue) and whenever the
// program becomes active; each row keeps its unfolded state across these refreshes.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "system/SystemPermissions.h"

#include "settingswindow/SettingsSheet.h"

#include <map>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace tulvo {

class Localizer;
class MainQueue;
class PermissionRow;

class SettingsPermissionsSheet : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr double kRefreshSeconds = 1.0;

    SettingsPermissionsSheet(const SystemPermissions& permissions, const Localizer& texts, BuildTarget target,
                             std::shared_ptr<MainQueue> mainQueue, QWidget* parent = nullptr);
    ~SettingsPermissionsSheet() override;

    const std::vector<SystemPermissions::Row>& rows() const { return m_rows; }
    PermissionRow* row(TulvoSystemPermission permission) const;
    // Reads the grant states now.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleRefresh();

    const SystemPermissions& m_permissions;
    const Localizer& m_texts;
    BuildTarget m_target;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::vector<SystemPermissions::Row> m_rows;
    std::map<TulvoSystemPermission, PermissionRow*> m_rowViews;
    Cancellable m_refreshTask;
    Lifetime m_lifetime;
};

// One permission of the sheet.
class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(TulvoSystemPermission permission, const SystemPermissions& permissions,
                  const Localizer& texts, const BuildTarget& target, QWidget* parent = nullptr);
    void setGranted(bool granted);
    bool isGranted() const { return m_granted; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QString badgeText() const;
    QString buttonText() const;

private:
    TulvoSystemPermission m_permission;
    const Localizer& m_texts;
    bool m_granted = false;
    QLabel* m_icon = nullptr;
    QLabel* m_badge = nullptr;
    QPushButton* m_button = nullptr;
    QToolButton* m_disclosure = nullptr;
    QWidget* m_details = nullptr;
};

} // namespace tulvo
