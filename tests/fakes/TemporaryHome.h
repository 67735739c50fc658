#pragma once

// A fresh home folder for one test: HOME and the XDG base folders point into a temporary folder
// until the object goes away, when the previous values come back.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace tulvo::testing {

class TemporaryHome {
public:
    TemporaryHome()
    {
        set("HOME", m_folder.path());
        set("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral(".config")));
        set("XDG_DATA_HOME", m_folder.filePath(QStringLiteral(".local/share")));
        set("XDG_CACHE_HOME", m_folder.filePath(QStringLiteral(".cache")));
    }

    ~TemporaryHome()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QDir dir() const { return QDir(m_folder.path()); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    // Sets an environment variable for the life of this object.
    void set(const QByteArray& name, const QString& value)
    {
        if (!m_saved.contains(name))
            m_saved[name] = qEnvironmentVariableIsSet(name.constData())
                                ? std::optional<QByteArray>(qgetenv(name.constData()))
                                : std::nullopt;
        qputenv(name.constData(), value.toLocal8Bit());
    }

private:
    QTemporaryDir m_folder;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace tulvo::testing
