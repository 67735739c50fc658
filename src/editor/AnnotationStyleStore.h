#pragma once

// The editor's remembered style choices from one opening to the next, stored as one JSON document
// (the settings' `annotationStyleDefaults`). A plain value; tool maps are keyed by the tools' raw names (any
// text: the editor drops names that are no tool when it reads them).

#include "annotation/RGBAColor.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tulvo::editor {

struct AnnotationStyleStore {
    template <typename T> using ToolMap = std::map<QString, T>;

    static constexpr int kCurrentVersion = 4;

    annotation::RGBAColor strokeColor = annotation::colors::red;
    ToolMap<double> toolWidths;
    std::optional<ToolMap<bool>> toolDashed;
    std::optional<ToolMap<bool>> toolShadow;
    std::optional<ToolMap<bool>> toolOutline;
    std::optional<ToolMap<bool>> toolFill;
    std::optional<ToolMap<double>> toolOutlineWidth;
    std::optional<ToolMap<double>> toolShadowRadius;
    // [width, height] as written; entries of another length are kept here and dropped by the editor.
    std::optional<ToolMap<std::vector<double>>> toolShadowOffset;
    std::optional<ToolMap<double>> toolDashLength;
    double textFontSize = 40;
    double mosaicBlockSize = 16;
    double blurRadius = 12;
    std::optional<double> magnifierZoom;
    std::optional<double> watermarkAngle;
    std::optional<double> watermarkOpacity;
    std::optional<double> watermarkSpacing;
    std::optional<double> spotlightVeilOpacity;
    std::optional<ToolMap<double>> toolOpacity;
    std::optional<ToolMap<double>> toolFillOpacity;
    std::optional<int> version;

    bool operator==(const AnnotationStyleStore&) const = default;

    // The record used when nothing usable is stored.
    static const AnnotationStyleStore& defaults();
    // The record in `stored` (missing default widths filled in, version 4), or `defaults()` when
    // nothing, or nothing readable, is stored.
    static AnnotationStyleStore load(const std::optional<QByteArray>& stored);

    // The JSON document, and back (nothing for a document missing a required key or of the wrong
    // shape).
    QByteArray encoded() const;
    static std::optional<AnnotationStyleStore> decoded(const QByteArray& data);
};

} // namespace tulvo::editor
