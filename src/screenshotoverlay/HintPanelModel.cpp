#include "screenshotoverlay/HintPanelModel.h"

#include "core/CommandRegistry.h"
#include "core/NameTable.h"
#include "editor/EditorTool.h"
#include "screenshotoverlay/OverlayCommands.h"

#include <algorithm>

namespace tulvo {

using annotation::AnnotationKind;
using annotation::AnnotationTool;

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

std::vector<QString> keys(std::initializer_list<const char*> names)
{
    std::vector<QString> result;
    result.reserve(names.size());
    for (const char* name : names)
        result.push_back(key(name));
    return result;
}

// A plain title and its rows, without mode chips.
HintPanelKeys plain(const char* titleKey, std::vector<QString> rowKeys = {})
{
    return {.titleKey = key(titleKey),
            .titleArgumentKey = std::nullopt,
            .rowKeys = std::move(rowKeys),
            .modes = std::nullopt};
}

std::vector<QString> toolRowKeys(AnnotationTool tool)
{
    const std::vector<QStringView>& rows = editor::editorTool(tool).hintRows;
    std::vector<QString> result;
    result.reserve(rows.size());
    for (const QStringView row : rows)
        result.push_back(row.toString());
    return result;
}

HintPanelKeys toolKeys(AnnotationTool tool)
{
    if (tool == AnnotationTool::select) return plain("hint.title.pointer");
    HintPanelKeys result = plain("hint.title.tool", toolRowKeys(tool));
    result.titleArgumentKey = editor::toolNameKey(tool);
    return result;
}

HintPanelKeys idleKeys(ScreenshotOverlay::Mode mode, bool offersElementDetection)
{
    HintPanelKeys result;
    switch (mode) {
    case ScreenshotOverlay::Mode::annotate: result.titleKey = key("hint.title.select.annotate"); break;
    case ScreenshotOverlay::Mode::captureText: result.titleKey = key("hint.title.select.captureText"); break;
    case ScreenshotOverlay::Mode::scrollCapture:
        result.titleKey = key("hint.title.select.scrollCapture");
        break;
    case ScreenshotOverlay::Mode::record: result.titleKey = key("hint.title.select.record"); break;
    case ScreenshotOverlay::Mode::translate: result.titleKey = key("hint.title.select.translate"); break;
    }
    result.rowKeys.push_back(key("hint.idle.candidates"));
    if (offersElementDetection) result.rowKeys.push_back(key("hint.idle.element"));
    if (mode == ScreenshotOverlay::Mode::annotate) result.rowKeys.push_back(key("hint.idle.color"));
    result.rowKeys.push_back(key("hint.idle.loupe"));
    result.rowKeys.push_back(key("hint.idle.cancel"));
    result.modes = captureModeTarget(mode);
    return result;
}

HintPanelKeys pointerKeys(bool canRemoveWindows)
{
    HintPanelKeys result = plain("hint.title.pointer",
                                 keys({"hint.pointer.nudge", "hint.pointer.zoom", "hint.pointer.addWindow"}));
    if (canRemoveWindows) result.rowKeys.push_back(key("hint.pointer.removeWindow"));
    result.rowKeys.push_back(key("hint.pointer.reframe"));
    result.rowKeys.push_back(key("hint.pointer.confirm"));
    return result;
}

HintPanelKeys selectedKeys(const SelectedHint& hint)
{
    HintPanelKeys result;
    if (hint.titleToolKey) {
        result.titleKey = key("hint.title.selected");
        result.titleArgumentKey = *hint.titleToolKey;
    } else {
        result.titleKey = key("hint.title.selected.generic");
    }
    result.rowKeys.push_back(key("hint.sel.size"));
    if (hint.isMagnifier) {
        result.rowKeys.push_back(key("hint.sel.lensPan"));
        result.rowKeys.push_back(key("hint.sel.lensZoom"));
    } else {
        result.rowKeys.push_back(key("hint.sel.rotate"));
    }
    for (const char* name :
         {"hint.sel.nudge", "hint.sel.color", "hint.sel.layer", "hint.sel.delete", "hint.sel.duplicate"})
        result.rowKeys.push_back(key(name));
    if (hint.editableText) result.rowKeys.push_back(key("hint.sel.editText"));
    result.rowKeys.push_back(key("hint.sel.deselect"));
    return result;
}

} // namespace

SelectedHint SelectedHint::forKind(std::optional<AnnotationKind::Case> kind)
{
    if (!kind) return {};
    const editor::KindBehavior& behavior = editor::kindBehavior(*kind);
    QString title = behavior.titleKey.toString();
    if (title.isEmpty()) {
        const editor::EditorTool* maker = editor::toolMaking(*kind);
        if (!maker) return {};
        title = editor::toolNameKey(maker->id);
    }
    return SelectedHint{
        .titleToolKey = title, .editableText = behavior.editsText, .isMagnifier = behavior.lens};
}

HintPanelState HintPanelState::idle(ScreenshotOverlay::Mode mode)
{
    HintPanelState state(Case::idle);
    state.m_mode = mode;
    return state;
}

HintPanelState HintPanelState::pointer(bool canRemoveWindows)
{
    HintPanelState state(Case::pointer);
    state.m_canRemoveWindows = canRemoveWindows;
    return state;
}

HintPanelState HintPanelState::tool(AnnotationTool tool)
{
    HintPanelState state(Case::tool);
    state.m_tool = tool;
    return state;
}

HintPanelState HintPanelState::selected(SelectedHint hint)
{
    HintPanelState state(Case::selected);
    state.m_selected = std::move(hint);
    return state;
}

HintPanelKeys hintPanelKeys(const HintPanelState& state, bool offersElementDetection)
{
    switch (state.kind()) {
    case HintPanelState::Case::idle: return idleKeys(state.mode(), offersElementDetection);
    case HintPanelState::Case::pointer: return pointerKeys(state.canRemoveWindows());
    case HintPanelState::Case::tool: return toolKeys(state.activeTool());
    case HintPanelState::Case::selected: return selectedKeys(state.selectedHint());
    case HintPanelState::Case::dragging:
        return plain("hint.title.dragging",
                     keys({"hint.drag.square", "hint.drag.center", "hint.drag.nudge", "hint.drag.cancel"}));
    case HintPanelState::Case::elementPick:
        return plain("hint.title.element",
                     keys({"hint.element.level", "hint.element.capture", "hint.element.copy"}));
    case HintPanelState::Case::textEditing:
        return plain("hint.title.textEditing",
                     keys({"hint.edit.commit", "hint.edit.newline", "hint.edit.size", "hint.edit.cancel"}));
    case HintPanelState::Case::ocr:
        return plain("hint.title.ocr", keys({"hint.ocr.select", "hint.ocr.copy"}));
    }
    return {};
}

std::vector<QStringView> hintRowCommands(QStringView rowKey)
{
    using namespace OverlayCommandIds;
    struct RowCommands {
        const char16_t* rowKey;
        std::vector<QStringView> commands;
    };
    static const RowCommands rows[] = {
        {u"hint.idle.candidates", {lastRegion, wholeScreen}},
        {u"hint.idle.color", {copy, copyRGB, copyHSL}},
        {u"hint.idle.loupe", {loupeZoomIn, loupeZoomOut}},
        {u"hint.idle.cancel", {cancel}},
        {u"hint.drag.cancel", {cancel}},
        {u"hint.element.copy", {copy}},
        {u"hint.pointer.confirm", {take}},
        {u"hint.footer", {toggleHints}},
    };
    for (const RowCommands& row : rows)
        if (rowKey == QStringView(row.rowKey)) return row.commands;
    return {};
}

namespace {

bool offersRow(QStringView rowKey, const CommandRegistry* commands)
{
    const std::vector<QStringView> ids = hintRowCommands(rowKey);
    if (ids.empty()) return true;
    return commands &&
           std::ranges::any_of(ids, [commands](QStringView id) { return commands->contains(id); });
}

} // namespace

HintPanelKeys offeredHintKeys(HintPanelKeys keys, const CommandRegistry* commands)
{
    std::erase_if(keys.rowKeys, [commands](const QString& row) { return !offersRow(row, commands); });
    return keys;
}

bool offersHintFooter(const CommandRegistry* commands)
{
    return offersRow(u"hint.footer", commands);
}

HintPanelContent::Row HintPanelContent::Row::fromText(const QString& value)
{
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    if (bar < 0) return {.text = value, .key = {}};
    return {.text = value.left(bar), .key = value.mid(bar + 1)};
}

} // namespace tulvo
