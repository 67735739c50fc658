#include "recordingchrome/RecordingArmedBar.h"

#include "localization/Localizer.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"
#include "widgets/BarButton.h"
#include "widgets/ToolbarDragHandle.h"

#include <QAction>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulvo {

namespace armedbar {

namespace {

// The system red of the start button.
const QColor kRecordRed(255, 59, 48);
constexpr auto kRecordSymbol = "record.circle";
constexpr auto kCheckSymbol = "checkmark";

// The controls' glyphs where they are off: the palette's placeholder shade (the secondary text).
QColor secondary(const QWidget& widget)
{
    return widget.palette().color(QPalette::PlaceholderText);
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

void fillHover(QPainter& painter, const QWidget& widget, const QRectF& rect, double radius, double opacity)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, withOpacity(widget.palette().color(QPalette::WindowText), opacity));
}

QFont sized(const QWidget& widget, double points, QFont::Weight weight)
{
    QFont font = widget.font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

StartRecordingButton::StartRecordingButton(int height, QString title, widgets::AnnotationTooltip* tooltip,
                                           std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_height(height), m_title(std::move(title)), m_tooltip(tooltip),
      m_action(std::move(action))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_tooltip) m_tooltip->cancel();
        if (m_action) m_action();
    });
}

QColor StartRecordingButton::faceColor() const
{
    return m_hovering ? withOpacity(kRecordRed, kHoverOpacity) : kRecordRed;
}

QSize StartRecordingButton::sizeHint() const
{
    const QFontMetricsF metrics(sized(*this, kPoints, QFont::DemiBold));
    const double glyph = kPoints + 2;
    const double width = kSideInset + glyph + kSpacing + metrics.horizontalAdvance(m_title) + kSideInset;
    return {static_cast<int>(std::ceil(width)), m_height};
}

void StartRecordingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(face, faceColor());
    const double glyph = kPoints + 2;
    Symbols::paint(painter, QRectF(kSideInset, (height() - glyph) / 2, glyph, glyph),
                   QString::fromLatin1(kRecordSymbol), Qt::white);
    painter.setFont(sized(*this, kPoints, QFont::DemiBold));
    painter.setPen(Qt::white);
    const double x = kSideInset + glyph + kSpacing;
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

void StartRecordingButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StartRecordingButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

CompactToggle::CompactToggle(QString symbol, std::optional<QString> activeSymbol, std::function<bool()> isOn,
                             std::function<void(bool)> setOn, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_activeSymbol(std::move(activeSymbol)),
      m_isOn(std::move(isOn)), m_setOn(std::move(setOn))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSide, kSide);
    connect(this, &QAbstractButton::clicked, this, [this] { m_setOn(!m_isOn()); });
}

QString CompactToggle::shownSymbol() const
{
    return isOn() && m_activeSymbol ? *m_activeSymbol : m_symbol;
}

QSize CompactToggle::sizeHint() const
{
    return {kSide, kSide};
}

void CompactToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovering) fillHover(painter, *this, QRectF(rect()), kCornerRadius, kHoverFillOpacity);
    const QColor color = isOn() ? palette().color(QPalette::Highlight) : secondary(*this);
    const double side = kGlyphPoints + 2;
    Symbols::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), shownSymbol(),
                   color);
}

void CompactToggle::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CompactToggle::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

IconValuePicker::IconValuePicker(QString symbol, std::function<std::int64_t()> selection,
                                 std::function<void(std::int64_t)> select, Label label, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_selection(std::move(selection)),
      m_select(std::move(select)), m_label(std::move(label))
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { openValues(); });
}

QSize IconValuePicker::sizeHint() const
{
    const QFontMetricsF metrics(sized(*this, kPoints, QFont::Medium));
    const double width =
        kSideInset + kGlyphPoints + kSpacing + metrics.horizontalAdvance(faceText()) + kSideInset;
    return {static_cast<int>(std::ceil(width)), kHeight};
}

void IconValuePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovering) fillHover(painter, *this, QRectF(rect()), kCornerRadius, kHoverFillOpacity);
    Symbols::paint(painter, QRectF(kSideInset, (height() - kGlyphPoints) / 2, kGlyphPoints, kGlyphPoints),
                   m_symbol, secondary(*this));
    painter.setFont(sized(*this, kPoints, QFont::Medium));
    painter.setPen(palette().color(QPalette::WindowText));
    const double x = kSideInset + kGlyphPoints + kSpacing;
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, faceText());
}

void IconValuePicker::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconValuePicker::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconValuePicker::openValues()
{
    if (m_menu) m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::int64_t current = m_selection();
    const QIcon check(
        QPixmap::fromImage(Symbols::image(QString::fromLatin1(kCheckSymbol), kPoints, devicePixelRatioF(),
                                          palette().color(QPalette::WindowText))));
    for (const std::int64_t value : m_options) {
        QAction* item = menu->addAction(m_label(value));
        // Only the current value carries the check mark; a stored value not offered leaves all bare.
        if (value == current) item->setIcon(check);
        item->setData(QVariant::fromValue<qlonglong>(value));
        connect(item, &QAction::triggered, this, [this, value] {
            m_select(value);
            updateGeometry();
            update();
        });
    }
    m_menu = menu;
    menu->popup(mapToGlobal(QPoint(0, height())));
}

FormatPicker::FormatPicker(std::function<RecordingFormat()> format,
                           std::function<void(RecordingFormat)> choose, QWidget* parent)
    : QWidget(parent), m_format(std::move(format)), m_choose(std::move(choose))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
}

RecordingFormat FormatPicker::segmentAt(double x, double width)
{
    return x < width / 2 ? RecordingFormat::mp4 : RecordingFormat::gif;
}

void FormatPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    QPainterPath outline;
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    outline.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(outline, withOpacity(text, 0.08));
    const double half = frame.width() / 2;
    const bool gif = m_format() == RecordingFormat::gif;
    QPainterPath chosen;
    chosen.addRoundedRect(
        QRectF(frame.x() + (gif ? half : 0), frame.y(), half, frame.height()).adjusted(2, 2, -2, -2),
        kCornerRadius - 2, kCornerRadius - 2);
    painter.fillPath(chosen, palette().color(QPalette::Highlight));
    painter.setFont(sized(*this, kPoints, QFont::DemiBold));
    for (const RecordingFormat format : {RecordingFormat::mp4, RecordingFormat::gif}) {
        const bool on = (format == RecordingFormat::gif) == gif;
        painter.setPen(on ? palette().color(QPalette::HighlightedText) : text);
        const QRectF segment(frame.x() + (format == RecordingFormat::gif ? half : 0), frame.y(), half,
                             frame.height());
        painter.drawText(segment, Qt::AlignCenter, rawName(format).toUpper());
    }
}

void FormatPicker::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void FormatPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    m_choose(segmentAt(event->position().x(), width()));
    update();
}

} // namespace armedbar

namespace {

using armedbar::CompactToggle;
using armedbar::IconValuePicker;

class Divider final : public QWidget {
public:
    Divider(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color))
    {
        setFixedSize(1, RecordingArmedBar::kDividerHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

} // namespace

const std::vector<std::int64_t> RecordingArmedBar::kMovieFrameRates{24, 30, 60};
const std::vector<std::int64_t> RecordingArmedBar::kGIFFrameRates{5, 10, 15, 20, 25, 30};
const std::vector<std::int64_t> RecordingArmedBar::kScales{2, 1};
const std::vector<std::int64_t> RecordingArmedBar::kCountdowns{0, 3, 5};

RecordingArmedBar::RecordingArmedBar(RecordingArmedModel& model, RecordingArmedBarActions actions,
                                     const Localizer& texts, widgets::AnnotationTooltip* tooltip, bool dark,
                                     QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(std::move(actions)), m_texts(texts), m_tooltip(tooltip)
{
    setFocusPolicy(Qt::NoFocus);
    build(dark);
    m_modelChanges = m_model.changed.subscribe([this] { refresh(); });
    refresh();
}

RecordingArmedBar::~RecordingArmedBar() = default;

QString RecordingArmedBar::scaleLabel(std::int64_t scale)
{
    return scale == 2 ? QStringLiteral("2x") : QStringLiteral("1x");
}

QString RecordingArmedBar::countdownLabel(std::int64_t seconds, const Localizer& texts)
{
    if (seconds == 0) return texts.text(QStringLiteral("recording.settings.countdown.off"));
    return QString::number(seconds) + QStringLiteral("s");
}

QString RecordingArmedBar::tooltipOf(const QWidget* control) const
{
    if (control == m_pin || control == m_switch || control == m_cancel)
        return static_cast<const widgets::BarButton*>(control)->caption();
    if (control == m_camera) return m_camera->caption();
    for (const auto& [widget, tooltip] : m_tooltips)
        if (widget == control) return tooltip->text();
    return {};
}

void RecordingArmedBar::addTooltip(QWidget* control, const QString& text)
{
    // Without a bubble the text is still kept, for tooltipOf().
    m_tooltips.emplace_back(control, widgets::barTooltip(control, m_tooltip, text));
}

void RecordingArmedBar::build(bool dark)
{
    const PanelTheme theme(dark);
    setPalette(widgets::barPalette(theme));
    widgets::setBarTooltipPlacement(this, widgets::AnnotationTooltip::Placement::above);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSideInset, kTopBottomInset, kSideInset, kTopBottomInset);
    column->setSpacing(kRowSpacing);
    column->setSizeConstraint(QLayout::SetMinimumSize);

    auto* main = new QHBoxLayout;
    main->setSpacing(kMainSpacing);
    column->addLayout(main);
    const auto barButton = [this](const char* symbol, const QString& caption, std::function<void()> action) {
        auto* button =
            new widgets::BarButton(m_tooltip, QString::fromLatin1(symbol), caption, std::move(action), this);
        button->setSide(kMainButtonSide);
        return button;
    };

    m_format =
        new armedbar::FormatPicker([this] { return m_model.format(); },
                                   [this](RecordingFormat format) { m_model.setFormat(format); }, this);
    main->addWidget(m_format, 0, Qt::AlignVCenter);
    m_pin = barButton("pin", m_texts.text(QStringLiteral("record.bar.pinAfter")),
                      [this] { m_model.setPinAfterGIF(!m_model.pinAfterGIF()); });
    m_pin->setIconRotation(kPinRotation);
    main->addWidget(m_pin, 0, Qt::AlignVCenter);
    if (m_actions.onSwitchToScreenshot) {
        m_switch = barButton("camera",
                             m_texts.text(QStringLiteral("record.bar.switchScreenshot")) +
                                 QStringLiteral(" (Ctrl+R)"),
                             [this] { m_actions.onSwitchToScreenshot(); });
        main->addWidget(m_switch, 0, Qt::AlignVCenter);
    }
    main->addStretch(1);
    m_cancel = barButton(
        "xmark", m_texts.text(QStringLiteral("record.bar.cancel")) + QStringLiteral(" (Esc)"), [this] {
            if (m_actions.onCancel) m_actions.onCancel();
        });
    main->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_start = new armedbar::StartRecordingButton(
        kStartHeight, m_texts.text(QStringLiteral("record.bar.start")), m_tooltip,
        [this] {
            if (m_actions.onStart) m_actions.onStart();
        },
        this);
    addTooltip(m_start, m_texts.text(QStringLiteral("record.bar.startHelp")));
    main->addWidget(m_start, 0, Qt::AlignVCenter);

    auto* parameters = new QHBoxLayout;
    parameters->setSpacing(kParameterSpacing);
    column->addLayout(parameters);
    m_frameRate = new IconValuePicker(
        QStringLiteral("speedometer"),
        [this] { return m_model.format() == RecordingFormat::gif ? m_model.gifFPS() : m_model.fps(); },
        [this](std::int64_t fps) {
            if (m_model.format() == RecordingFormat::gif)
                m_model.setGIFFPS(fps);
            else
                m_model.setFPS(fps);
        },
        [](std::int64_t fps) { return QString::number(fps); }, this);
    addTooltip(m_frameRate, {});
    m_frameRateTooltip = m_tooltips.back().second;
    m_scale = new IconValuePicker(
        QStringLiteral("arrow.up.left.and.arrow.down.right"), [this] { return m_model.scale(); },
        [this](std::int64_t scale) { m_model.setScale(scale); }, &RecordingArmedBar::scaleLabel, this);
    m_scale->setOptions(kScales);
    addTooltip(m_scale, m_texts.text(QStringLiteral("recording.settings.scale")));
    m_countdown = new IconValuePicker(
        QStringLiteral("timer"), [this] { return m_model.countdown(); },
        [this](std::int64_t seconds) { m_model.setCountdown(seconds); },
        [this](std::int64_t seconds) { return countdownLabel(seconds, m_texts); }, this);
    m_countdown->setOptions(kCountdowns);
    addTooltip(m_countdown, m_texts.text(QStringLiteral("recording.settings.countdown")));
    for (QWidget* picker : {static_cast<QWidget*>(m_frameRate), static_cast<QWidget*>(m_scale),
                            static_cast<QWidget*>(m_countdown)})
        parameters->addWidget(picker, 0, Qt::AlignVCenter);
    parameters->addWidget(new Divider(theme.line(), this), 0, Qt::AlignVCenter);

    m_cursor = new CompactToggle(
        QStringLiteral("cursorarrow"), std::nullopt, [this] { return m_model.showsCursor(); },
        [this](bool on) { m_model.setShowsCursor(on); }, this);
    addTooltip(m_cursor, m_texts.text(QStringLiteral("recording.settings.cursor")));
    parameters->addWidget(m_cursor, 0, Qt::AlignVCenter);
    for (const RecordingArmedModel::Effect effect : m_model.offered()) {
        auto* toggle = new CompactToggle(
            RecordingEffectsController::symbol(effect).toString(), std::nullopt,
            [this, effect] { return m_model.effect(effect); },
            [this, effect](bool on) { m_model.setEffect(effect, on); }, this);
        addTooltip(toggle, RecordingEffectsController::title(effect, m_texts));
        m_effects.push_back(toggle);
        parameters->addWidget(toggle, 0, Qt::AlignVCenter);
    }
    m_camera = new widgets::BarSplitButton(
        m_tooltip, QStringLiteral("person.crop.circle"), m_texts.text(QStringLiteral("record.bar.camera")),
        [this] { m_model.setCamera(!m_model.camera()); }, m_texts.text(QStringLiteral("record.camera.menu")),
        [this](std::optional<QRectF>) {
            if (m_actions.onCameraMenu) m_actions.onCameraMenu();
        },
        this);
    m_camera->setSide(kCameraSide);
    m_camera->setChevronWidth(kCameraChevronWidth);
    parameters->addWidget(m_camera, 0, Qt::AlignVCenter);
    m_audioDivider = new Divider(theme.line(), this);
    parameters->addWidget(m_audioDivider, 0, Qt::AlignVCenter);
    m_systemAudio = new CompactToggle(
        QStringLiteral("speaker.wave.2"), QStringLiteral("speaker.wave.2.fill"),
        [this] { return m_model.systemAudio(); }, [this](bool on) { m_model.setSystemAudio(on); }, this);
    addTooltip(m_systemAudio, m_texts.text(QStringLiteral("record.bar.systemAudio")));
    parameters->addWidget(m_systemAudio, 0, Qt::AlignVCenter);
    m_mic = new CompactToggle(
        QStringLiteral("mic"), QStringLiteral("mic.fill"), [this] { return m_model.mic(); },
        [this](bool on) { m_model.setMic(on); }, this);
    addTooltip(m_mic, m_texts.text(QStringLiteral("record.bar.mic")));
    parameters->addWidget(m_mic, 0, Qt::AlignVCenter);
    parameters->addStretch(1);
    for (int index = 0; index < parameters->count(); ++index)
        if (QWidget* widget = parameters->itemAt(index)->widget()) widget->setMaximumHeight(kParameterHeight);

    if (m_actions.onDrag)
        m_drag = new widgets::ToolbarDragHandle(this, m_actions.onDrag, m_actions.onDragEnded);
}

void RecordingArmedBar::refresh()
{
    const bool gif = m_model.format() == RecordingFormat::gif;
    m_frameRate->setOptions(gif ? kGIFFrameRates : kMovieFrameRates);
    m_frameRateTooltip->setText(m_texts.text(gif ? QStringLiteral("recording.settings.gifFps")
                                                 : QStringLiteral("recording.settings.fps")));
    m_pin->setSymbol(m_model.pinAfterGIF() ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    m_pin->setActive(m_model.pinAfterGIF());
    m_camera->setSymbol(m_model.camera() ? QStringLiteral("person.crop.circle.fill")
                                         : QStringLiteral("person.crop.circle"));
    m_camera->setActive(m_model.camera());
    // A GIF has no sound.
    m_audioDivider->setVisible(!gif);
    m_systemAudio->setVisible(!gif);
    m_mic->setVisible(!gif);
    for (QWidget* picker : {static_cast<QWidget*>(m_frameRate), static_cast<QWidget*>(m_scale),
                            static_cast<QWidget*>(m_countdown)})
        picker->updateGeometry();
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children)
        child->update();
    update();
}

QtRecordingArmedBarFactory::QtRecordingArmedBarFactory(const Localizer& texts,
                                                       widgets::AnnotationTooltip* tooltip)
    : m_texts(texts), m_tooltip(tooltip)
{
}

QWidget* QtRecordingArmedBarFactory::makeBar(RecordingArmedModel& model, RecordingArmedBarActions actions,
                                             bool dark, QWidget* parent)
{
    return new RecordingArmedBar(model, std::move(actions), m_texts, m_tooltip, dark, parent);
}

} // namespace tulvo
