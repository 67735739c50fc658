#include "ui/ApplicationPrompts.h"

#include "localization/Localizer.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QSystemTrayIcon>

namespace tulvo {

bool DesktopPrompts::trayAvailable()
{
    return m_lookForTray && QSystemTrayIcon::isSystemTrayAvailable();
}

void DesktopPrompts::alertFatal(const QString& title, const QString& message, const QString& details)
{
    QMessageBox alert(QMessageBox::Critical, title, message, QMessageBox::Ok);
    alert.setInformativeText(details);
    alert.exec();
}

std::optional<QString> DesktopPrompts::askPauseMinutes(const Localizer& texts)
{
    QInputDialog dialog;
    dialog.setWindowTitle(texts.text(QStringLiteral("pause.custom.title")));
    dialog.setLabelText(texts.text(QStringLiteral("pause.custom.message")));
    dialog.setOkButtonText(texts.text(QStringLiteral("pause.custom.confirm")));
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

} // namespace tulvo
