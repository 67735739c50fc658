#include "liveoverlay/LiveContextMenu.h"

#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "localization/Localizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulvo {

using annotation::RGBAColor;

namespace {

// Rows within a preset's tolerance of its width match it: 15 % of the regular width, at least a point.
constexpr double kMatchTolerance = 0.15;
constexpr double kMinimumMatchTolerance = 1.0;
constexpr int kDigitKeyRows = 9;

// "Size · Bold": two texts joined by a spaced middle dot.
QString joined(const Localizer& texts, const QString& firstKey, const QString& secondKey)
{
    return texts.string(firstKey) + u" \u00B7 "_qs + texts.string(secondKey);
}

LiveContextMenuNode actionRow(const Localizer& texts, const QString& titleKey, LiveContextMenuAction action,
                              bool isEnabled = true, std::optional<LiveContextMenuKey> key = std::nullopt)
{
    return {texts.string(titleKey), std::move(action), false, isEnabled, std::move(key), std::nullopt};
}

LiveContextMenuNode submenuRow(QString title, std::vector<LiveContextMenuNode> children, bool isEnabled,
                               std::optional<QString> symbol = std::nullopt)
{
    return {
        std::move(title), LiveContextMenuNode::Submenu{std::move(children)}, false, isEnabled, std::nullopt,
        std::move(symbol)};
}

LiveContextMenuNode colorStripRow(const RGBAColor& current)
{
    return {QString(), LiveContextMenuNode::ColorStrip{current}, false, true, std::nullopt, std::nullopt};
}

LiveContextMenuKey key(QString text, Qt::KeyboardModifiers modifiers = {})
{
    return {std::move(text), modifiers};
}

using Kind = LiveContextMenuAction::Kind;

QString backdropTitleKey(LiveAnnotationBackdrop backdrop)
{
    return u"present.backdrop."_qs + rawName(backdrop);
}

void append(std::vector<LiveContextMenuNode>& rows, std::vector<LiveContextMenuNode> more)
{
    std::ranges::move(more, std::back_inserter(rows));
}

} // namespace

// Size presets

QString titleKey(LiveSizePreset preset)
{
    return u"present.size."_qs + rawName(preset);
}

std::optional<LiveSizePreset> matchingSizePreset(double width, double base)
{
    if (!(base > 0) || std::isnan(width)) return std::nullopt;
    const double tolerance = std::max(kMatchTolerance * base, kMinimumMatchTolerance);
    for (const LiveSizePreset preset : allCases<LiveSizePreset>()) {
        if (std::abs(value(preset, base) - width) < tolerance) return preset;
    }
    return std::nullopt;
}

// Keys

LiveContextMenuKey LiveContextMenuKey::escape()
{
    return {QString(QChar(0x1B)), {}};
}

LiveContextMenuKey LiveContextMenuKey::deleteKey()
{
    return {QString(QChar(0x08)), {}};
}

std::optional<LiveContextMenuKey> LiveContextMenuEffectRow::digitKey(int index)
{
    if (index < 0 || index >= kDigitKeyRows) return std::nullopt;
    return LiveContextMenuKey{QString::number(index + 1), {}};
}

// Actions

LiveContextMenuAction LiveContextMenuAction::color(RGBAColor color)
{
    return {Kind::color, color};
}

LiveContextMenuAction LiveContextMenuAction::tool(annotation::AnnotationTool tool)
{
    return {Kind::tool, tool};
}

LiveContextMenuAction LiveContextMenuAction::backdrop(LiveAnnotationBackdrop backdrop)
{
    return {Kind::backdrop, backdrop};
}

LiveContextMenuAction LiveContextMenuAction::effect(int id)
{
    return {Kind::effect, id};
}

LiveContextMenuAction LiveContextMenuAction::snapshot(bool withBackground)
{
    return {Kind::snapshot, withBackground};
}

LiveContextMenuAction LiveContextMenuAction::size(LiveSizePreset preset)
{
    return {Kind::size, preset};
}

LiveContextMenuAction LiveContextMenuAction::command(Kind kind)
{
    Q_ASSERT(kind > Kind::size);
    return {kind, std::monostate{}};
}

std::optional<RGBAColor> LiveContextMenuAction::pickedColor() const
{
    if (const auto* value = std::get_if<RGBAColor>(&m_payload)) return *value;
    return std::nullopt;
}

std::optional<annotation::AnnotationTool> LiveContextMenuAction::pickedTool() const
{
    if (const auto* value = std::get_if<annotation::AnnotationTool>(&m_payload)) return *value;
    return std::nullopt;
}

std::optional<LiveAnnotationBackdrop> LiveContextMenuAction::pickedBackdrop() const
{
    if (const auto* value = std::get_if<LiveAnnotationBackdrop>(&m_payload)) return *value;
    return std::nullopt;
}

std::optional<int> LiveContextMenuAction::effectID() const
{
    if (const auto* value = std::get_if<int>(&m_payload)) return *value;
    return std::nullopt;
}

std::optional<bool> LiveContextMenuAction::withBackground() const
{
    if (const auto* value = std::get_if<bool>(&m_payload)) return *value;
    return std::nullopt;
}

std::optional<LiveSizePreset> LiveContextMenuAction::sizePreset() const
{
    if (const auto* value = std::get_if<LiveSizePreset>(&m_payload)) return *value;
    return std::nullopt;
}

// Nodes

LiveContextMenuNode LiveContextMenuNode::separator()
{
    return {QString(), Separator{}, false, false, std::nullopt, std::nullopt};
}

std::optional<LiveContextMenuAction> LiveContextMenuNode::action() const
{
    if (const auto* value = std::get_if<LiveContextMenuAction>(&content)) return *value;
    return std::nullopt;
}

const std::vector<LiveContextMenuNode>* LiveContextMenuNode::children() const
{
    if (const auto* submenu = std::get_if<Submenu>(&content)) return &submenu->children;
    return nullptr;
}

LiveContextMenuContext::LiveContextMenuContext(Target target, annotation::AnnotationTool tool,
                                               RGBAColor color, std::optional<LiveSizePreset> sizePreset,
                                               bool hasInk, std::optional<bool> canUndo, bool canRedo,
                                               LiveContextMenuEnvironment environment)
    : target(target), tool(tool), color(color), sizePreset(sizePreset), hasInk(hasInk),
      canUndo(canUndo.value_or(hasInk)), canRedo(canRedo), environment(std::move(environment))
{
}

// Builders

namespace LiveContextMenu {

std::span<const RGBAColor> palette()
{
    return LiveAnnotationToolbarModel::palette;
}

QString colorTitleKey(const RGBAColor& color)
{
    static constexpr std::array<std::pair<RGBAColor, const char16_t*>, 6> kNames{{
        {annotation::colors::red, u"present.color.red"},
        {annotation::colors::yellow, u"present.color.yellow"},
        {annotation::colors::green, u"present.color.green"},
        {annotation::colors::blue, u"present.color.blue"},
        {annotation::colors::white, u"present.color.white"},
        {annotation::colors::black, u"present.color.black"},
    }};
    for (const auto& [named, key] : kNames) {
        if (named == color) return QString::fromUtf16(key);
    }
    return u"present.color.custom"_qs;
}

std::vector<LiveContextMenuNode> nodes(const LiveContextMenuContext& context, const Localizer& texts)
{
    switch (context.target.kind) {
    case LiveContextMenuContext::Target::Kind::canvas: return canvasNodes(context, texts);
    case LiveContextMenuContext::Target::Kind::toolbar: return toolbarNodes(context, texts);
    case LiveContextMenuContext::Target::Kind::elements:
        return elementNodes(context, context.target.selection, texts);
    }
    return {};
}

std::vector<LiveContextMenuNode> canvasNodes(const LiveContextMenuContext& context, const Localizer& texts)
{
    std::vector<LiveContextMenuNode> rows;
    rows.push_back(actionRow(texts, u"present.menu.clearScreen"_qs,
                             LiveContextMenuAction::command(Kind::clearScreen), context.hasInk,
                             key(u"e"_qs, Qt::ShiftModifier)));
    rows.push_back(LiveContextMenuNode::separator());
    for (const annotation::AnnotationTool tool : context.environment.tools) {
        rows.push_back({texts.string(titleKey(tool).toString()), LiveContextMenuAction::tool(tool),
                        tool == context.tool, true, key(shortcutKey(tool).toString()),
                        symbol(tool).toString()});
    }
    rows.push_back(LiveContextMenuNode::separator());
    rows.push_back(sizeNode(context.sizePreset, createsElement(context.tool), texts));
    rows.push_back(LiveContextMenuNode::separator());
    rows.push_back(actionRow(texts, u"record.bar.annotateUndo"_qs, LiveContextMenuAction::command(Kind::undo),
                             context.canUndo, key(u"z"_qs, Qt::ControlModifier)));
    rows.push_back(actionRow(texts, u"present.menu.redo"_qs, LiveContextMenuAction::command(Kind::redo),
                             context.canRedo, key(u"z"_qs, Qt::ShiftModifier | Qt::ControlModifier)));
    HostRows host = hostRows(context.environment, texts);
    append(rows, std::move(host.body));
    rows.push_back(LiveContextMenuNode::separator());
    rows.push_back(colorStripRow(context.color));
    append(rows, std::move(host.exits));
    return rows;
}

std::vector<LiveContextMenuNode> elementNodes(const LiveContextMenuContext& context,
                                              const LiveContextMenuContext::Selection& selection,
                                              const Localizer& texts)
{
    std::vector<LiveContextMenuNode> rows;
    rows.push_back(sizeNode(context.sizePreset, selection.hasSizeableStroke, texts));
    if (selection.hasEditableLabel)
        rows.push_back(
            actionRow(texts, u"present.menu.editLabel"_qs, LiveContextMenuAction::command(Kind::editLabel)));
    if (selection.hasLeader)
        rows.push_back(actionRow(texts, u"present.menu.removeLeader"_qs,
                                 LiveContextMenuAction::command(Kind::removeLeader)));
    rows.push_back(LiveContextMenuNode::separator());
    rows.push_back(actionRow(texts, u"present.menu.duplicate"_qs,
                             LiveContextMenuAction::command(Kind::duplicate), true,
                             key(u"d"_qs, Qt::ControlModifier)));
    rows.push_back(actionRow(texts, u"present.menu.bringToFront"_qs,
                             LiveContextMenuAction::command(Kind::bringToFront), true,
                             key(u"]"_qs, Qt::ControlModifier)));
    rows.push_back(actionRow(texts, u"present.menu.sendToBack"_qs,
                             LiveContextMenuAction::command(Kind::sendToBack), true,
                             key(u"["_qs, Qt::ControlModifier)));
    rows.push_back(actionRow(texts, u"present.menu.delete"_qs,
                             LiveContextMenuAction::command(Kind::deleteSelection), true,
                             LiveContextMenuKey::deleteKey()));
    rows.push_back(LiveContextMenuNode::separator());
    rows.push_back(colorStripRow(context.color));
    rows.push_back(LiveContextMenuNode::separator());
    rows.push_back(actionRow(texts, u"present.menu.deselect"_qs,
                             LiveContextMenuAction::command(Kind::deselect), true,
                             LiveContextMenuKey::escape()));
    return rows;
}

std::vector<LiveContextMenuNode> toolbarNodes(const LiveContextMenuContext& context, const Localizer& texts)
{
    const LiveContextMenuEnvironment& environment = context.environment;
    std::vector<LiveContextMenuNode> rows;
    if (environment.offersToolbarReset)
        rows.push_back(actionRow(texts, u"present.menu.resetToolbar"_qs,
                                 LiveContextMenuAction::command(Kind::resetToolbarPosition)));
    if (environment.scope) rows.push_back(scopeNode(*environment.scope, texts));
    if (environment.offersSnapshot) rows.push_back(snapshotNode(texts));
    if (environment.offersPassthrough)
        rows.push_back(actionRow(texts, u"present.menu.passthrough"_qs,
                                 LiveContextMenuAction::command(Kind::passthrough)));
    return rows;
}

LiveContextMenuNode sizeNode(std::optional<LiveSizePreset> current, bool enabled, const Localizer& texts)
{
    std::vector<LiveContextMenuNode> children;
    for (const LiveSizePreset preset : allCases<LiveSizePreset>()) {
        children.push_back({texts.string(titleKey(preset)), LiveContextMenuAction::size(preset),
                            current == preset, true, std::nullopt, std::nullopt});
    }
    const QString presetKey = current ? titleKey(*current) : u"present.size.custom"_qs;
    return submenuRow(joined(texts, u"present.menu.size"_qs, presetKey), std::move(children), enabled);
}

HostRows hostRows(const LiveContextMenuEnvironment& environment, const Localizer& texts)
{
    std::vector<LiveContextMenuNode> options;
    if (environment.offersBackdrop) {
        std::vector<LiveContextMenuNode> children;
        for (const LiveAnnotationBackdrop backdrop : allCases<LiveAnnotationBackdrop>()) {
            children.push_back({texts.string(backdropTitleKey(backdrop)),
                                LiveContextMenuAction::backdrop(backdrop), backdrop == environment.backdrop,
                                true, std::nullopt, std::nullopt});
        }
        options.push_back(
            submenuRow(joined(texts, u"present.menu.backdrop"_qs, backdropTitleKey(environment.backdrop)),
                       std::move(children), true));
    }
    if (!environment.effects.empty()) {
        std::vector<LiveContextMenuNode> children;
        for (const LiveContextMenuEffectRow& effect : environment.effects) {
            children.push_back({effect.title, LiveContextMenuAction::effect(effect.id), effect.isOn, true,
                                effect.keyEquivalent, std::nullopt});
        }
        options.push_back(submenuRow(texts.string(u"present.bar.effects"_qs), std::move(children), true));
    }
    if (environment.magnifier) {
        LiveContextMenuNode magnifier =
            actionRow(texts, u"present.bar.magnifier"_qs,
                      LiveContextMenuAction::command(Kind::toggleMagnifier), true, key(u"z"_qs));
        magnifier.isOn = *environment.magnifier;
        options.push_back(std::move(magnifier));
    }
    if (environment.scope) options.push_back(scopeNode(*environment.scope, texts));

    HostRows rows;
    if (!options.empty()) {
        rows.body.push_back(LiveContextMenuNode::separator());
        append(rows.body, std::move(options));
    }
    if (environment.offersSnapshot) {
        rows.body.push_back(LiveContextMenuNode::separator());
        rows.body.push_back(snapshotNode(texts));
    }

    std::vector<LiveContextMenuNode> exits;
    if (environment.offersPassthrough)
        exits.push_back(actionRow(texts, u"present.menu.passthrough"_qs,
                                  LiveContextMenuAction::command(Kind::passthrough)));
    if (environment.offersExit)
        exits.push_back(
            actionRow(texts, u"present.bar.exit"_qs, LiveContextMenuAction::command(Kind::exitPresentation)));
    if (!exits.empty()) {
        rows.exits.push_back(LiveContextMenuNode::separator());
        append(rows.exits, std::move(exits));
    }
    return rows;
}

LiveContextMenuNode scopeNode(PresentationScope scope, const Localizer& texts)
{
    const QString titleKey = scope == PresentationScope::currentScreen ? u"present.menu.scopeAll"_qs
                                                                       : u"present.menu.scopeCurrent"_qs;
    return {texts.string(titleKey),
            LiveContextMenuAction::command(Kind::toggleScope),
            false,
            true,
            std::nullopt,
            u"rectangle.on.rectangle"_qs};
}

LiveContextMenuNode snapshotNode(const Localizer& texts)
{
    std::vector<LiveContextMenuNode> children{
        actionRow(texts, u"present.snapshot.withBackground"_qs, LiveContextMenuAction::snapshot(true), true,
                  key(u"s"_qs, Qt::ControlModifier)),
        actionRow(texts, u"present.snapshot.inkOnly"_qs, LiveContextMenuAction::snapshot(false), true,
                  key(u"s"_qs, Qt::ShiftModifier | Qt::ControlModifier)),
    };
    return submenuRow(texts.string(u"present.menu.snapshot"_qs), std::move(children), true, u"camera"_qs);
}

} // namespace LiveContextMenu

} // namespace tulvo
