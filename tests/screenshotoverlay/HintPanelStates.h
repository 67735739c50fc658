#pragma once

// Every state the hint panel can be asked for, each editor tool and selection included.

#include "editor/EditorTool.h"
#include "screenshotoverlay/HintPanelModel.h"

#include <vector>

namespace tulvo::overlay_testing {

inline std::vector<HintPanelState> everyHintPanelState()
{
    using annotation::AnnotationKind;
    using annotation::AnnotationTool;
    using Mode = ScreenshotOverlay::Mode;
    std::vector<HintPanelState> states{
        HintPanelState::idle(Mode::annotate),
        HintPanelState::idle(Mode::captureText),
        HintPanelState::idle(Mode::translate),
        HintPanelState::pointer(true),
        HintPanelState::pointer(false),
        HintPanelState::dragging(),
        HintPanelState::elementPick(),
        HintPanelState::textEditing(),
        HintPanelState::ocr(),
        HintPanelState::selected(SelectedHint::generic()),
        HintPanelState::selected(SelectedHint::forKind(std::nullopt)),
    };
    // The editor never holds a tool only live drawing offers.
    for (AnnotationTool tool : allCases<AnnotationTool>())
        if (!editor::editorTool(tool).liveOnly) states.push_back(HintPanelState::tool(tool));
    for (int kind = 0; kind <= static_cast<int>(AnnotationKind::Case::translatedText); ++kind)
        states.push_back(
            HintPanelState::selected(SelectedHint::forKind(static_cast<AnnotationKind::Case>(kind))));
    return states;
}

} // namespace tulvo::overlay_testing
