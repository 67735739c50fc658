#include "platform/dbus/DesktopFileWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QStringList>

namespace tulvo {

bool DesktopFileWorkspace::openWithDefaultApplication(const QUrl& fileURL)
{
    // Only local files: any other scheme would hand an address of unknown origin to whatever program
    // claims that scheme.
    if (!fileURL.isValid() || !fileURL.isLocalFile()) return false;
    return QDesktopServices::openUrl(fileURL);
}

bool DesktopFileWorkspace::showItemsInFileManager(const std::vector<QUrl>& fileURLs)
{
    QStringList uris;
    for (const QUrl& url : fileURLs) {
        if (!url.isLocalFile()) return false;
        uris << QString::fromUtf8(url.toEncoded());
    }
    if (uris.isEmpty()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromUtf16(fileManagerService), QString::fromUtf16(fileManagerPath),
        QString::fromUtf16(fileManagerInterface), QStringLiteral("ShowItems"));
    call << uris << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, fileManagerTimeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace tulvo
