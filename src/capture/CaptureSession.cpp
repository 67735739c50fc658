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
    if (m_state != State::selecting || !isLasting() || m_grabbing) return {};
    return moveTo(State::capturing, Chrome::show);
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
    if (isLasting() || (m_state != State::selecting && m_state != State::capturing)) return {};
    m_grabbing = false;
    return moveTo(State::finishing, Chrome::show);
}

CaptureSession::Step CaptureSession::stop()
{
    if (!isLasting() || (m_state != State::capturing && m_state != State::paused)) return {};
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
