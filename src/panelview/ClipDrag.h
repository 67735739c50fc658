#pragma once

// Dragging clips out of the panel into other applications. At the press on a row the view model
// starts preparing what the drag will carry; once the pointer has moved far enough, `start` runs the
// drag with that payload as MIME data (text, HTML, RTF, PNG, file URLs, and the ids of the dragged
// clips for the panel's own drop targets) under a small label image. While it runs, the view model
// hears whether the pointer is over the panel, and at its end whether the drop was taken.
//
// Main thread.

#include "core/ClipItem.h"
#include "panel/DragOutContents.h"
#include "panel/PanelState.h"
#include "ui/PanelTheme.h"

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDrag;
class QMimeData;
class QWidget;

namespace tulvo {

class ClipboardPanelViewModel;
class DragPreviewMorpher;
class Localizer;

namespace ClipDrag {

// The panel's own type: the dragged clips' ids in drag order, as decimal numbers joined by commas.
inline constexpr QLatin1StringView kClipIDsMimeType{"application/x-tulvo-clip-ids"};

QByteArray encodeClipIDs(const std::vector<ClipID>& ids);
// None unless the data is one or more decimal ids joined by commas.
std::optional<std::vector<ClipID>> decodeClipIDs(const QByteArray& data);

// The drag's data: the contents of the dragged clips and their ids.
std::unique_ptr<QMimeData> mimeData(const std::vector<DragContent>& contents, const std::vector<ClipID>& ids);

// The label image: the clip's list title (its first 80 characters) for one clip, the count text for
// several; a kind symbol in front.
inline constexpr qsizetype kLabelTitleLength = 80;
inline constexpr double kLabelMaxTextWidth = 240;
inline constexpr double kLabelTextX = 28;
inline constexpr double kLabelTrailing = 8;
inline constexpr double kLabelHeight = 26;
inline constexpr double kLabelCornerRadius = 6;
inline constexpr double kLabelFontSize = 12;
inline constexpr double kLabelBackgroundOpacity = 0.95;
inline constexpr QRectF kLabelSymbolRect{8, 6, 14, 14};

using SymbolIcons = std::function<QIcon(const QString& name)>;

QString labelText(const ClipItem& lead, int count, const Localizer* texts);
// "photo", "doc", "paintpalette", "link" or "doc.text" by the lead clip's kind; "square.on.square"
// for several clips.
QString labelSymbol(const ClipItem& lead, int count);
// Drawn at the device pixel ratio; its size in points is the image's device-independent size.
QImage labelImage(const ClipItem& lead, int count, const Localizer* texts, const PanelTheme& theme,
                  double devicePixelRatio, const SymbolIcons& icons = {});

// How many clips a drag from this clip carries: the multi-selection it belongs to, else one.
int draggedCount(const ClipboardPanelViewModel& model, const ClipItem& clip);

// The clips a drag from this clip carries: the multi-selection in its order when the clip belongs to
// it, else the clip alone.
std::vector<ClipItem> draggedClips(ClipboardPanelViewModel& model, const ClipItem& clip);

// Whether the payload prepared for a drag from this clip is there and carries something.
bool payloadReady(const ClipboardPanelViewModel& model, const ClipItem& clip);

// The plain press on the row: the payload starts being prepared.
void prepare(ClipboardPanelViewModel& model, const ClipItem& clip);
// The press ended without a drag: the prepared payload goes.
void cancel(ClipboardPanelViewModel& model);

// How a drag runs.
struct StartOptions {
    // The symbols of the label image.
    SymbolIcons icons = {};
    // With a morpher the label shows in a window of the panel's own that follows the pointer, so the
    // category tabs can shrink it (DragPreviewMorpher); without, Qt's drag image shows it.
    DragPreviewMorpher* morpher = nullptr;
    // What runs the drag until it ends (QDrag::exec with the copy action by default), and where the
    // pointer is (QCursor::pos by default). Tests replace both.
    std::function<Qt::DropAction(QDrag&)> exec = {};
    std::function<QPoint()> pointer = {};
};

// The pointer's position is checked this often while the drag runs.
inline constexpr int kPointerPollMilliseconds = 16;

enum class StartResult {
    // The payload for this clip is not ready (or carries nothing): try again at the next move.
    notReady,
    // The drag ran and has ended.
    ran,
};

// Runs the drag of the clip's prepared payload from `source` and returns once it has ended. The
// pointer counts as inside the panel while it is over `source`'s window.
StartResult start(ClipboardPanelViewModel& model, const ClipItem& clip, QWidget* source,
                  const PanelTheme& theme, const StartOptions& options = {});

} // namespace ClipDrag

} // namespace tulvo
