// The style memory to and from the settings (AnnotationEditorSettings::styleDefaults): read once when an
// editor opens, written whole after every change of a remembered value.

#include "editor/EditorStyle.h"

#include "editor/AnnotationEditorController.h"
#include "editor/AnnotationEditorSettings.h"

#include "editor/AnnotationStyleStore.h"
#include "editor/EditorStyleValues.h"

#include <algorithm>

namespace tulvo::editor {

namespace style_defaults {

using annotation::AnnotationTool;

template <typename T> using NameMap = AnnotationStyleStore::ToolMap<T>;

// A stored value outside the range its control offers (an older build, a hand-edited settings file)
// would put the control out of its own range, so it is brought inside on reading.
using namespace style_values;

template <typename T> NameMap<T> encodeToolMap(const std::map<AnnotationTool, T>& map)
{
    NameMap<T> named;
    for (const auto& [tool, value] : map)
        named[rawName(tool)] = value;
    return named;
}

// Names that are no tool are dropped.
template <typename T> std::map<AnnotationTool, T> decodeToolMap(const std::optional<NameMap<T>>& named)
{
    std::map<AnnotationTool, T> map;
    if (!named) return map;
    for (const auto& [name, value] : *named)
        if (const std::optional<AnnotationTool> tool = fromRaw<AnnotationTool>(name)) map[*tool] = value;
    return map;
}

std::map<AnnotationTool, double> clamped(std::map<AnnotationTool, double> map, Range range)
{
    for (auto& [tool, value] : map)
        value = range.clamp(value);
    return map;
}

Range dashLengthRange(AnnotationTool tool)
{
    return editor::editorTool(tool).made.longDashes ? kLongDashLengthRange : kDashLengthRange;
}

} // namespace style_defaults

void EditorStyle::loadDefaults(const AnnotationStyleStore& store)
{
    using namespace style_defaults;
    m_isLoadingDefaults = true;

    strokeColor = store.strokeColor;
    m_toolWidths = clamped(decodeToolMap(std::optional(store.toolWidths)), kLineWidthRange);
    if (const auto width = m_toolWidths.find(m_editor.m_tool); width != m_toolWidths.end()) {
        lineWidth = width->second;
    } else {
        lineWidth = lineWidth();
    }
    m_toolDashed = decodeToolMap(store.toolDashed);
    m_toolShadow = decodeToolMap(store.toolShadow);
    m_toolOutline = decodeToolMap(store.toolOutline);
    m_toolFill = decodeToolMap(store.toolFill);
    m_toolOutlineWidth = clamped(decodeToolMap(store.toolOutlineWidth), kOutlineWidthRange);
    m_toolShadowRadius = clamped(decodeToolMap(store.toolShadowRadius), kShadowRadiusRange);
    m_toolDashLength = decodeToolMap(store.toolDashLength);
    for (auto& [tool, length] : m_toolDashLength)
        length = dashLengthRange(tool).clamp(length);

    m_toolShadowOffset.clear();
    for (const auto& [tool, pair] : decodeToolMap(store.toolShadowOffset))
        if (pair.size() == 2) m_toolShadowOffset[tool] = Size{pair[0], pair[1]};

    refreshStyleToggles();

    textFontSize = kToolFontSizeRange.clamp(store.textFontSize);
    m_rememberedFontSizes = {{AnnotationTool::text, textFontSize()},
                             {AnnotationTool::watermark, textFontSize()},
                             {AnnotationTool::stepBadge, kDefaultStepBadgeFontSize}};
    mosaicBlockSize = kMosaicBlockSizeRange.clamp(store.mosaicBlockSize);
    blurRadius = kBlurRadiusRange.clamp(store.blurRadius);
    magnifierZoom = kMagnifierZoomRange.clamp(store.magnifierZoom.value_or(kDefaultMagnifierZoom));
    watermarkAngle = store.watermarkAngle.value_or(kDefaultWatermarkAngle);
    watermarkOpacity = kOpacityRange.clamp(store.watermarkOpacity.value_or(kDefaultWatermarkOpacity));
    watermarkSpacing = store.watermarkSpacing.value_or(kDefaultWatermarkSpacing);
    spotlightVeilOpacity =
        kOpacityRange.clamp(store.spotlightVeilOpacity.value_or(kDefaultSpotlightVeilOpacity));
    m_toolOpacity = clamped(decodeToolMap(store.toolOpacity), kOpacityRange);
    m_toolFillOpacity = clamped(decodeToolMap(store.toolFillOpacity), kOpacityRange);
    const auto opacity = m_toolOpacity.find(m_editor.m_tool);
    elementOpacity = opacity != m_toolOpacity.end() ? opacity->second : 1.0;

    m_isLoadingDefaults = false;
}

void EditorStyle::persistDefaults()
{
    using namespace style_defaults;
    if (!m_persistsDefaults || m_isLoadingDefaults || !m_editor.m_services.settings) return;

    AnnotationStyleStore store;
    store.strokeColor = persistableSharedColor();
    store.toolWidths = encodeToolMap(m_toolWidths);
    store.toolDashed = encodeToolMap(m_toolDashed);
    store.toolShadow = encodeToolMap(m_toolShadow);
    store.toolOutline = encodeToolMap(m_toolOutline);
    store.toolFill = encodeToolMap(m_toolFill);
    store.toolOutlineWidth = encodeToolMap(m_toolOutlineWidth);
    store.toolShadowRadius = encodeToolMap(m_toolShadowRadius);
    NameMap<std::vector<double>> offsets;
    for (const auto& [tool, offset] : m_toolShadowOffset)
        offsets[rawName(tool)] = {offset.width, offset.height};
    store.toolShadowOffset = std::move(offsets);
    store.toolDashLength = encodeToolMap(m_toolDashLength);
    store.textFontSize = textFontSize();
    store.mosaicBlockSize = mosaicBlockSize();
    store.blurRadius = blurRadius();
    store.magnifierZoom = magnifierZoom();
    store.watermarkAngle = watermarkAngle();
    store.watermarkOpacity = watermarkOpacity();
    store.watermarkSpacing = watermarkSpacing();
    store.spotlightVeilOpacity = spotlightVeilOpacity();
    store.toolOpacity = encodeToolMap(m_toolOpacity);
    store.toolFillOpacity = encodeToolMap(m_toolFillOpacity);
    store.version = AnnotationStyleStore::kCurrentVersion;
    // A record that cannot be encoded leaves the stored one as it was.
    const QByteArray encoded = store.encoded();
    if (encoded.isEmpty()) return;
    m_editor.m_services.settings->set(&AnnotationEditorSettings::styleDefaults,
                                      std::optional<QByteArray>(encoded));
}

} // namespace tulvo::editor
