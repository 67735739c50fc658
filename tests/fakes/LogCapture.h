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
    explicit LogCapture(QString category) : category_(std::move(category))
    {
        std::lock_guard lock(mutex());
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }

    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        std::lock_guard lock(mutex());
        current() = nullptr;
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<QString> lines() const
    {
        std::lock_guard lock(mutex());
        return lines_;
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
            if (capture && context.category && capture->category_ == QLatin1String(context.category)) {
                capture->lines_.push_back(message);
                return;
            }
            if (capture) previous = capture->previous_;
        }
        if (previous)
            previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    QString category_;
    QtMessageHandler previous_ = nullptr;
    std::vector<QString> lines_;
};

} // namespace tulvo
