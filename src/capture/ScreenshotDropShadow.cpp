#include "capture/ScreenshotDropShadow.h"

#include "annotation/DropShadowDecorator.h"
#include "capture/ScreenCaptureSettings.h"
#include "capture/ScreenListing.h"
#include "core/Clock.h"
#include "settings/SettingsService.h"

#include <QLocale>

#include <cmath>

namespace tulvo::ScreenshotDropShadow {

namespace {

// A decimal with at least one fractional digit: 2 → "2.0", 1.25 → "1.25".
QString decimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

} // namespace

bool isEnabled(const ScreenCaptureSettings& settings)
{
    return settings.dropShadow;
}

void setEnabled(bool enabled, SettingsService& settings)
{
    settings.set(&ScreenCaptureSettings::dropShadow, enabled);
}

bool applies(AnnotationAction action, bool enabled, bool freshCapture)
{
    return enabled && freshCapture && (action == AnnotationAction::copy || action == AnnotationAction::save);
}

double backingScale(const std::optional<QRectF>& captureRect, const ScreenListing& screens)
{
    if (captureRect) {
        for (const ListedScreen& screen : screens.screens())
            if (screen.geometry.intersects(*captureRect)) return screen.scale;
    }
    return screens.primaryScale().value_or(kFallbackScale);
}

std::optional<QByteArray> decorate(const QByteArray& png, double scale)
{
    return annotation::DropShadowDecorator::decoratePNG(png, scale,
                                                        annotation::DropShadowDecorator::Style::screenshot());
}

QString Decoration::logLine() const
{
    const QString outcome = png ? QStringLiteral("ok") : QStringLiteral("failed → undecorated");
    return QStringLiteral("dropShadow %1 in=%2B out=%3B scale=%4 %5ms")
        .arg(outcome)
        .arg(inputBytes)
        .arg(png ? png->size() : 0)
        .arg(decimal(scale))
        .arg(milliseconds);
}

namespace {

qint64 millisecondsSince(double started, const Clock& clock)
{
    const double elapsed = clock.uptime() - started;
    return static_cast<qint64>(std::max(0.0, std::trunc(elapsed * 1000)));
}

} // namespace

Decoration decorateTimed(const QByteArray& png, double scale, const Clock& clock)
{
    const double started = clock.uptime();
    std::optional<QByteArray> decorated = decorate(png, scale);
    return {std::move(decorated), png.size(), scale, millisecondsSince(started, clock)};
}

Decoration decorateTimed(const QImage& picture, qint64 inputBytes, double scale, const Clock& clock)
{
    const double started = clock.uptime();
    std::optional<QImage> decorated = annotation::DropShadowDecorator::decorate(
        picture, scale, annotation::DropShadowDecorator::Style::screenshot());
    std::optional<QByteArray> png =
        decorated ? annotation::DropShadowDecorator::encodeDecorated(*decorated) : std::nullopt;
    QImage pixels = png ? std::move(*decorated) : QImage();
    return {std::move(png), inputBytes, scale, millisecondsSince(started, clock), std::move(pixels)};
}

} // namespace tulvo::ScreenshotDropShadow
