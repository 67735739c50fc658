#include "liveoverlay/LiveToolbarCaptions.h"

#include "localization/Localizer.h"

namespace tulvo::LiveToolbarCaptions {

namespace {

QString text(const Localizer* texts, const QString& key)
{
    return texts ? texts->string(key) : key;
}

} // namespace

QString toolCaption(annotation::AnnotationTool tool, const Localizer* texts)
{
    QString caption = text(texts, titleKey(tool).toString()) + QStringLiteral(" (") +
                      shortcutKey(tool).toString().toUpper() + QStringLiteral(")");
    if (tool == annotation::AnnotationTool::eraser)
        caption += QStringLiteral(" · ") + text(texts, QStringLiteral("present.bar.eraserHint"));
    else if (tool != annotation::AnnotationTool::laser)
        caption += QStringLiteral(" · ") + text(texts, QStringLiteral("present.bar.sizeHint"));
    return caption;
}

QString backdropSymbol(LiveAnnotationBackdrop backdrop)
{
    switch (backdrop) {
    case LiveAnnotationBackdrop::none: return QStringLiteral("square.dashed");
    case LiveAnnotationBackdrop::dim: return QStringLiteral("square.fill.on.square.fill");
    case LiveAnnotationBackdrop::whiteboard: return QStringLiteral("square");
    case LiveAnnotationBackdrop::blackboard: return QStringLiteral("square.fill");
    }
    return QStringLiteral("square.dashed");
}

} // namespace tulvo::LiveToolbarCaptions
