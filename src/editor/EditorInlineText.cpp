#include "editor/EditorInlineText.h"

#include "editor/EditingHost.h"
#include "editor/EditorStyle.h"

#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"
#include "annotation/StepBadgeLabel.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace tulvo::editor {

using annotation::AnnotationDocument;
using annotation::AnnotationElement;
using annotation::AnnotationSnapshot;
using annotation::AnnotationStyle;
using annotation::Point;
using annotation::Rect;
using annotation::Size;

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

std::optional<AnnotationElement> copyOf(const EditingHost& host, const QUuid& id)
{
    const AnnotationElement* found = host.findElement(id);
    return found ? std::optional<AnnotationElement>(*found) : std::nullopt;
}

// Closes the field open on `editing`, putting back the document it began with; false, leaving the
// field open, when none is open or the host holds no undo step begun with it.
bool closeReverting(EditingHost& host, std::optional<QUuid>& editing)
{
    if (!editing) return false;
    const std::optional<QUuid> closing = std::exchange(editing, std::nullopt);
    if (host.revertUndoGroup()) return true;
    editing = closing;
    return false;
}

} // namespace inline_edit

std::optional<AnnotationElement> EditorInlineText::existingWatermark() const
{
    for (const AnnotationElement& element : m_host.editedDocument().elements) {
        if (inline_edit::isKind(element, inline_edit::Case::watermark)) return element;
    }
    return std::nullopt;
}

QString EditorInlineText::nextStepLabel() const
{
    return stepLabelAfter(m_host.editedDocument().elements);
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
    const std::optional<AnnotationElement> edited = inline_edit::copyOf(m_host, id);
    if (!edited || !inline_edit::isKind(*edited, inline_edit::Case::text) || !edited->geometry.asPoint())
        return std::nullopt;
    m_host.beginUndoGroup();
    m_editingText = id;
    m_host.setPrimarySelection(id);
    m_host.elementsChanged();
    return TextEditStart{*edited->kind.string(), *edited->geometry.asPoint(), edited->style.fontSize};
}

std::optional<EditorInlineText::BadgeEditStart> EditorInlineText::beginBadgeEdit(const QUuid& id)
{
    const std::optional<AnnotationElement> edited = inline_edit::copyOf(m_host, id);
    if (!edited || !inline_edit::isKind(*edited, inline_edit::Case::stepBadge) || !edited->geometry.asPoint())
        return std::nullopt;
    m_host.beginUndoGroup();
    m_editingBadge = id;
    m_host.setPrimarySelection(id);
    m_host.elementsChanged();
    return BadgeEditStart{*edited->kind.string(), *edited->geometry.asPoint(),
                          annotation::LeaderSupport::badgeRadius(edited->style)};
}

std::optional<EditorInlineText::WatermarkEditStart>
EditorInlineText::beginWatermarkEdit(std::optional<Point> at)
{
    m_host.beginUndoGroup();
    if (const auto watermark = existingWatermark()) {
        m_editingWatermark = watermark->id;
        m_host.setPrimarySelection(watermark->id);
        m_host.clearCoSelection();
        if (m_style) m_style->syncStyleControls(*watermark);
        m_host.elementsChanged();
        return WatermarkEditStart{*watermark->kind.string(), watermark->style.fontSize};
    }
    const Rect bounds = m_host.editedDocument().imageBounds();
    AnnotationStyle style = m_host.newElementStyle();
    // The tile in the middle of the tiling sits under the pointer.
    if (at) style.watermarkOffset = Size{at->x - bounds.midX(), at->y - bounds.midY()};
    const AnnotationElement created{QUuid::createUuid(), annotation::AnnotationKind::watermark(QString()),
                                    annotation::Geometry::rect(bounds), style};
    m_host.insertElement(created);
    m_editingWatermark = created.id;
    m_host.setPrimarySelection(created.id);
    m_host.clearCoSelection();
    m_host.elementsChanged();
    return WatermarkEditStart{QString(), style.fontSize};
}

void EditorInlineText::updateWatermarkText(const QString& text)
{
    if (!m_editingWatermark) return;
    const auto index = m_host.elementIndex(*m_editingWatermark);
    if (!index) return;
    m_host.modifyDocument([&](AnnotationDocument& edited) {
        edited.elements[*index].kind = annotation::AnnotationKind::watermark(text);
    });
    m_host.elementsChanged();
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
    if (const auto index = m_host.elementIndex(id)) {
        AnnotationElement badge = m_host.editedDocument().elements[*index];
        if (relabelBadge(badge, text))
            m_host.modifyDocument(
                [&](AnnotationDocument& edited) { edited.elements[*index] = std::move(badge); });
    }
    m_host.setPrimarySelection(id);
    m_host.commitUndoGroup();
    m_host.elementsChanged();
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
        if (const auto index = m_host.elementIndex(id)) {
            m_host.modifyDocument(
                [&](AnnotationDocument& edited) { setText(edited.elements[*index], trimmed); });
            m_host.setPrimarySelection(id);
        }
    } else {
        m_host.modifyDocument([&](AnnotationDocument& edited) { inline_edit::removeAll(edited, id); });
        if (m_host.primarySelection() == id) m_host.setPrimarySelection(std::nullopt);
    }
    m_host.commitUndoGroup();
    m_host.elementsChanged();
}

void EditorInlineText::placeText(const QString& text, Point at)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    const AnnotationSnapshot baseline = m_host.editedDocument().snapshot();
    const AnnotationElement placed{QUuid::createUuid(), annotation::AnnotationKind::text(trimmed),
                                   annotation::Geometry::point(at), m_host.newElementStyle()};
    m_host.modifyDocument([&](AnnotationDocument& edited) { edited.elements.push_back(placed); });
    m_host.setPrimarySelection(placed.id);
    m_host.recordUndoStep(baseline);
    m_host.elementsChanged();
}

void EditorInlineText::cancelTextEdit()
{
    if (!inline_edit::closeReverting(m_host, m_editingText)) return;
    if (const auto primary = m_host.primarySelection(); primary && !m_host.findElement(*primary))
        m_host.setPrimarySelection(std::nullopt);
    m_host.elementsChanged();
}

void EditorInlineText::cancelBadgeEdit()
{
    if (!inline_edit::closeReverting(m_host, m_editingBadge)) return;
    m_host.elementsChanged();
}

void EditorInlineText::cancelWatermarkEdit()
{
    if (!inline_edit::closeReverting(m_host, m_editingWatermark)) return;
    const auto watermark = existingWatermark();
    m_host.setPrimarySelection(watermark ? std::optional<QUuid>(watermark->id) : std::nullopt);
    m_host.elementsChanged();
}

double EditorInlineText::adjustEditingFontSize(double step)
{
    const std::optional<QUuid> target =
        m_editingText ? m_editingText : (m_editingWatermark ? m_editingWatermark : m_editingBadge);
    const std::optional<std::size_t> index = target ? m_host.elementIndex(*target) : std::nullopt;
    const double base = index     ? m_host.editedDocument().elements[*index].style.fontSize
                        : m_style ? m_style->textFontSize()
                                  : m_host.newElementStyle().fontSize;
    const double size =
        std::min(std::max(base + inline_edit::kFontSizeStepPoints * step, inline_edit::kMinEditingFontSize),
                 inline_edit::kMaxEditingFontSize);
    if (m_style) {
        m_style->textFontSize = size;
        m_style->rememberFontSize(size);
    }
    if (target) {
        if (index) {
            m_host.modifyDocument(
                [&](AnnotationDocument& edited) { edited.elements[*index].style.fontSize = size; });
        }
        m_host.elementsChanged();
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
