#include "capture/CaptureSession.h"

namespace tulvo {

bool CaptureSession::isRunning() const
{
    switch (m_state) {
    case State::idle:
    case State::done:
    case State::cancelled: return false;
    default: return true;
    }
}

bool CaptureSession::isRecording() const
{
    if (m_kind != Kind::recording) return false;
    switch (m_state) {
    case State::countingDown:
    case State::starting:
    case State::capturing:
    case State::paused: return true;
    default: return false;
    }
}

CaptureSession::Step CaptureSession::moveTo(State state, Chrome chrome)
{
    m_state = state;
    Step step{true, Chrome::keep};
    if (chrome == Chrome::hide && !m_chromeHidden) {
        m_chromeHidden = true;
        step.chrome = Chrome::hide;
    } else if (chrome == Chrome::show && m_chromeHidden) {
        m_chromeHidden = false;
        step.chrome = Chrome::show;
    }
    return step;
}

CaptureSession::Step CaptureSession::end(State state)
{
    m_grabbing = false;
    return moveTo(state, Chrome::show);
}

CaptureSession::Step CaptureSession::start(Kind kind, Source source)
{
    if (isRunning()) return {};
    m_kind = kind;
    m_source = source;
    m_frames = 0;
    m_grabbing = false;
    return moveTo(State::preparing);
}

CaptureSession::Step CaptureSession::beginGrab()
{
    if (m_grabbing) return {};
    if (m_state == State::preparing) {
        m_grabbing = true;
        return moveTo(m_source == Source::display ? State::capturing : State::selecting, Chrome::hide);
    }
    if (m_state == State::capturing && isLasting()) {
        m_grabbing = true;
        return moveTo(m_state, Chrome::hide);
    }
    return {};
}

CaptureSession::Step CaptureSession::endGrab()
{
    if (!m_grabbing) return {};
    m_grabbing = false;
    // A frame in flight when the user paused still counts: it was taken.
    if (isLasting() && (m_state == State::capturing || m_state == State::paused)) {
        ++m_frames;
        return moveTo(m_state, Chrome::show);
    }
    return moveTo(m_state);
}

CaptureSession::Step CaptureSession::record()
{
    const bool picked =
        m_kind == Kind::scrolling && (m_state == State::preparing || m_state == State::selecting);
    const bool started = m_kind == Kind::recording && m_state == State::starting;
    if (!picked && !started) return {};
    m_grabbing = false;
    return moveTo(State::capturing, Chrome::show);
}

CaptureSession::Step CaptureSession::arm(State state)
{
    m_grabbing = false;
    return moveTo(state, Chrome::show);
}

CaptureSession::Step CaptureSession::countDown()
{
    if (m_kind != Kind::recording || (m_state != State::preparing && m_state != State::selecting)) return {};
    return arm(State::countingDown);
}

CaptureSession::Step CaptureSession::launch()
{
    if (m_kind != Kind::recording ||
        (m_state != State::preparing && m_state != State::selecting && m_state != State::countingDown))
        return {};
    return arm(State::starting);
}

CaptureSession::Step CaptureSession::pause()
{
    if (m_state != State::capturing || !isLasting()) return {};
    return moveTo(State::paused);
}

CaptureSession::Step CaptureSession::resume()
{
    if (m_state != State::paused) return {};
    return moveTo(State::capturing);
}

CaptureSession::Step CaptureSession::finish()
{
    const bool still = !isLasting() && (m_state == State::selecting || m_state == State::capturing);
    if (!still && !(isLasting() && m_state == State::selecting)) return {};
    m_grabbing = false;
    return moveTo(State::finishing, Chrome::show);
}

CaptureSession::Step CaptureSession::stop()
{
    const bool running = m_state == State::capturing || m_state == State::paused;
    const bool starting = m_kind == Kind::recording && m_state == State::starting;
    if (!isLasting() || (!running && !starting)) return {};
    m_grabbing = false;
    return moveTo(State::finishing, Chrome::show);
}

CaptureSession::Step CaptureSession::complete()
{
    if (m_state != State::finishing) return {};
    return end(State::done);
}

CaptureSession::Step CaptureSession::cancel()
{
    if (!isRunning()) return {};
    return end(State::cancelled);
}

} // namespace tulvo
