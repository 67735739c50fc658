#include "panelview/ClipRowRules.h"

#include "core/SearchQuery.h"
#include "hotkeys/HotkeyBinding.h"

#include <QKeySequence>

#include <algorithm>

namespace tulvo::cliprow {

namespace {

// What the title leaves to the tile, the gaps, the spacer and the trailing hint.
constexpr double kReservedPlain = 110;
constexpr double kReservedSnippet = 127;
// With the abbreviation field open.
constexpr double kReservedEditingSnippetGrip = 275;
constexpr double kReservedEditingGrip = 258;
constexpr double kReservedEditingSnippet = 253;
constexpr double kReservedEditing = 236;
constexpr double kChipReserve = 100;
constexpr double kMinTitleWidth = 40;
// The text before the first match is cut when it leaves less than this of the width.
constexpr double kMatchSlack = 32;
constexpr double kLeadInFraction = 0.3;
constexpr double kMaxLeadIn = 60;

} // namespace

QString shortcutHint(bool selected, int shortcut)
{
    if (selected) return hotkey_binding::keySequenceLabel(QKeySequence(Qt::Key_Enter));
    if (shortcut >= 1 && shortcut <= 9)
        return hotkey_binding::keySequenceLabel(
            QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(Qt::Key_0 + shortcut))));
    return {};
}

double titleAvailableWidth(const TitleRoom& room)
{
    double reserved = room.isSnippet ? kReservedSnippet : kReservedPlain;
    if (room.isEditingAbbreviation) {
        if (room.reservesDragGrip)
            reserved = room.isSnippet ? kReservedEditingSnippetGrip : kReservedEditingGrip;
        else
            reserved = room.isSnippet ? kReservedEditingSnippet : kReservedEditing;
    } else if (room.showsAbbreviationChip) {
        if (room.reservesDragGrip) reserved += kGripReserve;
        reserved += kChipReserve;
    }
    return std::max(kMinTitleWidth, room.listWidth - reserved);
}

Background rowBackground(bool selected, bool hovered, bool pointerOverSelectionBar)
{
    if (selected) return Background::selected;
    if (hovered && !pointerOverSelectionBar) return Background::hovered;
    return Background::clear;
}

double badgeSidePadding(int number, double size)
{
    return number < 10 ? 0 : kBadgeWidePadding * size;
}

QString titleSourceKeepingMatchVisible(const QString& source, const QString& needle, double width,
                                       const std::function<double(const QString&)>& measure)
{
    const auto matches = SearchHighlight::ranges(needle, source);
    if (matches.empty() || matches.front().start == 0) return source;
    const qsizetype matchStart = matches.front().start;
    if (!(measure(source.left(matchStart)) > std::max(0.0, width - kMatchSlack))) return source;
    const double leadIn = std::min(kLeadInFraction * width, kMaxLeadIn);
    qsizetype start = matchStart;
    for (qsizetype candidate = matchStart - 1; candidate >= 0; --candidate) {
        // Never start inside a surrogate pair.
        if (source.at(candidate).isLowSurrogate() && candidate > 0) continue;
        if (measure(source.mid(candidate, matchStart - candidate)) > leadIn) break;
        start = candidate;
    }
    return QStringLiteral("\u2026") + source.mid(start);
}

} // namespace tulvo::cliprow
