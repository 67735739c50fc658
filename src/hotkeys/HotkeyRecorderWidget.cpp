#include "hotkeys/HotkeyRecorderWidget.h"

#include "localization/Localizer.h"
#include "platform/SyntheticEvents.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tulvo {

namespace {

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor accentColor(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

QColor secondaryColor(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}

// The settings' hover style: a veil of the text colour over the control while the pointer is on it,
// a stronger one while it is pressed.
void paintHoverVeil(QPainter& painter, const QAbstractButton& button, const QPainterPath& shape)
{
    if (!button.isEnabled()) return;
    double alpha = 0;
    if (button.isDown())
        alpha = 0.12;
    else if (button.underMouse())
        alpha = 0.06;
    if (alpha > 0) painter.fillPath(shape, withAlpha(button.palette().color(QPalette::WindowText), alpha));
}

std::uint64_t modifierFlag(int key)
{
    switch (key) {
    case Qt::Key_Control: return KeyFlags::command;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return KeyFlags::control;
    case Qt::Key_Alt: return KeyFlags::option;
    case Qt::Key_Shift: return KeyFlags::shift;
    default: return 0;
    }
}

bool isModifierKey(int key)
{
    return modifierFlag(key) != 0 || key == Qt::Key_AltGr || key == Qt::Key_CapsLock ||
           key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R || key == Qt::Key_NumLock;
}

// The capsule: the shortcut, the prompt or the held modifiers.
class RecorderPill : public QAbstractButton {
public:
    RecorderPill(const HotkeyRecorder& recorder, QWidget* parent)
        : QAbstractButton(parent), m_recorder(recorder)
    {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(HotkeyRecorderWidget::kPillFontPixelSize);
        font.setWeight(QFont::Medium);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Rounded up from the exact advance: the painted text is elided against the same width,
        // and an advance rounded down cut the last letters of some shortcuts ("Ctrl+Alt…").
        const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
        const int width = textWidth + HotkeyRecorderWidget::kPillLeadingPadding +
                          HotkeyRecorderWidget::kPillTrailingPadding;
        return {std::max(width, HotkeyRecorderWidget::kPillMinimumWidth),
                metrics.height() + 2 * HotkeyRecorderWidget::kPillVerticalPadding};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colours = palette();
        const bool recording = m_recorder.isRecording();
        const QColor tint = recording ? accentColor(colours) : secondaryColor(colours);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = frame.height() / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(frame, radius, radius);
        painter.fillPath(capsule, withAlpha(tint, recording ? 0.14 : 0.1));
        paintHoverVeil(painter, *this, capsule);
        painter.setPen(QPen(withAlpha(tint, recording ? 1.0 : 0.25), 1));
        painter.drawPath(capsule);

        QColor textColour = colours.color(QPalette::WindowText);
        if (recording)
            textColour = accentColor(colours);
        else if (!m_recorder.binding())
            textColour = secondaryColor(colours);
        painter.setPen(textColour);
        painter.setFont(font());
        const QRect textArea = rect().adjusted(HotkeyRecorderWidget::kPillLeadingPadding, 0,
                                               -HotkeyRecorderWidget::kPillTrailingPadding, 0);
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textArea.width()));
        if (hasFocus()) {
            painter.setPen(QPen(accentColor(colours), 2));
            painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
    }

private:
    const HotkeyRecorder& m_recorder;
};

// The clear button (a crossed disc) or the reset button (a backward turning arrow).
class RecorderTrailingButton : public QAbstractButton {
public:
    explicit RecorderTrailingButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(HotkeyRecorderWidget::kTrailingButtonSize, HotkeyRecorderWidget::kTrailingButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

    void setControl(HotkeyRecorder::TrailingControl control)
    {
        m_control = control;
        setVisible(control != HotkeyRecorder::TrailingControl::none);
        update();
    }
    HotkeyRecorder::TrailingControl control() const { return m_control; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        paintHoverVeil(painter, *this, circle);

        const QColor colour = secondaryColor(palette());
        const double size = HotkeyRecorderWidget::kTrailingSymbolSize;
        const QRectF symbol(QPointF(width() - size, height() - size) / 2, QSizeF(size, size));
        if (m_control == HotkeyRecorder::TrailingControl::clear) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(symbol);
            // The cross is cut out of the disc, so the pill shows through it.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap));
            const double inset = size * 0.32;
            const QRectF cross = symbol.adjusted(inset, inset, -inset, -inset);
            painter.drawLine(cross.topLeft(), cross.bottomRight());
            painter.drawLine(cross.topRight(), cross.bottomLeft());
        } else if (m_control == HotkeyRecorder::TrailingControl::reset) {
            painter.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            // A U-turn: along the top to the right, round the right side and back along the bottom
            // is the shaft; the arrow head points left on the top line.
            const double top = symbol.top() + size * 0.22;
            const double bottom = symbol.bottom() - size * 0.12;
            const double turn = (bottom - top) / 2;
            const double left = symbol.left() + size * 0.1;
            const double right = symbol.right() - size * 0.08;
            QPainterPath shaft;
            shaft.moveTo(left, top);
            shaft.lineTo(right - turn, top);
            shaft.arcTo(QRectF(right - 2 * turn, top, 2 * turn, 2 * turn), 90, -180);
            shaft.lineTo(left + size * 0.25, bottom);
            painter.drawPath(shaft);
            const double head = size * 0.28;
            painter.drawLine(QPointF(left, top), QPointF(left + head, top - head));
            painter.drawLine(QPointF(left, top), QPointF(left + head, top + head));
        }
    }

private:
    HotkeyRecorder::TrailingControl m_control = HotkeyRecorder::TrailingControl::none;
};

} // namespace

std::uint64_t hotkeyFlagsAfter(const QKeyEvent& event)
{
    std::uint64_t flags = 0;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ControlModifier) flags |= KeyFlags::command;
    if (modifiers & Qt::MetaModifier) flags |= KeyFlags::control;
    if (modifiers & Qt::AltModifier) flags |= KeyFlags::option;
    if (modifiers & Qt::ShiftModifier) flags |= KeyFlags::shift;
    // Platforms differ on whether a modifier key's own event carries its modifier already.
    const std::uint64_t own = modifierFlag(event.key());
    if (event.type() == QEvent::KeyPress)
        flags |= own;
    else if (event.type() == QEvent::KeyRelease)
        flags &= ~own;
    return flags;
}

HotkeyRecorderWidget::HotkeyRecorderWidget(QString id, HotkeyRecorderGroup& group, const Localizer& texts,
                                           KeyCodeMapping keyCodeFor,
                                           std::optional<GlobalHotkeyBinding> defaultBinding, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_recorder(std::move(id), group, texts, defaultBinding),
      m_keyCodeFor(std::move(keyCodeFor))
{
    m_pill = new RecorderPill(m_recorder, this);
    m_trailing = new RecorderTrailingButton(m_pill);
    m_refusal = new QLabel(this);
    m_refusal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(m_pill, 0, Qt::AlignRight);
    column->addWidget(m_refusal, 0, Qt::AlignRight);

    m_pill->setToolTip(m_texts.string(QStringLiteral("hotkey.clickToEdit")));
    connect(m_pill, &QAbstractButton::clicked, &m_recorder, &HotkeyRecorder::click);
    connect(m_trailing, &QAbstractButton::clicked, this, [this] {
        if (static_cast<RecorderTrailingButton*>(m_trailing)->control() ==
            HotkeyRecorder::TrailingControl::reset)
            m_recorder.reset();
        else
            m_recorder.clear();
    });
    connect(&m_recorder, &HotkeyRecorder::changed, this, &HotkeyRecorderWidget::refresh);
    styleRefusal();
    refresh();
}

HotkeyRecorderWidget::~HotkeyRecorderWidget()
{
    if (m_filtering) qApp->removeEventFilter(this);
}

void HotkeyRecorderWidget::refresh()
{
    m_pill->setText(m_recorder.pillText());
    m_pill->setAccessibleName(m_recorder.pillText());
    m_pill->updateGeometry();
    m_pill->update();

    auto* trailing = static_cast<RecorderTrailingButton*>(m_trailing);
    const auto control = m_recorder.trailingControl();
    trailing->setControl(control);
    trailing->setToolTip(m_texts.string(control == HotkeyRecorder::TrailingControl::reset
                                            ? QStringLiteral("hotkey.reset")
                                            : QStringLiteral("hotkey.clear")));
    trailing->setAccessibleName(trailing->toolTip());
    trailing->move(m_pill->sizeHint().width() - kTrailingButtonInset - kTrailingButtonSize,
                   (m_pill->sizeHint().height() - kTrailingButtonSize) / 2);

    m_refusal->setText(m_recorder.errorMessage().value_or(QString()));
    m_refusal->setVisible(m_recorder.errorMessage().has_value());
    syncKeyFilter();
}

void HotkeyRecorderWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange)
        styleRefusal();
    QWidget::changeEvent(event);
}

// The refusal: caption size, in orange that reads on the light or the dark background.
void HotkeyRecorderWidget::styleRefusal()
{
    QFont caption = font();
    caption.setPointSizeF(std::max(1.0, caption.pointSizeF() - 2));
    m_refusal->setFont(caption);
    QPalette colours = m_refusal->palette();
    colours.setColor(QPalette::WindowText,
                     isDark(palette()) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC9, 0x6A, 0x00));
    m_refusal->setPalette(colours);
}

void HotkeyRecorderWidget::syncKeyFilter()
{
    const bool recording = m_recorder.isRecording();
    if (recording == m_filtering) return;
    m_filtering = recording;
    if (recording)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool HotkeyRecorderWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_filtering || !m_recorder.isRecording()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so no menu or window shortcut fires; the key press then comes here.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return handleKey(static_cast<QKeyEvent&>(*event));
    default: return QWidget::eventFilter(watched, event);
    }
}

bool HotkeyRecorderWidget::handleKey(QKeyEvent& event)
{
    if (isModifierKey(event.key())) return m_recorder.flagsChanged(hotkeyFlagsAfter(event));
    if (event.type() != QEvent::KeyPress) return false;
    const auto keyCode = m_keyCodeFor(event);
    // A key outside the bindings' vocabulary cannot be stored; it is taken and changes nothing.
    if (!keyCode) return true;
    return m_recorder.keyDown(*keyCode, hotkeyFlagsAfter(event));
}

} // namespace tulvo
