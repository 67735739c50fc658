#include "liveoverlayview/LiveCanvasContextMenuPopup.h"

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlay/LiveContextMenu.h"
#include "liveoverlayview/LiveContextMenuPresenter.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace tulvo::liveoverlayview {

void openCanvasContextMenu(LiveAnnotationCanvas& canvas, QWidget& view, QPoint viewPoint,
                           const Localizer& texts)
{
    const auto context =
        canvas.beginContextMenu({static_cast<double>(viewPoint.x()), static_cast<double>(viewPoint.y())});
    if (!context) return;
    const QPointer<QWidget> guard(&view);
    LiveContextMenuPresenter presenter([guard, &canvas](const LiveContextMenuAction& action) {
        if (guard) canvas.perform(action);
    });
    const std::unique_ptr<QMenu> menu = presenter.menu(LiveContextMenu::nodes(*context, texts));
    menu->exec(view.mapToGlobal(viewPoint));
    if (guard) canvas.endContextMenu();
}

} // namespace tulvo::liveoverlayview
