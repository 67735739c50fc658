#pragma once

// The parts every test of the recording windows needs: the widget application, the settings, the
// shipped texts, a fake appearance, compositing and pointer with its screens, and a warp that moves
// the fake pointer.

#include "fakes/FakeDesktopAppearance.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "recordingchrome/RecordingWindowsDeps.h"
#include "ui/DesktopCompositing.h"
#include "widgets/AnnotationTooltip.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::recording_windows_testing {

class FakePointerScreens final : public widgets::PointerScreens {
public:
    QPointF pointer() const override { return pointerAt; }
    std::vector<Screen> screens() const override { return all; }

    QPointF pointerAt{700, 400};
    // A 1440 × 900 primary screen with a 25-pixel bar at its top, and a second one to its right.
    std::vector<Screen> all{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
                            {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1040)}};
};

class FakeCompositing final : public DesktopCompositing {
public:
    bool desktopComposites() override { return composites; }
    bool composites = true;
};

class RecordingWindowsTest : public ::testing::Test {
protected:
    RecordingWindowsTest() { testing::widgetApplication(); }
    ~RecordingWindowsTest() override { clock->close(); }
    // Closed windows go with the next turn of the event loop.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    RecordingWindowsDeps deps()
    {
        RecordingWindowsDeps made;
        made.texts = texts.get();
        made.settings = settings.service.get();
        made.mainQueue = mainQueue;
        made.screens = screens;
        made.appearance = &appearance;
        made.compositing = compositing;
        made.warpPointer = [this](QPointF to) {
            warps.push_back(to);
            screens->pointerAt = to;
        };
        return made;
    }

    // The widget drawn over a plain desktop of the theme's shade, and saved under TULVO_RENDER_DIR when
    // that is set, so a person can look at it.
    QImage render(QWidget& widget, const QString& name) const
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // A masked widget renders from its mask's corner: the whole widget is drawn instead, and its
        // mask is checked on its own.
        const QRegion mask = widget.mask();
        widget.clearMask();
        widget.render(&image, {}, {}, QWidget::DrawChildren);
        if (!mask.isEmpty()) widget.setMask(mask);
        if (const QByteArray out = qgetenv("TULVO_RENDER_DIR"); !out.isEmpty()) {
            QImage over(image.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
            over.fill(appearance.dark ? QColor(24, 24, 28) : QColor(236, 236, 236));
            QPainter painter(&over);
            painter.drawImage(20, 20, image);
            painter.end();
            over.save(QString::fromLocal8Bit(out) + u'/' + name +
                      (appearance.dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
        }
        return image;
    }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    settings_testing::SettingsRig settings;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<FakePointerScreens> screens = std::make_shared<FakePointerScreens>();
    std::shared_ptr<FakeCompositing> compositing = std::make_shared<FakeCompositing>();
    FakeDesktopAppearance appearance;
    std::vector<QPointF> warps;
};

} // namespace tulvo::recording_windows_testing
