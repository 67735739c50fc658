#include "platform/dbus/DesktopFileWorkspace.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace tulvo {

TEST(DesktopFileWorkspace, RefusesWhatIsNotALocalFile)
{
    DesktopFileWorkspace desktop;
    EXPECT_FALSE(desktop.openWithDefaultApplication(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_FALSE(desktop.openWithDefaultApplication(QUrl()));
    EXPECT_FALSE(desktop.showItemsInFileManager({QUrl(QStringLiteral("https://example.com/"))}));
    EXPECT_FALSE(desktop.showItemsInFileManager({}));
}

} // namespace tulvo
