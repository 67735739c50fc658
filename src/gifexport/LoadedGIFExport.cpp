// The export as the application has it: through the GIF export module, loaded by the first export
// (GIFExportModule.h). Without the module the export fails with the reason; the loader has logged why.

#include "core/ModuleLoader.h"
#include "gifexport/GIFExportModule.h"

namespace tulvo::GIFExporter {

namespace {

// The module's functions, or null. Exports may run on any thread, so they share the one loader of the
// process; the dynamic linker keeps one copy of a module per process in any case.
const gifexport_module::Functions* functions()
{
    return processModuleFunctions<gifexport_module::Functions>(gifexport_module::name,
                                                               gifexport_module::entry);
}

} // namespace

std::expected<void, Failure> exportMovie(const QString& movie, const QString& destination,
                                         const Settings& settings, const Progress& progress)
{
    const auto* module = functions();
    if (!module)
        return std::unexpected(
            Failure{std::nullopt, QStringLiteral("The GIF export module is not available")});
    return module->exportMovie(movie, destination, settings, progress);
}

} // namespace tulvo::GIFExporter
