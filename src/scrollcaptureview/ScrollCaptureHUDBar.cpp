#include "scrollcaptureview/ScrollCaptureHUDBar.h"

#include "localization/Localizer.h"
#include "scrollcaptureview/ScrollCaptureChrome.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tulvo {

namespace {

// The red of the recording mark.
QColor recordingColor(bool dark)
{
    return dark ? colorFromHex(0xFF453A) : colorFromHex(0xFF3B30);
}

// A symbol drawn in a colour, centred in a square of the font's size.
class StatusSymbolView final : public QWidget {
public:
    explicit StatusSymbolView(double points, QWidget* parent) : QWidget(parent), m_points(points)
    {
        setFixedSize(int(points + 3), int(points + 3));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setSymbol(const QString& name, const QColor& color)
    {
        if (name == m_name && color == m_color) return;
        m_name = name;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_name.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), m_name, m_color);
    }

private:
    double m_points;
    QString m_name;
    QColor m_color;
};

class Divider final : public QWidget {
public:
    Divider(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color))
    {
        setFixedSize(1, ScrollCaptureHUDBar::dividerHeight);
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

QLabel* makeLabel(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    // Never cut: the bar takes the label's full width.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setLabelColor(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace

ScrollCaptureHUDBar::ScrollCaptureHUDBar(ScrollCaptureHUDModel& model, const Localizer& texts,
                                         widgets::AnnotationTooltip* tooltip, ScrollCaptureHUDActions actions,
                                         bool dark, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts), m_theme(dark)
{
    setObjectName(QStringLiteral("scrollCaptureHUDBar"));
    setPalette(widgets::barPalette(m_theme));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->setSizeConstraint(QLayout::SetFixedSize);

    auto* symbol = new StatusSymbolView(symbolPoints, this);
    m_symbol = symbol;
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(lineSpacing);
    column->setContentsMargins(0, 0, 0, 0);
    m_hint = makeLabel(panelFont(hintPoints, QFont::Medium), this);
    m_hint->setObjectName(QStringLiteral("scrollCaptureHint"));
    column->addWidget(m_hint, 0, Qt::AlignLeft);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(spacing / 2);
    const QFont sizeFont = panelFont(sizePoints, QFont::DemiBold);
    m_size = makeLabel(sizeFont, this);
    m_size->setObjectName(QStringLiteral("scrollCaptureSize"));
    setLabelColor(*m_size, m_theme.fgSecondary());
    sizeRow->addWidget(m_size);
    m_recording = makeLabel(sizeFont, this);
    m_recording->setObjectName(QStringLiteral("scrollCaptureRecording"));
    m_recording->setText(QStringLiteral("\u25CF ") + m_texts.text(QStringLiteral("scroll.hud.recording")));
    setLabelColor(*m_recording, recordingColor(dark));
    sizeRow->addWidget(m_recording);
    sizeRow->addStretch(1);
    column->addLayout(sizeRow);
    row->addLayout(column);

    row->addWidget(new Divider(m_theme.line(), this), 0, Qt::AlignVCenter);

    const auto makeButton = [&](const QString& symbolName, const QString& caption,
                                std::function<void()> action) {
        auto* button = new widgets::BarButton(tooltip, symbolName, caption, std::move(action), this);
        button->setSide(buttonSide);
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_mode =
        makeButton(ScrollCaptureHUD::modeSymbolName(false),
                   m_texts.text(ScrollCaptureHUD::modeCaptionKey(false)), [action = actions.onToggleMode] {
                       if (action) action();
                   });
    m_cancel = makeButton(QString::fromLatin1(ScrollCaptureHUD::cancelSymbolName),
                          m_texts.text(QStringLiteral("scroll.hud.cancel")) +
                              QString::fromLatin1(ScrollCaptureHUD::cancelKeyHint),
                          [action = actions.onCancel] {
                              if (action) action();
                          });
    m_finish =
        makeButton(QString::fromLatin1(ScrollCaptureHUD::finishSymbolName),
                   m_texts.text(QStringLiteral("scroll.hud.finish")) + ScrollCaptureHUD::finishKeyHint(),
                   [action = actions.onFinish] {
                       if (action) action();
                   });
    m_finish->setProminent(true);

    connect(&m_model, &ScrollCaptureHUDModel::changed, this, [this] { refresh(); });
    refresh();
}

ScrollCaptureHUDBar::~ScrollCaptureHUDBar() = default;

void ScrollCaptureHUDBar::refresh()
{
    const ScrollCaptureHUDState& state = m_model.state();
    const bool warning = ScrollCaptureHUD::showsWarning(state);
    m_symbolName = ScrollCaptureHUD::symbolName(ScrollCaptureHUD::statusSymbol(state));
    m_symbolColor = warning ? ScrollCaptureChrome::waitingColor(m_theme.isDark()) : m_theme.fgSecondary();
    static_cast<StatusSymbolView*>(m_symbol)->setSymbol(m_symbolName, m_symbolColor);

    m_hint->setText(m_texts.string(ScrollCaptureHUD::hintKey(state)));
    setLabelColor(*m_hint,
                  warning ? ScrollCaptureChrome::waitingColor(m_theme.isDark()) : m_theme.fgPrimary());
    m_size->setText(ScrollCaptureHUD::sizeLine(state.capturedPoints, state.progress));
    m_recording->setVisible(state.recordingFrames);

    m_mode->setVisible(state.autoAvailable);
    m_mode->setSymbol(ScrollCaptureHUD::modeSymbolName(state.autoMode));
    m_mode->setCaption(m_texts.string(ScrollCaptureHUD::modeCaptionKey(state.autoMode)));
    adjustSize();
}

widgets::BarButton* ScrollCaptureHUDBar::button(Control control) const
{
    switch (control) {
    case Control::mode: return m_model.autoAvailable() ? m_mode : nullptr;
    case Control::cancel: return m_cancel;
    case Control::finish: break;
    }
    return m_finish;
}

QString ScrollCaptureHUDBar::statusText() const
{
    return m_hint->text();
}

QString ScrollCaptureHUDBar::sizeText() const
{
    return m_size->text();
}

QString ScrollCaptureHUDBar::statusSymbolName() const
{
    return m_symbolName;
}

QColor ScrollCaptureHUDBar::statusColor() const
{
    return m_symbolColor;
}

bool ScrollCaptureHUDBar::showsRecordingMark() const
{
    return m_model.recordingFrames() && !m_recording->isHidden();
}

} // namespace tulvo
