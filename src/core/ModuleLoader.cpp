#include "core/ModuleLoader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <utility>

namespace tulvo {

Q_LOGGING_CATEGORY(moduleLog, "tulvo.modules")

ModuleLoader::ModuleLoader(QString folder) : m_folder(std::move(folder)) {}

// The libraries stay mapped: QLibrary's destructor does not unload them.
ModuleLoader::~ModuleLoader() = default;

QString ModuleLoader::executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString ModuleLoader::filePath(const QString& name) const
{
    return m_folder + QStringLiteral("/lib") + name + QStringLiteral(".so");
}

std::expected<QFunctionPointer, ModuleLoadError> ModuleLoader::resolve(const QString& name, const char* entry)
{
    const std::lock_guard guard(m_lock);
    Module& module = load(name);
    if (!module.library) return std::unexpected(module.error);
    if (QFunctionPointer function = module.library->resolve(entry)) return function;
    qCWarning(moduleLog).noquote() << "module" << name << "has no entry point" << entry;
    return std::unexpected(ModuleLoadError::noEntry);
}

QStringList ModuleLoader::loadedModules() const
{
    const std::lock_guard guard(m_lock);
    QStringList names;
    for (const auto& [name, module] : m_modules) {
        if (module.library) names.append(name);
    }
    return names;
}

ModuleLoader::Module& ModuleLoader::load(const QString& name)
{
    if (auto found = m_modules.find(name); found != m_modules.end()) return found->second;
    Module& module = m_modules[name];
    const QString path = filePath(name);
    if (!QFileInfo(path).isFile()) {
        qCWarning(moduleLog).noquote()
            << "module" << name << "is not installed: no file" << path << "- its features are unavailable";
        module.error = ModuleLoadError::missing;
        return module;
    }
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        qCWarning(moduleLog).noquote() << "module" << name << "could not be loaded:" << library->errorString()
                                       << "- its features are unavailable";
        module.error = ModuleLoadError::unloadable;
        return module;
    }
    qCInfo(moduleLog).noquote() << "loaded module" << name;
    module.library = std::move(library);
    return module;
}

} // namespace tulvo
