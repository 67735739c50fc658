#pragma once

// Installs a storage diagnostics sink that keeps every line, and removes it again.

#include "storage/StorageDiagnostics.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace tulvo::testing {

class DiagnosticLines {
public:
    DiagnosticLines()
    {
        StorageDiagnostics::setSink([this](const QString& line) {
            std::lock_guard lock(m_mutex);
            m_lines << line;
        });
    }
    ~DiagnosticLines() { StorageDiagnostics::setSink(nullptr); }
    DiagnosticLines(const DiagnosticLines&) = delete;
    DiagnosticLines& operator=(const DiagnosticLines&) = delete;

    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

} // namespace tulvo::testing
