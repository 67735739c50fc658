#pragma once

// The optional drop shadow around finished screenshots: the switch (ScreenCaptureSettings::dropShadow, off
// by default), when it applies, the pixel density to draw it at, and the
// decoration itself with the line it leaves in the screenshot diagnostics.
//
// Everything here is free of state; decorate() and decorateTimed() may run on any thread.

#include "annotation/AnnotationAction.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

namespace tulvo {

class Clock;
class ScreenListing;
class SettingsService;
struct ScreenCaptureSettings;

namespace ScreenshotDropShadow {

// The density used when no display can say.
inline constexpr double kFallbackScale = 2.0;

bool isEnabled(const ScreenCaptureSettings& settings);
void setEnabled(bool enabled, SettingsService& settings);

// Only a fresh capture that is copied or saved gets the shadow, and only with the switch on: a pinned
// capture floats in its own window, and an image edited again already has what it had.
bool applies(AnnotationAction action, bool enabled, bool freshCapture);

// Device pixels per logical pixel for a capture at `captureRect` (screen space): the scale of the
// first display, in the listing's order, that overlaps the rectangle; without a rectangle, or when
// none overlaps, the primary display's; with no primary display kFallbackScale. Both sides are in
// the same y-down space, so no flip is needed.
double backingScale(const std::optional<QRectF>& captureRect, const ScreenListing& screens);

// The PNG with the screenshot shadow drawn at `scale`; nothing when the PNG does not decode or the
// result cannot be made.
std::optional<QByteArray> decorate(const QByteArray& png, double scale);

// One decoration and how it went, for the diagnostics log.
struct Decoration {
    // The decorated PNG; nothing when decoration failed (the caller keeps the capture as it was).
    std::optional<QByteArray> png;
    // Size of the PNG as captured.
    qint64 inputBytes = 0;
    double scale = 0;
    // Time the decoration took, whole milliseconds (truncated).
    qint64 milliseconds = 0;
    // The pixels of `png` when the decoration started from pixels (null otherwise).
    QImage picture = {};

    bool operator==(const Decoration&) const = default;

    // "dropShadow ok in=<bytes>B out=<bytes>B scale=2.0 <ms>ms", or with "failed → undecorated" in
    // place of "ok" and out=0 when decoration failed.
    QString logLine() const;
};

// decorate(), timed on `clock`.
Decoration decorateTimed(const QByteArray& png, double scale, const Clock& clock);
// The same from the pixels of a capture whose PNG has `inputBytes`: nothing is decoded, and the
// decorated pixels come along with their PNG.
Decoration decorateTimed(const QImage& picture, qint64 inputBytes, double scale, const Clock& clock);

} // namespace ScreenshotDropShadow
} // namespace tulvo
