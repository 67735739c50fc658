#include "settings/ExcludedApplications.h"

#include "localization/Localizer.h"
#include "platform/InstalledApplications.h"
#include "platform/SyntheticEvents.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <utility>

namespace tulvo {

namespace excluded_applications_detail {

// The window a dialog attaches to: the innermost modal window shown, else the active window,
// else `parent`'s window; none when that is not shown.
QWidget* dialogAnchor(QWidget* parent)
{
    QWidget* anchor = QApplication::activeModalWidget();
    if (!anchor) anchor = QApplication::activeWindow();
    if (!anchor && parent) anchor = parent->window();
    return anchor && anchor->isVisible() ? anchor : nullptr;
}

QString firstExistingFolder(const QStringList& folders)
{
    for (const QString& folder : folders)
        if (QFileInfo(folder).isDir()) return folder;
    return {};
}

} // namespace excluded_applications_detail

std::optional<BlockedAppEntry> BlockedAppPicker::frontmostApp(ApplicationControl& applications)
{
    const auto app = applications.frontmostApplication();
    if (!app || !app->bundleID || app->bundleID->isEmpty()) return std::nullopt;
    // The program never excludes itself this way.
    if (app->processID > 0 && app->processID == applications.ownProcessID()) return std::nullopt;
    return BlockedAppEntry{*app->bundleID, app->name};
}

void BlockedAppPicker::pickApplication(InstalledApplications& installed, const Localizer& texts,
                                       QWidget* parent,
                                       std::function<void(std::optional<BlockedAppEntry>)> completion)
{
    using namespace excluded_applications_detail;
    QWidget* anchor = dialogAnchor(parent);
    auto* dialog = new QFileDialog(anchor, texts.text(QStringLiteral("appfilter.choosePanelTitle")),
                                   firstExistingFolder(installed.applicationFolders()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A dialog is a window of its own: it takes the look of the window it opens over only when told to.
    dialog->setAttribute(Qt::WA_WindowPropagation);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("*.desktop"));
    dialog->setLabelText(QFileDialog::Accept, texts.text(QStringLiteral("common.add")));

    // The completion runs once: when the dialog finishes, or with nothing when it goes away
    // without finishing (its window was closed under it).
    auto report =
        std::make_shared<std::function<void(std::optional<BlockedAppEntry>)>>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, &installed, report](int result) {
        if (!*report) return;
        const auto done = std::exchange(*report, nullptr);
        const QStringList chosen = dialog->selectedFiles();
        done(result == QDialog::Accepted && !chosen.isEmpty() ? entry(installed, chosen.first())
                                                              : std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [report] {
        if (*report) std::exchange(*report, nullptr)(std::nullopt);
    });
    // A sheet blocks only its window; a dialog of its own blocks the whole program until it closes.
    if (anchor) {
        dialog->open();
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
}

std::optional<BlockedAppEntry> BlockedAppPicker::entry(InstalledApplications& installed, const QString& path)
{
    const auto bundle = installed.bundle(path);
    if (!bundle || bundle->bundleID.isEmpty()) return std::nullopt;
    return BlockedAppEntry{bundle->bundleID, bundle->name};
}

std::optional<BlockedAppEntry> BlockedAppPicker::installedEntry(InstalledApplications& installed,
                                                                const QString& bundleID)
{
    const auto location = installed.location(bundleID);
    if (!location) return std::nullopt;
    if (auto found = entry(installed, *location)) return found;
    return BlockedAppEntry{bundleID, std::nullopt};
}

const QStringList& DefaultAppExclusions::bundleIDs()
{
    static const QStringList ids{
        QStringLiteral("org.keepassxc.KeePassXC"),        // KeePassXC
        QStringLiteral("keepass2"),                       // KeePass 2
        QStringLiteral("bitwarden"),                      // Bitwarden
        QStringLiteral("1password"),                      // 1Password
        QStringLiteral("org.gnome.seahorse.Application"), // GNOME Passwords and Keys
    };
    return ids;
}

std::vector<BlockedAppEntry> DefaultAppExclusions::installedEntries(InstalledApplications& installed)
{
    std::vector<BlockedAppEntry> entries;
    for (const QString& bundleID : bundleIDs())
        if (auto found = BlockedAppPicker::installedEntry(installed, bundleID)) entries.push_back(*found);
    return entries;
}

} // namespace tulvo
