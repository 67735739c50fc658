#pragma once

// Optional parts of the program built as shared modules beside the executable and loaded the first
// time they are used. Text recognition, code reading, video and audio decoding and PDF rendering pull
// in well over a hundred libraries between them; linked into the program, every one of them would be
// mapped and relocated before main() on every launch, for features most launches never touch.
//
// A module is the file "lib<name>.so" in the loader's folder. Once loaded it stays loaded for the
// rest of the process (the objects it made may still be in use). A module that is missing or cannot
// be loaded is logged once per loader with the reason, and every later ask answers the same error
// without trying again; the caller reports its feature as unavailable.

#include <QFunctionPointer>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

class QLibrary;

namespace tulvo {

Q_DECLARE_LOGGING_CATEGORY(moduleLog)

enum class ModuleLoadError {
    missing,    // no such file in the folder
    unloadable, // the file is there but the dynamic linker refused it (a library of its own missing, ...)
    noEntry,    // loaded, but it does not have the entry point asked for
};

class ModuleLoader {
public:
    // `folder`: where the module files are.
    explicit ModuleLoader(QString folder);
    ~ModuleLoader();

    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // The folder of the running executable, where the application's modules are installed.
    static QString executableFolder();

    const QString& folder() const { return m_folder; }
    QString filePath(const QString& name) const;

    // The function `entry` of module `name`, loading the module first when it is not loaded yet.
    // Safe to call from any thread.
    std::expected<QFunctionPointer, ModuleLoadError> resolve(const QString& name, const char* entry);

    // Typed form of resolve(): `Function` is the entry point's function pointer type.
    template <typename Function>
    std::expected<Function, ModuleLoadError> resolveAs(const QString& name, const char* entry)
    {
        const auto function = resolve(name, entry);
        if (!function) return std::unexpected(function.error());
        return reinterpret_cast<Function>(*function);
    }

    // The names of the modules this loader has loaded, sorted.
    QStringList loadedModules() const;

private:
    struct Module {
        std::unique_ptr<QLibrary> library; // null when loading failed
        ModuleLoadError error = ModuleLoadError::missing;
    };

    Module& load(const QString& name);

    QString m_folder;
    mutable std::mutex m_lock;
    std::map<QString, Module> m_modules;
};

// The table of functions of a module whose entry point has the type `const Functions* ()`, asked for
// by the first call in the process, through a loader of its own over the executable's folder; null,
// from then on, when the module cannot be loaded (the loader has logged why). For modules of free
// functions that any thread may call; every call for one table names the same module and entry.
template <typename Functions> const Functions* processModuleFunctions(const char* name, const char* entry)
{
    static const Functions* const loaded = [name, entry] {
        static ModuleLoader loader(ModuleLoader::executableFolder());
        const auto made = loader.resolveAs<const Functions* (*)()>(QString::fromLatin1(name), entry);
        return made ? (*made)() : nullptr;
    }();
    return loaded;
}

// The one object a module's factory entry point makes, made on the first get(). The factory has the
// type `Interface* ()` and hands over ownership. get() answers null, from then on, when the module
// cannot be loaded. Safe to call from any thread.
template <typename Interface> class ModuleObject {
public:
    using Factory = Interface* (*)();

    ModuleObject(std::shared_ptr<ModuleLoader> loader, QString module, const char* entry)
        : m_loader(std::move(loader)), m_module(std::move(module)), m_entry(entry)
    {
    }

    Interface* get()
    {
        std::call_once(m_made, [this] {
            if (const auto factory = m_loader->resolveAs<Factory>(m_module, m_entry))
                m_object.reset((*factory)());
        });
        return m_object.get();
    }

private:
    std::shared_ptr<ModuleLoader> m_loader;
    QString m_module;
    const char* m_entry;
    std::once_flag m_made;
    std::unique_ptr<Interface> m_object;
};

} // namespace tulvo
