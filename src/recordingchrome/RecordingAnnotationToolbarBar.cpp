#include "recordingchrome/RecordingAnnotationToolbarBar.h"

#include "liveoverlay/LiveToolbarCaptions.h"
#include "localization/Localizer.h"
#include "widgets/BarButton.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QPainter>

#include <algorithm>

namespace tulvo::recordingchrome {

namespace {

QColor qColor(const annotation::RGBAColor& color)
{
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

// Runs `action` on a double click of the widget; the click itself goes on as usual.
class DoubleClickFilter final : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && m_action) m_action();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

RecordingAnnotationSwatch::RecordingAnnotationSwatch(annotation::RGBAColor color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void RecordingAnnotationSwatch::setSelected(bool selected)
{
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

QSize RecordingAnnotationSwatch::sizeHint() const
{
    return {kDiameter + 2 * kHitOutset, kDiameter + 2 * kHitOutset};
}

void RecordingAnnotationSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(QPointF((width() - kDiameter) / 2.0, (height() - kDiameter) / 2.0),
                        QSizeF(kDiameter, kDiameter));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(static_cast<float>(kOutlineOpacity));
    painter.setBrush(qColor(m_color));
    painter.setPen(QPen(outline, 1));
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (!m_selected) return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kRingWidth));
    // The ring's middle lies half its width further out than its inner edge.
    const double out = kRingGap + kRingWidth / 2;
    painter.drawEllipse(circle.adjusted(-out, -out, out, out));
}

RecordingAnnotationToolbarBar::RecordingAnnotationToolbarBar(LiveAnnotationToolbarModel& model,
                                                             LiveDrawingToolbarActions actions,
                                                             const Localizer* texts,
                                                             widgets::AnnotationTooltip* tooltip,
                                                             QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(std::move(actions))
{
    using widgets::BarButton;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    const auto button = [&](const QString& symbol, const QString& caption, std::function<void()> action) {
        auto* made = new BarButton(tooltip, symbol, caption, std::move(action), this);
        made->setSide(kButtonSide);
        row->addWidget(made, 0, Qt::AlignVCenter);
        return made;
    };
    const auto divider = [&] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFixedSize(1, kDividerHeight);
        m_dividers.push_back(line);
        row->addWidget(line, 0, Qt::AlignVCenter);
    };

    const auto& tools = LiveTools::recordingTools;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const LiveAnnotationTool tool = tools[i];
        m_tools[i] =
            button(symbol(tool).toString(), LiveToolbarCaptions::toolCaption(tool, texts), [this, tool] {
                if (m_actions.selectTool) m_actions.selectTool(tool);
            });
    }
    // A double click on the eraser clears everything; on the other tools it is just a click.
    BarButton* eraser = toolButton(LiveAnnotationTool::eraser);
    eraser->installEventFilter(new DoubleClickFilter(eraser, [this] {
        if (m_actions.clear) m_actions.clear();
    }));
    divider();
    for (const annotation::RGBAColor& color : LiveAnnotationToolbarModel::palette) {
        auto* swatch = new RecordingAnnotationSwatch(color, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            if (m_actions.selectColor) m_actions.selectColor(color);
        });
        m_swatches.push_back(swatch);
        row->addWidget(swatch, 0, Qt::AlignVCenter);
    }
    divider();
    m_undo = button(QStringLiteral("arrow.uturn.backward"), undoCaption(texts), [this] {
        if (m_actions.undo) m_actions.undo();
    });
    divider();
    m_backdrop = button(LiveToolbarCaptions::backdropSymbol(m_model.backdrop()),
                        texts ? texts->string(QStringLiteral("present.bar.board"))
                              : QStringLiteral("present.bar.board"),
                        [this] {
                            if (m_actions.cycleBackdrop) m_actions.cycleBackdrop();
                        });

    m_changes.push_back(m_model.toolChanges.subscribe([this](LiveAnnotationTool) { refresh(); }));
    m_changes.push_back(m_model.colorChanges.subscribe([this](const annotation::RGBAColor&) { refresh(); }));
    m_changes.push_back(m_model.backdropChanges.subscribe([this](LiveAnnotationBackdrop) { refresh(); }));
    refresh();
}

RecordingAnnotationToolbarBar::~RecordingAnnotationToolbarBar() = default;

QString RecordingAnnotationToolbarBar::undoCaption(const Localizer* texts)
{
    const QString key = QStringLiteral("record.bar.annotateUndo");
    return (texts ? texts->string(key) : key) + QStringLiteral(" (Ctrl+Z)");
}

widgets::BarButton* RecordingAnnotationToolbarBar::toolButton(LiveAnnotationTool tool) const
{
    const auto& tools = LiveTools::recordingTools;
    const auto found = std::ranges::find(tools, tool);
    return found == tools.end() ? nullptr : m_tools[static_cast<std::size_t>(found - tools.begin())];
}

void RecordingAnnotationToolbarBar::refresh()
{
    const auto& tools = LiveTools::recordingTools;
    for (std::size_t i = 0; i < tools.size(); ++i)
        m_tools[i]->setActive(tools[i] == m_model.tool());
    for (RecordingAnnotationSwatch* swatch : m_swatches)
        swatch->setSelected(swatch->color() == m_model.color());
    m_backdrop->setSymbol(LiveToolbarCaptions::backdropSymbol(m_model.backdrop()));
    m_backdrop->setActive(m_model.backdrop() != LiveAnnotationBackdrop::none);
}

} // namespace tulvo::recordingchrome
