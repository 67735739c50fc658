#pragma once

// Views drawn light and dark in the tests: the picture of a widget as it shows, checked for the look's
// background in its top-left corner, and kept as a PNG under TULVO_RENDER_DIR (when set) for a look
// by eye.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace tulvo {

// `name` without the look; the file is "<name>-light.png" or "<name>-dark.png".
inline QImage grabInLook(QWidget& widget, bool dark, const QString& name)
{
    // Laid out first, as on screen.
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2).lightness() < 80, dark) << name.toStdString();
    const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(
            name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")))));
    }
    return image;
}

} // namespace tulvo
