#pragma once

// Collects what Qt's logging writes to one category while the capture exists (messages of other
// categories go on to the handler that was installed before). One capture at a time per process;
// messages may come from any thread.

#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace tulvo {

class LogCapture {
public:
    explicit LogCapture(QString category) : m_category(std::move(category))
    {
        std::lock_guard lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }

    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        std::lock_guard lock(mutex());
        current() = nullptr;
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<QString> lines() const
    {
        std::lock_guard lock(mutex());
        return m_lines;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex shared;
        return shared;
    }
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard lock(mutex());
            LogCapture* capture = current();
            if (capture && context.category && capture->m_category == QLatin1String(context.category)) {
                capture->m_lines.push_back(message);
                return;
            }
            if (capture) previous = capture->m_previous;
        }
        if (previous)
            previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    QString m_category;
    QtMessageHandler m_previous = nullptr;
    std::vector<QString> m_lines;
};

} // namespace tulvo
