#pragma once

// A minimal clipboard owner on a connection of its own, for tests of the reading side: it offers a
// fixed list of targets and records which targets readers asked for. It sends data whole, or in
// chunks (INCR) the way a misbehaving owner does.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace tulvo::x11_test {

class TestSelectionOwner {
public:
    enum class Behaviour {
        answers,
        ignoresRequests,
        // Answers everything but the password manager's hint, as an owner that answers it too late.
        ignoresPasswordHint,
        // Sends data in chunks of 16 bytes, each a moment after the reader took the last.
        tricklesIncrementally,
        // Sends data in chunks of 4 KB without end and without waiting for the reader to take
        // them, until the reader's window is gone.
        keepsSendingIncrementally,
        // Answers its list of targets at once, but nothing else until answerHeldRequests(); then
        // what it was asked meanwhile, in order, and from then on everything at once; also after
        // another client took the clipboard.
        holdsAnswers,
    };

    // Takes the clipboard of $DISPLAY; nothing when it cannot.
    static std::unique_ptr<TestSelectionOwner> take(std::vector<std::pair<QString, QByteArray>> targets,
                                                    Behaviour behaviour = Behaviour::answers);
    ~TestSelectionOwner();

    // Every target asked for so far, TARGETS included, in order.
    QStringList requestedTargets() const;
    // The chunks of data sent so far, over all chunked transfers.
    int chunksSent() const;
    // Answers the display refused because the reader's window was gone: an owner with Xlib's
    // default error handler (xclip) quits at the first.
    int failedAnswers() const;
    // With holdsAnswers: answers the requests held so far, and every later one at once.
    void answerHeldRequests();
    // Closes the connection, as an owner that quits.
    void quit();

    struct State;

private:
    explicit TestSelectionOwner(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// A top-level window of its own client with the given WM_CLASS (none when both names are empty)
// and _NET_WM_PID, mapped; removed on destruction.
class TestWindow {
public:
    static std::unique_ptr<TestWindow> show(const QString& instance, const QString& windowClass);
    ~TestWindow();
    // The window id as xdotool takes it.
    QString id() const;

    struct State;

private:
    explicit TestWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace tulvo::x11_test
