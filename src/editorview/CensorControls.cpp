#include "editorview/CensorControls.h"

#include "editor/AnnotationEditorController.h"
#include "localization/Localizer.h"
#include "widgets/BarButton.h"

#include <QHBoxLayout>

namespace tulvo::editorview {

namespace {

const QString kMosaicSymbol = QStringLiteral("square.grid.3x3.fill");
const QString kBlurSymbol = QStringLiteral("drop.fill");
const QString kMosaicKey = QStringLiteral("annotation.tool.mosaic");
const QString kBlurKey = QStringLiteral("annotation.tool.blur");
// The censor tool's key, as the main row's captions name it.
const QString kShortcutSuffix = QStringLiteral(" (M)");

QString text(const ToolbarContext& context, const QString& key)
{
    return context.texts ? context.texts->string(key) : key;
}

} // namespace

CensorKindSwitch::CensorKindSwitch(editor::AnnotationEditorController& controller,
                                   const ToolbarContext& context, QWidget* parent)
    : QWidget(parent), m_controller(&controller)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    m_mosaic = new widgets::BarButton(
        context.tooltip, kMosaicSymbol, text(context, kMosaicKey),
        [this] {
            if (m_controller) m_controller->style().setCensorBlur(false);
        },
        this);
    m_blur = new widgets::BarButton(
        context.tooltip, kBlurSymbol, text(context, kBlurKey),
        [this] {
            if (m_controller) m_controller->style().setCensorBlur(true);
        },
        this);
    layout->addWidget(m_mosaic, 0, Qt::AlignVCenter);
    layout->addWidget(m_blur, 0, Qt::AlignVCenter);
    refresh();
}

void CensorKindSwitch::refresh()
{
    const bool blur = m_controller && m_controller->style().isBlurActive();
    m_mosaic->setActive(!blur);
    m_blur->setActive(blur);
}

widgets::BarButton* makeCensorToolButton(editor::AnnotationEditorController& controller,
                                         const ToolbarContext& context, QWidget* parent)
{
    QPointer<editor::AnnotationEditorController> weak(&controller);
    auto* button = new widgets::BarButton(context.tooltip, kMosaicSymbol, QString(), {}, parent);
    button->setAction([weak] {
        if (weak)
            weak->style().handleToolTap(weak->style().isBlurActive() ? annotation::AnnotationTool::blur
                                                                     : annotation::AnnotationTool::mosaic);
    });
    const auto refresh = [button, weak, context] {
        if (!weak) return;
        const bool blur = weak->style().isBlurActive();
        button->setSymbol(blur ? kBlurSymbol : kMosaicSymbol);
        button->setCaption(text(context, blur ? kBlurKey : kMosaicKey) + kShortcutSuffix);
        button->setActive(weak->style().isCensorActive());
    };
    QObject::connect(&controller, &editor::AnnotationEditorController::published, button, refresh);
    refresh();
    return button;
}

} // namespace tulvo::editorview
