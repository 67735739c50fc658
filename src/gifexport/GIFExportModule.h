#pragma once

// The export over FFmpeg (GIFExporter::exportMovie) is a module of its own (core/ModuleLoader.h): the
// libraries it needs are mapped on the first export, not at launch. The application's build answers
// the export through the module (LoadedGIFExport.cpp); the tests link the export itself.
//
// The module's one entry point, `tulvo_gifexport_functions`, gives the table below.

#include "gifexport/GIFExporter.h"

namespace tulvo::gifexport_module {

inline constexpr char name[] = "tulvo-gifexport";
inline constexpr char entry[] = "tulvo_gifexport_functions";

struct Functions {
    std::expected<void, GIFExporter::Failure> (*exportMovie)(const QString& movie, const QString& destination,
                                                             const GIFExporter::Settings& settings,
                                                             const GIFExporter::Progress& progress);
};

using Entry = const Functions* (*)();

} // namespace tulvo::gifexport_module
