#pragma once

// Finding another application's element at a point over AT-SPI, shared by the element detector and
// the scroll position probe. Private to this folder; on the AtspiThread only.

#include <QPoint>

#include <QtGlobal>

using AtspiAccessible = struct _AtspiAccessible;

namespace tulvo::atspi_detector_detail {

// The application with process id `pid` among the desktop's, with a reference, or null.
AtspiAccessible* applicationOf(qint64 pid, int& errorCode);

// The innermost element of `application` at `point`, with a reference, or null.
AtspiAccessible* elementAt(AtspiAccessible* application, QPoint point, int& errorCode);

} // namespace tulvo::atspi_detector_detail
