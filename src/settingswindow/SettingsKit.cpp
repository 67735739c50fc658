#include "settingswindow/SettingsKit.h"

#include "hotkeys/HotkeyBinding.h"
#include "localization/Localizer.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsNavigator.h"
#include "ui/FlowLineLayout.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tulvo {

namespace settingskit {

QColor primary(const QWidget& widget)
{
    return widget.palette().color(QPalette::Text);
}

QColor secondary(const QWidget& widget)
{
    return widget.palette().color(QPalette::PlaceholderText);
}

QColor accent(const QWidget& widget)
{
    return widget.palette().color(QPalette::Highlight);
}

QColor card(const QWidget& widget)
{
    return widget.palette().color(QPalette::Base);
}

QFont bodyFont()
{
    QFont font;
    font.setPixelSize(kBodyPixelSize);
    return font;
}

QFont captionFont()
{
    QFont font;
    font.setPixelSize(kCaptionPixelSize);
    return font;
}

QFont headlineFont()
{
    QFont font;
    font.setPixelSize(kBodyPixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(captionFont());
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QString localized(const Localizer& texts, const char* key)
{
    return texts.string(QString::fromLatin1(key));
}

} // namespace settingskit

SettingsPopUp::SettingsPopUp(const QString& accessibleName, QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
}

void SettingsPopUp::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    settingskit::paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), kFocusRingRadius,
                                settingskit::accent(*this));
}

namespace settingskit {

QWidget* flowLine(const std::vector<QWidget*>& widgets, int spacing)
{
    auto* line = new QWidget;
    auto* layout = new FlowLineLayout(line, spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return line;
}

QComboBox* popUpPicker(const QString& accessibleName, QWidget* parent)
{
    return new SettingsPopUp(accessibleName, parent);
}

void selectData(QComboBox& picker, const QVariant& value)
{
    picker.setCurrentIndex(picker.findData(value));
}

void paintFocusRing(QPainter& painter, const QRectF& shape, double radius, const QColor& ink)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 2));
    painter.drawRoundedRect(shape, radius, radius);
    painter.restore();
}

} // namespace settingskit

using namespace settingskit;

// --- Hover button

SettingsHoverButton::SettingsHoverButton(QWidget* parent, double cornerRadius)
    : QAbstractButton(parent), m_cornerRadius(cornerRadius)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void SettingsHoverButton::setSymbol(const QString& symbolName, double rotation)
{
    m_symbol = symbolName;
    m_rotation = rotation;
    updateGeometry();
    update();
}

QSize SettingsHoverButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 16;
    if (!m_symbol.isEmpty()) width += 14;
    if (!text().isEmpty()) width += metrics.horizontalAdvance(text()) + (m_symbol.isEmpty() ? 0 : 6);
    return {width, std::max(24, metrics.height() + 8)};
}

QColor SettingsHoverButton::contentColor() const
{
    QColor color = m_accentText ? accent(*this) : (m_secondaryText ? secondary(*this) : primary(*this));
    if (!isEnabled()) color.setAlphaF(0.35);
    return color;
}

void SettingsHoverButton::paintTint(QPainter& painter) const
{
    double opacity = 0;
    if (isEnabled() && isDown())
        opacity = 0.14;
    else if (isEnabled() && m_hovered)
        opacity = 0.07;
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), m_cornerRadius, accent(*this));
    if (opacity == 0) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primary(*this), opacity));
    painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
}

void SettingsHoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = contentColor();
    const QFontMetrics metrics(font());
    const int contentWidth = (m_symbol.isEmpty() ? 0 : 14) +
                             (text().isEmpty() ? 0 : metrics.horizontalAdvance(text())) +
                             (!m_symbol.isEmpty() && !text().isEmpty() ? 6 : 0);
    double x = (width() - contentWidth) / 2.0;
    if (!m_symbol.isEmpty()) {
        Symbols::paint(painter, QRectF(x, (height() - 14) / 2.0, 14, 14), m_symbol, color, m_rotation);
        x += 20;
    }
    if (!text().isEmpty()) {
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    paintTint(painter);
}

void SettingsHoverButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsHoverButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- Switch

namespace {
constexpr int kSwitchWidth = 36;
constexpr int kSwitchHeight = 20;
} // namespace

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

QSize SettingsSwitch::sizeHint() const
{
    return {kSwitchWidth + 4, kSwitchHeight + 4};
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, 2, kSwitchWidth, kSwitchHeight);
    QColor fill = isChecked() ? accent(*this) : withOpacity(primary(*this), 0.18);
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, kSwitchHeight / 2.0, kSwitchHeight / 2.0);
    const double knob = kSwitchHeight - 4;
    const double knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
    if (hasFocus())
        paintFocusRing(painter, track.adjusted(-1, -1, 1, 1), kSwitchHeight / 2.0 + 1, accent(*this));
}

// --- Segmented tabs

namespace {

class Segment : public QAbstractButton {
public:
    static constexpr int kPadding = 24;
    static constexpr int kMinimumPadding = 12;

    Segment(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool selected = false;

    QSize sizeHint() const override
    {
        QFont bold = bodyFont();
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(bold);
        return {metrics.horizontalAdvance(text()) + kPadding, metrics.height() + 14};
    }
    // Squeezed (long titles in a narrow window), a segment gives up padding, never its title.
    QSize minimumSizeHint() const override { return sizeHint() - QSize(kPadding - kMinimumPadding, 0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(accent(*this), 0.3));
            painter.drawRoundedRect(QRectF(rect()).translated(0, 0.5), 7, 7);
            painter.setBrush(accent(*this));
            painter.drawRoundedRect(QRectF(rect()), 7, 7);
        }
        QFont font = bodyFont();
        if (selected) font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(selected ? QColor(Qt::white) : secondary(*this));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 7,
                           selected ? QColor(Qt::white) : accent(*this));
    }
};

} // namespace

SettingsSegmentedTabs::SettingsSegmentedTabs(QStringList titles, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    for (int index = 0; index < titles.size(); ++index) {
        auto* segment = new Segment(titles[index], this);
        connect(segment, &QAbstractButton::clicked, this, [this, index] { Q_EMIT picked(index); });
        layout->addWidget(segment);
        m_segments << segment;
    }
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void SettingsSegmentedTabs::setSelection(std::optional<int> index)
{
    m_selection = index;
    for (int i = 0; i < m_segments.size(); ++i)
        static_cast<Segment*>(m_segments[i])->selected = index && *index == i;
    for (auto* segment : m_segments)
        segment->update();
}

QAbstractButton* SettingsSegmentedTabs::segment(int index) const
{
    return index >= 0 && index < m_segments.size() ? m_segments[index] : nullptr;
}

void SettingsSegmentedTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primary(*this), 0.07));
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
}

// --- Key capsule

KeyCapsule::KeyCapsule(QString text, QWidget* parent, bool spacedLabel, int pixelSize)
    : QWidget(parent), m_text(std::move(text)), m_spaced(spacedLabel), m_pixelSize(pixelSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

QString KeyCapsule::displayText() const
{
    return m_spaced ? hotkey_binding::spaced(m_text) : m_text;
}

namespace {
QFont capsuleFont(int pixelSize, bool monospaced)
{
    QFont font;
    if (monospaced) {
        font.setStyleHint(QFont::Monospace);
        font.setFamily(QStringLiteral("monospace"));
        font.setWeight(QFont::Medium);
    }
    font.setPixelSize(pixelSize);
    return font;
}
} // namespace

QSize KeyCapsule::sizeHint() const
{
    const QFontMetrics metrics(capsuleFont(m_pixelSize, m_spaced));
    const int horizontal = m_spaced ? 10 : 8;
    const int vertical = m_spaced ? 5 : 4;
    return {metrics.horizontalAdvance(displayText()) + 2 * horizontal, metrics.height() + 2 * vertical};
}

void KeyCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    painter.setBrush(withOpacity(secondary(*this), 0.10));
    painter.setPen(QPen(withOpacity(secondary(*this), 0.20), 1));
    painter.drawRoundedRect(box, radius, radius);
    painter.setFont(capsuleFont(m_pixelSize, m_spaced));
    painter.setPen(secondary(*this));
    painter.drawText(rect(), Qt::AlignCenter, displayText());
}

QString doubleTapLabel(DoubleTapModifier modifier, const Localizer& texts)
{
    return texts.string(QStringLiteral("doubleTap.") + rawName(modifier));
}

QStringList keyChips(const QString& keys)
{
    QStringList chips;
    for (const QString& piece : keys.split(QStringLiteral(" / "))) {
        qsizetype begin = 0;
        qsizetype end = piece.size();
        auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
        while (begin < end && blank(piece[begin]))
            ++begin;
        while (end > begin && blank(piece[end - 1]))
            --end;
        chips << piece.mid(begin, end - begin);
    }
    return chips;
}

// --- Symbol

SettingsSymbol::SettingsSymbol(QString symbolName, int points, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbolName)), m_points(points)
{
    setFixedSize(points, points);
}

void SettingsSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), m_symbol, accent(*this));
}

ProgramIcon::ProgramIcon(int points, QWidget* parent)
    : QWidget(parent), m_icon(QString::fromUtf16(kResource)), m_points(points)
{
    setFixedSize(points, points);
}

void ProgramIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_icon.paint(&painter, rect());
}

QWidget* makeProductIcon(BuildProduct product, int points, QWidget* parent)
{
    if (product == BuildProduct::tulvo) return new ProgramIcon(points, parent);
    return new SettingsSymbol(QStringLiteral("camera.viewfinder"), points, parent);
}

// --- Fixed shortcut hint

FixedShortcutHint::FixedShortcutHint(QString key, const QString& tooltip, QWidget* parent)
    : QWidget(parent), m_key(std::move(key))
{
    setFixedSize(14, 14);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void FixedShortcutHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), QStringLiteral("keyboard"),
                   m_hovering ? accent(*this) : withOpacity(secondary(*this), 0.7));
}

void FixedShortcutHint::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    // The capsule floats over the row beside the glyph, taking no layout space and no clicks.
    if (!m_bubble && parentWidget()) {
        auto* capsule = new KeyCapsule(m_key, parentWidget(), true, 11);
        capsule->setAttribute(Qt::WA_TransparentForMouseEvents);
        capsule->adjustSize();
        capsule->move(x() + 18, y() + (height() - capsule->height()) / 2);
        capsule->show();
        capsule->raise();
        m_bubble = capsule;
    }
    update();
    QWidget::enterEvent(event);
}

void FixedShortcutHint::leaveEvent(QEvent* event)
{
    m_hovering = false;
    if (m_bubble) m_bubble->deleteLater();
    m_bubble = nullptr;
    update();
    QWidget::leaveEvent(event);
}

// --- Divider

SettingsRowDivider::SettingsRowDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void SettingsRowDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(kRowHorizontalPadding, 0, width() - kRowHorizontalPadding, 1),
                     withOpacity(primary(*this), 0.10));
}

// --- Rows

SettingsRow::SettingsRow(QWidget* parent) : QWidget(parent) {}

QWidget* SettingsRow::makeLabel(const QString& title, const SettingsRowOptions& options)
{
    auto* label = new QWidget(this);
    auto* column = new QVBoxLayout(label);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(6);
    m_title = new QLabel(title, label);
    m_title->setFont(bodyFont());
    m_title->setWordWrap(true);
    m_title->setForegroundRole(QPalette::Text);
    firstLine->addWidget(m_title, 1);
    if (!options.shortcut.isEmpty()) {
        const QString tooltip = options.hintTooltip.isEmpty() ? options.shortcut : options.hintTooltip;
        firstLine->addWidget(new FixedShortcutHint(options.shortcut, tooltip, label));
        firstLine->addStretch();
    }
    column->addLayout(firstLine);
    m_description = captionLabel(options.description, label);
    m_description->setVisible(!options.description.isEmpty());
    column->addWidget(m_description);
    return label;
}

void SettingsRow::setDescription(const QString& text)
{
    m_description->setText(text);
    m_description->setVisible(!text.isEmpty());
}

SettingsRow* SettingsRow::make(const QString& title, QWidget* control, SettingsRowOptions options,
                               QWidget* parent)
{
    auto* row = new SettingsRow(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(options.indented ? kIndentedRowLeading : kRowHorizontalPadding,
                               kRowVerticalPadding, kRowHorizontalPadding, kRowVerticalPadding);
    layout->setSpacing(kRowSpacing);
    layout->addWidget(row->makeLabel(title, options), 1);
    layout->addSpacing(kRowMinimumGap - kRowSpacing);
    if (control) {
        control->setParent(row);
        if (control->accessibleName().isEmpty()) control->setAccessibleName(title);
        layout->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    row->m_control = control;
    return row;
}

SettingsRow* SettingsRow::stacked(const QString& title, QWidget* control, SettingsRowOptions options,
                                  QWidget* parent)
{
    auto* row = new SettingsRow(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(kRowHorizontalPadding, kRowVerticalPadding, kRowHorizontalPadding,
                               kRowVerticalPadding);
    layout->setSpacing(kStackedRowSpacing);
    layout->addWidget(row->makeLabel(title, options));
    if (control) {
        control->setParent(row);
        if (control->accessibleName().isEmpty()) control->setAccessibleName(title);
        layout->addWidget(control);
    }
    row->m_control = control;
    return row;
}

SettingsRow* SettingsRow::content(QWidget* content, QWidget* parent)
{
    auto* row = new SettingsRow(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(kRowHorizontalPadding, kRowVerticalPadding, kRowHorizontalPadding,
                               kRowVerticalPadding);
    content->setParent(row);
    layout->addWidget(content);
    row->m_control = content;
    return row;
}

void SettingsRow::setShortcutHighlight(SettingsNavigator& navigator, const QString& id)
{
    m_navigator = &navigator;
    m_highlightID = id;
    connect(&navigator, &SettingsNavigator::highlightedShortcutIDChanged, this, [this] { update(); });
}

bool SettingsRow::isLit() const
{
    return m_navigator && m_navigator->highlightedShortcutID() == m_highlightID && !m_highlightID.isEmpty();
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    if (!isLit()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(accent(*this), 0.14));
    painter.drawRoundedRect(QRectF(rect()).adjusted(6, 0, -6, 0), 6, 6);
}

// --- Groups

namespace {

class GroupCard : public QWidget {
public:
    GroupCard(SettingsGroupView& group, QWidget* parent) : QWidget(parent), m_group(group) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(withOpacity(primary(*this), 0.10), 1));
        painter.setBrush(card(*this));
        painter.drawRoundedRect(box, kCardRadius, kCardRadius);
        if (m_group.isLit()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(accent(*this), 0.08));
            painter.drawRoundedRect(box, kCardRadius, kCardRadius);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(withOpacity(accent(*this), 0.9), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
        }
    }

private:
    SettingsGroupView& m_group;
};

} // namespace

SettingsGroupView::SettingsGroupView(const QString& header, const QString& footer,
                                     std::optional<SettingsAnchor> anchor, SettingsNavigator* navigator,
                                     QWidget* parent)
    : QWidget(parent), m_anchor(anchor), m_navigator(navigator)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(settingskit::kGroupSpacing);
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, this);
        title->setFont(headlineFont());
        title->setContentsMargins(2, 0, 0, 0);
        title->setForegroundRole(QPalette::Text);
        layout->addWidget(title);
    }
    m_card = new GroupCard(*this, this);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(0);
    layout->addWidget(m_card);
    if (!footer.isEmpty()) {
        auto* note = captionLabel(footer, this);
        note->setContentsMargins(2, 0, 2, 0);
        layout->addWidget(note);
    }
    if (m_anchor) {
        setObjectName(rawName(*m_anchor));
        if (m_navigator)
            connect(m_navigator, &SettingsNavigator::highlightedAnchorChanged, m_card,
                    [this] { m_card->update(); });
    }
}

void SettingsGroupView::addRow(QWidget* row, bool divider)
{
    if (m_rows > 0 && divider) m_cardLayout->addWidget(new SettingsRowDivider(m_card));
    row->setParent(m_card);
    m_cardLayout->addWidget(row);
    ++m_rows;
}

bool SettingsGroupView::isLit() const
{
    return m_anchor && m_navigator && m_navigator->highlightedAnchor() == m_anchor;
}

// --- Jump row

void replaceSettingsRow(SettingsRow*& row, SettingsRow* fresh)
{
    QLayout* layout = row->parentWidget() ? row->parentWidget()->layout() : nullptr;
    if (!layout) {
        delete fresh;
        return;
    }
    // The control that comes before the old row in the Tab order, if any.
    QWidget* before = row->previousInFocusChain();
    while (before != row && (before->focusPolicy() == Qt::NoFocus || row->isAncestorOf(before)))
        before = before->previousInFocusChain();
    // The layout hands back the old row's item, which is ours to delete.
    delete layout->replaceWidget(row, fresh);
    const bool placed = before != row;
    row->hide();
    row->deleteLater();
    row = fresh;
    if (!placed) return;
    std::vector<QWidget*> controls;
    for (QWidget* at = fresh->nextInFocusChain(); at != fresh && fresh->isAncestorOf(at);
         at = at->nextInFocusChain())
        if (at->focusPolicy() != Qt::NoFocus) controls.push_back(at);
    for (QWidget* control : controls) {
        QWidget::setTabOrder(before, control);
        before = control;
    }
}

SettingsRow* shortcutJumpRow(const QString& title, const QString& description, const QString& currentKey,
                             bool isSet, const std::optional<QString>& secondaryKey,
                             const SettingsTarget& target, SettingsNavigator& navigator,
                             const QString& changeCaption, QWidget* parent)
{
    auto* control = new QWidget;
    auto* layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (isSet) {
        layout->addWidget(new KeyCapsule(currentKey, control));
    } else if (!secondaryKey) {
        auto* unset = new QLabel(currentKey, control);
        QFont font;
        font.setPixelSize(12);
        unset->setFont(font);
        unset->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(unset);
    }
    if (secondaryKey) layout->addWidget(new KeyCapsule(*secondaryKey, control, false, 11));
    auto* change = new QPushButton(changeCaption, control);
    change->setAccessibleName(changeCaption + u' ' + title);
    QObject::connect(change, &QPushButton::clicked, &navigator,
                     [navigator = QPointer<SettingsNavigator>(&navigator), target] {
                         if (navigator) navigator->open(target);
                     });
    layout->addWidget(change);
    control->setAccessibleName(title);
    return SettingsRow::make(title, control, {description, false, {}, {}}, parent);
}

} // namespace tulvo
