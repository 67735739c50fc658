#include "panelview/ClipDrag.h"

#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelTexts.h"
#include "panelview/ClipListTitle.h"
#include "panelview/DragFeedbackWindow.h"
#include "panelview/DragPreviewMorpher.h"

#include <QCursor>
#include <QDrag>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace tulvo::ClipDrag {

namespace {

QFont labelFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(static_cast<int>(kLabelFontSize));
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

QByteArray encodeClipIDs(const std::vector<ClipID>& ids)
{
    QByteArrayList parts;
    parts.reserve(static_cast<qsizetype>(ids.size()));
    for (const ClipID id : ids)
        parts.append(QByteArray::number(static_cast<qlonglong>(id)));
    return parts.join(',');
}

std::optional<std::vector<ClipID>> decodeClipIDs(const QByteArray& data)
{
    if (data.isEmpty()) return std::nullopt;
    std::vector<ClipID> ids;
    for (const QByteArray& part : data.split(',')) {
        // Digits only: no sign, no spaces, nothing a number parser would let through on its own.
        if (part.isEmpty() || !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        bool ok = false;
        const qlonglong id = part.toLongLong(&ok);
        if (!ok) return std::nullopt;
        ids.push_back(static_cast<ClipID>(id));
    }
    return ids;
}

std::unique_ptr<QMimeData> mimeData(const std::vector<DragContent>& contents, const std::vector<ClipID>& ids)
{
    std::unique_ptr<QMimeData> mime = DragOutContents::makeMimeData(contents);
    if (!ids.empty()) mime->setData(QString(kClipIDsMimeType), encodeClipIDs(ids));
    return mime;
}

QString labelText(const ClipItem& lead, int count, const Localizer* texts)
{
    if (count >= 2) return panelText(texts, QStringLiteral("panel.drag.itemCount"), count);
    const QString title = texts ? ClipListTitle::title(lead, *texts) : lead.preview;
    // Cut between characters as people count them, never inside a surrogate pair.
    if (title.size() <= kLabelTitleLength) return title;
    qsizetype end = kLabelTitleLength;
    if (title.at(end - 1).isHighSurrogate()) --end;
    return title.left(end);
}

QString labelSymbol(const ClipItem& lead, int count)
{
    if (count >= 2) return QStringLiteral("square.on.square");
    switch (lead.kind) {
    case ClipKind::image: return QStringLiteral("photo");
    case ClipKind::fileURL: return QStringLiteral("doc");
    case ClipKind::color: return QStringLiteral("paintpalette");
    case ClipKind::link: return QStringLiteral("link");
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::other: return QStringLiteral("doc.text");
    }
    return QStringLiteral("doc.text");
}

QImage labelImage(const ClipItem& lead, int count, const Localizer* texts, const PanelTheme& theme,
                  double devicePixelRatio, const SymbolIcons& icons)
{
    const QString text = labelText(lead, count, texts);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double width =
        std::min(metrics.horizontalAdvance(text), kLabelMaxTextWidth) + kLabelTextX + kLabelTrailing;
    const QSizeF size(std::ceil(width), kLabelHeight);
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;

    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.background();
    fill.setAlphaF(static_cast<float>(kLabelBackgroundOpacity));
    painter.setPen(QPen(theme.stroke(), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), kLabelCornerRadius,
                            kLabelCornerRadius);
    if (icons) {
        const QIcon symbol = icons(labelSymbol(lead, count));
        if (!symbol.isNull()) symbol.paint(&painter, kLabelSymbolRect.toRect());
    }
    painter.setFont(font);
    painter.setPen(theme.fgPrimary());
    const double textHeight = metrics.height();
    painter.drawText(QPointF(kLabelTextX, (kLabelHeight - textHeight) / 2 + metrics.ascent()), text);
    painter.end();
    return image;
}

int draggedCount(const ClipboardPanelViewModel& model, const ClipItem& clip)
{
    const auto& selected = model.state().selection.multiSelectedIDs;
    if (selected.size() >= 2 && selected.contains(clip.id)) return static_cast<int>(selected.size());
    return 1;
}

std::vector<ClipItem> draggedClips(ClipboardPanelViewModel& model, const ClipItem& clip)
{
    if (draggedCount(model, clip) >= 2) return model.navigation().multiSelectedItemsInOrder();
    return {clip};
}

bool payloadReady(const ClipboardPanelViewModel& model, const ClipItem& clip)
{
    const PanelDragState& drag = model.state().drag;
    return drag.pendingDragItemID == clip.id && drag.pendingDragWriters && !drag.pendingDragWriters->empty();
}

void prepare(ClipboardPanelViewModel& model, const ClipItem& clip)
{
    model.prepareDragPayload(clip);
}

void cancel(ClipboardPanelViewModel& model)
{
    model.dragOut().cancelDragPreparation();
}

StartResult start(ClipboardPanelViewModel& model, const ClipItem& clip, QWidget* source,
                  const PanelTheme& theme, const StartOptions& options)
{
    const PanelDragState& drag = model.state().drag;
    if (drag.pendingDragItemID != clip.id || !drag.pendingDragWriters || drag.pendingDragWriters->empty())
        return StartResult::notReady;

    const double ratio = source ? source->devicePixelRatioF() : 1.0;
    const QImage label =
        labelImage(clip, draggedCount(model, clip), model.texts(), theme, ratio, options.icons);
    const auto pointer = options.pointer ? options.pointer : [] { return QCursor::pos(); };

    QPointer<QDrag> qdrag = new QDrag(source);
    qdrag->setMimeData(mimeData(*drag.pendingDragWriters, drag.draggingItemIDs).release());
    std::shared_ptr<DragFeedbackWindow> feedback;
    if (options.morpher) {
        // Qt's image stays empty; the panel's own window shows the label and can change it.
        QPixmap nothing(1, 1);
        nothing.fill(Qt::transparent);
        qdrag->setPixmap(nothing);
        feedback = std::make_shared<DragFeedbackWindow>();
        feedback->setPreview(label, label.deviceIndependentSize());
        feedback->followPointer(pointer());
        feedback->show();
        options.morpher->begin(feedback, label);
    } else {
        const QPixmap pixmap = QPixmap::fromImage(label);
        qdrag->setPixmap(pixmap);
        // The label's centre under the pointer.
        const QSizeF points = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        qdrag->setHotSpot(QPoint(qRound(points.width() / 2), qRound(points.height() / 2)));
    }

    QPointer<ClipboardPanelViewModel> guarded(&model);
    QPointer<QWidget> guardedSource(source);
    model.dragOut().setCurrentDragImage(label);
    model.dragOut().beginDragOut();

    // Where the pointer is, while the drag runs its own event loop: the feedback window's frame
    // tick, so a QTimer rather than a main-queue delay.
    QTimer tracker;
    tracker.setInterval(kPointerPollMilliseconds);
    QObject::connect(&tracker, &QTimer::timeout, [guarded, guardedSource, pointer, feedback] {
        const QPoint at = pointer();
        if (feedback) feedback->followPointer(at);
        if (!guarded) return;
        const QWidget* window = guardedSource ? guardedSource->window() : nullptr;
        const bool inside = window && window->isVisible() && window->frameGeometry().contains(at);
        guarded->dragOutMoved(inside);
    });
    tracker.start();

    const Qt::DropAction action = options.exec ? options.exec(*qdrag) : qdrag->exec(Qt::CopyAction);
    tracker.stop();
    if (options.morpher) options.morpher->end();
    if (feedback) feedback->hide();
    // Otherwise it would live as long as its source; it is of no use once it has ended.
    if (qdrag) qdrag->deleteLater();
    if (guarded) guarded->endDragOut(action != Qt::IgnoreAction);
    return StartResult::ran;
}

} // namespace tulvo::ClipDrag
