#include "recordingchrome/RecordingAnnotationToolbarBar.h"

#include "liveoverlay/LiveToolbarCaptions.h"
#include "localization/Localizer.h"
#include "widgets/BarButton.h"

#include <QBoxLayout>
#include <QFrame>

#include <algorithm>

namespace tulvo::recordingchrome {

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
        const annotation::AnnotationTool tool = tools[i];
        m_tools[i] =
            button(symbol(tool).toString(), LiveToolbarCaptions::toolCaption(tool, texts), [this, tool] {
                if (m_actions.selectTool) m_actions.selectTool(tool);
            });
    }
    // A double click on the eraser clears everything; on the other tools it is just a click.
    BarButton* eraser = toolButton(annotation::AnnotationTool::eraser);
    livedrawingview::onDoubleClick(eraser, [this] {
        if (m_actions.clear) m_actions.clear();
    });
    divider();
    for (const annotation::RGBAColor& color : LiveAnnotationToolbarModel::palette) {
        auto* swatch = new livedrawingview::LiveDrawingSwatch(color, kSwatchLook, this);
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

    m_changes.push_back(m_model.toolChanges.subscribe([this](annotation::AnnotationTool) { refresh(); }));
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

widgets::BarButton* RecordingAnnotationToolbarBar::toolButton(annotation::AnnotationTool tool) const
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
    for (livedrawingview::LiveDrawingSwatch* swatch : m_swatches)
        swatch->setSelected(swatch->color() == m_model.color());
    m_backdrop->setSymbol(LiveToolbarCaptions::backdropSymbol(m_model.backdrop()));
    m_backdrop->setActive(m_model.backdrop() != LiveAnnotationBackdrop::none);
}

} // namespace tulvo::recordingchrome
