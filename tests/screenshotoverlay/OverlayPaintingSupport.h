#pragma once

// What the tests of the overlay's painting share: an application object for fonts and widgets
// that lives for one suite (so that the suites on a real X server can make their own), and
// rendering a model into a picture.

#include "screenshotoverlay/OverlayPainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::overlay_painting_testing {

class PaintingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tulvo_screenshotoverlay_tests";
        static char* argv[] = {name, nullptr};
        s_application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete s_application;
        s_application = nullptr;
    }

private:
    static inline QApplication* s_application = nullptr;
};

// A picture of the whole overlay in device pixels; with `base`, painted over a copy of it (only
// `dirty`, when given).
inline QImage render(const OverlayPainter& painter, const OverlayPaintModel& model,
                     const std::optional<QRegion>& dirty = std::nullopt, const QImage& base = {})
{
    QImage image = base;
    if (image.isNull()) {
        image = QImage((model.bounds.size() * model.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(255, 0, 255));
    } else {
        image = base.copy();
    }
    image.setDevicePixelRatio(model.scale);
    {
        QPainter qp(&image);
        painter.paint(qp, model, dirty.value_or(QRegion(model.bounds.toAlignedRect())));
    }
    return image;
}

// The device pixel under a point of the overlay.
inline QColor pixelAt(const QImage& image, QPointF point)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio));
}

} // namespace tulvo::overlay_painting_testing
