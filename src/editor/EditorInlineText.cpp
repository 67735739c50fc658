#include "editor/EditorInlineText.h"

#include "editor/AnnotationEditorController.h"

#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"
#include "annotation/StepBadgeLabel.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo::editor {

namespace inline_edit {

using Case = annotation::AnnotationKind::Case;

// Font sizes an open field can step to.
constexpr double kMinEditingFontSize = 10;
constexpr double kMaxEditingFontSize = 200;
// One size step of the field is this many points.
constexpr double kFontSizeStepPoints = 2;

// A badge label as a whole decimal number of any length: its sign and its digits without leading
// zeros ("0" for zero, which has no sign).
struct DecimalLabel {
    bool negative = false;
    QString digits;
};

std::optional<DecimalLabel> parseDecimal(const QString& label)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)([0-9]+)$"));
    const auto match = pattern.match(label);
    if (!match.hasMatch()) return std::nullopt;
    QString digits = match.captured(2);
    const qsizetype firstSignificant = digits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (firstSignificant < 0) return DecimalLabel{false, QStringLiteral("0")};
    digits = digits.mid(firstSignificant);
    return DecimalLabel{match.captured(1) == QLatin1String("-"), digits};
}

// Magnitudes without leading zeros compare by length, then digit by digit.
int compareMagnitude(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

bool isLess(const DecimalLabel& a, const DecimalLabel& b)
{
    if (a.negative != b.negative) return a.negative;
    const int magnitude = compareMagnitude(a.digits, b.digits);
    return a.negative ? magnitude > 0 : magnitude < 0;
}

QString incrementedMagnitude(QString digits)
{
    for (qsizetype index = digits.size() - 1; index >= 0; --index) {
        if (digits[index] != QLatin1Char('9')) {
            digits[index] = QChar(digits[index].unicode() + 1);
            return digits;
        }
        digits[index] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// Only called for magnitudes of at least 1.
QString decrementedMagnitude(QString digits)
{
    for (qsizetype index = digits.size() - 1; index >= 0; --index) {
        if (digits[index] != QLatin1Char('0')) {
            digits[index] = QChar(digits[index].unicode() - 1);
            break;
        }
        digits[index] = QLatin1Char('9');
    }
    const qsizetype firstSignificant = digits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    return firstSignificant < 0 ? QStringLiteral("0") : digits.mid(firstSignificant);
}

// The number after `value`, exactly, however long it is.
QString successor(const DecimalLabel& value)
{
    if (!value.negative) return incrementedMagnitude(value.digits);
    const QString magnitude = decrementedMagnitude(value.digits);
    return magnitude == QLatin1String("0") ? magnitude : QLatin1Char('-') + magnitude;
}

bool isAsciiDigits(const QString& label)
{
    return std::all_of(label.begin(), label.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool isKind(const AnnotationElement& element, Case kind)
{
    return element.kind.kind() == kind;
}

void removeAll(AnnotationDocument& document, const QUuid& id)
{
    std::erase_if(document.elements, [&](const AnnotationElement& element) { return element.id == id; });
}

// Where the anchor (the unrotated box's top-left corner) of a turned text has to go so that the corner
// stays on the same image point while the box takes the size of `edited`'s text: the box turns about
// its own centre, which moves with the size.
Point anchorKeepingCorner(const AnnotationElement& before, const AnnotationElement& edited, Point anchor)
{
    const Point world = annotation::ElementRotation::toWorld(anchor, before);
    const Rect body = annotation::LeaderSupport::bodyRect(edited);
    const Point half{body.width() / 2, body.height() / 2};
    const double theta = annotation::ElementRotation::degrees(edited) * std::numbers::pi / 180;
    const Point turned{half.x * std::cos(theta) - half.y * std::sin(theta),
                       half.x * std::sin(theta) + half.y * std::cos(theta)};
    return world - (half - turned);
}

} // namespace inline_edit

std::optional<AnnotationElement> EditorInlineText::existingWatermark() const
{
    for (const AnnotationElement& element : m_editor.document->elements) {
        if (inline_edit::isKind(element, inline_edit::Case::watermark)) return element;
    }
    return std::nullopt;
}

QString EditorInlineText::nextStepLabel() const
{
    return stepLabelAfter(m_editor.document->elements);
}

QString EditorInlineText::stepLabelAfter(const std::vector<AnnotationElement>& elements)
{
    std::vector<QString> labels;
    for (const AnnotationElement& element : elements) {
        if (inline_edit::isKind(element, inline_edit::Case::stepBadge))
            labels.push_back(*element.kind.string());
    }
    if (labels.empty()) return QStringLiteral("1");
    if (!inline_edit::isAsciiDigits(labels.back())) return annotation::StepBadgeLabel::next(labels.back());
    // Numbers continue from the highest in the document, whatever its length: labels are text, and a
    // long number must count on rather than wrap or repeat.
    std::optional<inline_edit::DecimalLabel> largest;
    for (const QString& label : labels) {
        const auto value = inline_edit::parseDecimal(label);
        if (value && (!largest || inline_edit::isLess(*largest, *value))) largest = value;
    }
    return inline_edit::successor(largest.value_or(inline_edit::DecimalLabel{false, QStringLiteral("0")}));
}

std::optional<EditorInlineText::TextEditStart> EditorInlineText::beginTextEdit(const QUuid& id)
{
    const auto edited = m_editor.element(id);
    if (!edited || !inline_edit::isKind(*edited, inline_edit::Case::text) || !edited->geometry.asPoint())
        return std::nullopt;
    m_editor.m_gestureBaseline = m_editor.document->snapshot();
    m_editingText = id;
    m_editor.selectedID = id;
    m_editor.notifyChange();
    return TextEditStart{*edited->kind.string(), *edited->geometry.asPoint(), edited->style.fontSize};
}

std::optional<EditorInlineText::BadgeEditStart> EditorInlineText::beginBadgeEdit(const QUuid& id)
{
    const auto edited = m_editor.element(id);
    if (!edited || !inline_edit::isKind(*edited, inline_edit::Case::stepBadge) || !edited->geometry.asPoint())
        return std::nullopt;
    m_editor.m_gestureBaseline = m_editor.document->snapshot();
    m_editingBadge = id;
    m_editor.selectedID = id;
    m_editor.notifyChange();
    return BadgeEditStart{*edited->kind.string(), *edited->geometry.asPoint(),
                          annotation::LeaderSupport::badgeRadius(edited->style)};
}

std::optional<EditorInlineText::WatermarkEditStart>
EditorInlineText::beginWatermarkEdit(std::optional<Point> at)
{
    m_editor.m_gestureBaseline = m_editor.document->snapshot();
    if (const auto watermark = existingWatermark()) {
        m_editingWatermark = watermark->id;
        m_editor.selectedID = watermark->id;
        m_editor.coSelectedIDs = std::set<QUuid>{};
        m_editor.m_style.syncStyleControls(*watermark);
        m_editor.notifyChange();
        return WatermarkEditStart{*watermark->kind.string(), watermark->style.fontSize};
    }
    const Rect bounds = m_editor.document->imageBounds();
    AnnotationStyle style = m_editor.currentStyle();
    // The tile in the middle of the tiling sits under the pointer.
    if (at) style.watermarkOffset = Size{at->x - bounds.midX(), at->y - bounds.midY()};
    const AnnotationElement created{QUuid::createUuid(), annotation::AnnotationKind::watermark(QString()),
                                    annotation::Geometry::rect(bounds), style};
    m_editor.insertRespectingZOrder(created);
    m_editingWatermark = created.id;
    m_editor.selectedID = created.id;
    m_editor.coSelectedIDs = std::set<QUuid>{};
    m_editor.notifyChange();
    return WatermarkEditStart{QString(), style.fontSize};
}

void EditorInlineText::updateWatermarkText(const QString& text)
{
    if (!m_editingWatermark) return;
    const auto index = m_editor.elementIndex(*m_editingWatermark);
    if (!index) return;
    m_editor.document.modify([&](AnnotationDocument& edited) {
        edited.elements[*index].kind = annotation::AnnotationKind::watermark(text);
    });
    m_editor.notifyChange();
}

void EditorInlineText::finishTextEdit(const QString& text)
{
    if (!m_editingText) return;
    const QUuid id = *m_editingText;
    m_editingText.reset();
    finishFieldEdit(id, text.trimmed(),
                    [](AnnotationElement& target, const QString& trimmed) { retext(target, trimmed); });
}

void EditorInlineText::finishBadgeEdit(const QString& text)
{
    if (!m_editingBadge) return;
    const QUuid id = *m_editingBadge;
    m_editingBadge.reset();
    if (const auto index = m_editor.elementIndex(id)) {
        AnnotationElement badge = m_editor.document->elements[*index];
        if (relabelBadge(badge, text))
            m_editor.document.modify(
                [&](AnnotationDocument& edited) { edited.elements[*index] = std::move(badge); });
    }
    m_editor.selectedID = id;
    m_editor.commitGestureBaseline();
    m_editor.notifyChange();
}

void EditorInlineText::finishWatermarkEdit(const QString& text)
{
    if (!m_editingWatermark) return;
    const QUuid id = *m_editingWatermark;
    m_editingWatermark.reset();
    finishFieldEdit(id, text.trimmed(), [](AnnotationElement& target, const QString& trimmed) {
        target.kind = annotation::AnnotationKind::watermark(trimmed);
    });
}

void EditorInlineText::finishFieldEdit(
    const QUuid& id, const QString& trimmed,
    const std::function<void(AnnotationElement& target, const QString& trimmed)>& setText)
{
    if (!trimmed.isEmpty()) {
        if (const auto index = m_editor.elementIndex(id)) {
            m_editor.document.modify(
                [&](AnnotationDocument& edited) { setText(edited.elements[*index], trimmed); });
            m_editor.selectedID = id;
        }
    } else {
        m_editor.document.modify([&](AnnotationDocument& edited) { inline_edit::removeAll(edited, id); });
        if (m_editor.selectedID() == id) m_editor.selectedID = std::nullopt;
    }
    m_editor.commitGestureBaseline();
    m_editor.notifyChange();
}

void EditorInlineText::placeText(const QString& text, Point at)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    const AnnotationSnapshot baseline = m_editor.document->snapshot();
    const AnnotationElement placed{QUuid::createUuid(), annotation::AnnotationKind::text(trimmed),
                                   annotation::Geometry::point(at), m_editor.currentStyle()};
    m_editor.document.modify([&](AnnotationDocument& edited) { edited.elements.push_back(placed); });
    m_editor.selectedID = placed.id;
    m_editor.m_undo.record(baseline);
    m_editor.refreshUndoFlags();
    m_editor.notifyChange();
}

void EditorInlineText::cancelTextEdit()
{
    if (!m_editingText || !m_editor.m_gestureBaseline) return;
    m_editingText.reset();
    m_editor.document.modify([&](AnnotationDocument& edited) { edited.apply(*m_editor.m_gestureBaseline); });
    m_editor.m_gestureBaseline.reset();
    if (m_editor.selectedID() && !m_editor.element(*m_editor.selectedID()))
        m_editor.selectedID = std::nullopt;
    m_editor.notifyChange();
}

void EditorInlineText::cancelBadgeEdit()
{
    if (!m_editingBadge || !m_editor.m_gestureBaseline) return;
    m_editingBadge.reset();
    m_editor.document.modify([&](AnnotationDocument& edited) { edited.apply(*m_editor.m_gestureBaseline); });
    m_editor.m_gestureBaseline.reset();
    m_editor.notifyChange();
}

void EditorInlineText::cancelWatermarkEdit()
{
    if (!m_editingWatermark || !m_editor.m_gestureBaseline) return;
    m_editingWatermark.reset();
    m_editor.document.modify([&](AnnotationDocument& edited) { edited.apply(*m_editor.m_gestureBaseline); });
    m_editor.m_gestureBaseline.reset();
    const auto watermark = existingWatermark();
    m_editor.selectedID = watermark ? std::optional<QUuid>(watermark->id) : std::nullopt;
    m_editor.notifyChange();
}

double EditorInlineText::adjustEditingFontSize(double step)
{
    const std::optional<QUuid> target =
        m_editingText ? m_editingText : (m_editingWatermark ? m_editingWatermark : m_editingBadge);
    const std::optional<std::size_t> index = target ? m_editor.elementIndex(*target) : std::nullopt;
    const double base =
        index ? m_editor.document->elements[*index].style.fontSize : m_editor.m_style.textFontSize();
    const double size =
        std::min(std::max(base + inline_edit::kFontSizeStepPoints * step, inline_edit::kMinEditingFontSize),
                 inline_edit::kMaxEditingFontSize);
    m_editor.m_style.textFontSize = size;
    m_editor.m_style.rememberFontSize(size);
    if (target) {
        if (index) {
            m_editor.document.modify(
                [&](AnnotationDocument& edited) { edited.elements[*index].style.fontSize = size; });
        }
        m_editor.notifyChange();
    }
    return size;
}

QString EditorInlineText::sanitizedBadgeLabel(const QString& text)
{
    return text.trimmed();
}

bool EditorInlineText::retext(AnnotationElement& target, const QString& trimmed)
{
    const QString* current = target.kind.string();
    if (target.kind.kind() == annotation::AnnotationKind::Case::text && current && *current == trimmed)
        return false;
    const AnnotationElement before = target;
    target.kind = annotation::AnnotationKind::text(trimmed);
    const Point* anchor = target.geometry.asPoint();
    if (annotation::ElementRotation::degrees(before) != 0 && anchor)
        target.geometry =
            annotation::Geometry::point(inline_edit::anchorKeepingCorner(before, target, *anchor));
    return true;
}

bool EditorInlineText::relabelBadge(AnnotationElement& badge, const QString& typed)
{
    const QString label = sanitizedBadgeLabel(typed);
    const QString* current = badge.kind.string();
    if (label.isEmpty() || badge.kind.kind() != annotation::AnnotationKind::Case::stepBadge ||
        (current && *current == label))
        return false;
    badge.kind = annotation::AnnotationKind::stepBadge(label);
    return true;
}

} // namespace tulvo::editor
