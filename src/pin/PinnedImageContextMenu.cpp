#include "pin/PinnedImageContextMenu.h"

#include "localization/Localizer.h"

namespace tulvo {

using Action = PinnedImageContextMenu::Action;
using Item = PinnedImageContextMenu::Item;

std::vector<Item> PinnedImageContextMenu::items(const Options& options, const Localizer& localizer)
{
    std::vector<Item> list;
    const auto add = [&](Action action, const char* key, std::optional<QString> shortcut = std::nullopt,
                         bool isChecked = false) {
        list.push_back(
            Item{action, localizer.string(QString::fromLatin1(key)), std::move(shortcut), isChecked});
    };
    const auto text = [](const char* shortcut) {
        return std::optional<QString>(QString::fromUtf8(shortcut));
    };

    if (options.allowsAnnotationEditing) add(Action::editAnnotation, "sticker.edit", text("Return"));
    if (options.isVideoPlaying)
        add(Action::toggleVideoPlayback,
            *options.isVideoPlaying ? "sticker.pauseVideo" : "sticker.playVideo");
    if (options.allowsTextEditing)
        add(Action::toggleTextEditing, options.isEditingText ? "sticker.finishEditing" : "sticker.editText",
            text("Return"), options.isEditingText);
    if (options.allowsImageTextSelection) {
        add(Action::toggleImageTextSelection,
            options.isSelectingImageText ? "sticker.finishSelecting" : "sticker.selectText", text("E"),
            options.isSelectingImageText);
        add(Action::copyAllImageText, "sticker.copyAllText");
    }
    if (options.allowsAnnotationEditing && options.allowsTranslation)
        add(Action::translate, "sticker.translate", text("T"));
    add(Action::copy, "menu.copy");
    if (options.allowsSaveToFile) add(Action::saveToFile, "sticker.saveToFile");
    add(Action::hideAll, "menu.hideStickers");
    add(Action::toggleShadow, "sticker.showShadow", text("S"), options.showsShadow);
    add(Action::zoomIn, "sticker.zoomIn", text("="));
    add(Action::zoomOut, "sticker.zoomOut", text("-"));
    add(Action::resetZoom, "sticker.resetZoom", text("1"));
    if (options.allowsImageTransforms) {
        add(Action::rotate90DegreesClockwise, "sticker.rotate90", text("R"));
        add(Action::flipHorizontally, "sticker.flipHorizontal", text("H"));
        add(Action::flipVertically, "sticker.flipVertical", text("V"));
    }
    add(Action::close, "sticker.close", text("Esc"));
    return list;
}

QString PinnedImageContextMenuPresentation::title(const Item& item)
{
    return item.title;
}

QString PinnedImageContextMenuPresentation::keyEquivalent(Action action)
{
    switch (action) {
    case Action::editAnnotation:
    case Action::toggleTextEditing: return QStringLiteral("\r");
    case Action::saveToFile:
    case Action::toggleShadow: return QStringLiteral("s");
    case Action::toggleImageTextSelection: return QStringLiteral("e");
    case Action::translate: return QStringLiteral("t");
    case Action::close: return QString(QChar(0x1b));
    case Action::hideAll:
    case Action::flipHorizontally: return QStringLiteral("h");
    case Action::zoomIn: return QStringLiteral("=");
    case Action::zoomOut: return QStringLiteral("-");
    case Action::resetZoom: return QStringLiteral("1");
    case Action::rotate90DegreesClockwise: return QStringLiteral("r");
    case Action::flipVertically: return QStringLiteral("v");
    case Action::copyAllImageText:
    case Action::toggleVideoPlayback:
    case Action::copy: return {};
    }
    return {};
}

Qt::KeyboardModifiers PinnedImageContextMenuPresentation::keyEquivalentModifiers(Action action)
{
    switch (action) {
    case Action::saveToFile: return Qt::ControlModifier;
    case Action::hideAll: return Qt::MetaModifier;
    default: return Qt::NoModifier;
    }
}

std::optional<QString> PinnedImageContextMenuPresentation::keyEquivalentDisplayOverride(const Item& item)
{
    if (item.action == Action::close) return item.shortcut;
    return std::nullopt;
}

std::optional<QString> PinnedImageContextMenuPresentation::shownShortcut(const Item& item)
{
    if (item.shortcut) return item.shortcut;
    const QString key = keyEquivalent(item.action);
    if (key.isEmpty()) return std::nullopt;
    const Qt::KeyboardModifiers modifiers = keyEquivalentModifiers(item.action);
    QString shown;
    if (modifiers.testFlag(Qt::ControlModifier)) shown += QStringLiteral("Ctrl+");
    if (modifiers.testFlag(Qt::MetaModifier)) shown += QStringLiteral("Super+");
    if (modifiers.testFlag(Qt::AltModifier)) shown += QStringLiteral("Alt+");
    if (modifiers.testFlag(Qt::ShiftModifier)) shown += QStringLiteral("Shift+");
    return shown + key.toUpper();
}

} // namespace tulvo
