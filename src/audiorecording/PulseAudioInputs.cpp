#include "audiorecording/PulseAudioInputs.h"

#include "audiorecording/AudioMedia.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include <time.h>

namespace tulvo {

namespace {

constexpr int kRate = 48000;
constexpr int kBufferFrames = 960; // 20 ms
// Buffers whose times lie this close to following on from each other are one stretch of sound.
constexpr std::int64_t kJoinNanoseconds = 1'000'000;
const char* const kApplicationName = "Tulvo";

std::int64_t pulseClockNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The sources the server lists, with whether each is the monitor of an output.
struct SourceEntry {
    QByteArray name;
    QString description;
    int channels = 0;
    bool isMonitor = false;
};

struct Listing {
    std::vector<SourceEntry> sources;
    bool done = false;
    bool failed = false;
};

std::optional<std::vector<SourceEntry>> listSources(const std::optional<QByteArray>& server)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return std::nullopt;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), kApplicationName);
    Listing listing;
    bool connected = false;
    if (context && pa_context_connect(context, server ? server->constData() : nullptr, PA_CONTEXT_NOAUTOSPAWN,
                                      nullptr) >= 0) {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                connected = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
        }
    }
    if (connected) {
        pa_operation* operation = pa_context_get_source_info_list(
            context,
            [](pa_context*, const pa_source_info* info, int eol, void* data) {
                auto* out = static_cast<Listing*>(data);
                if (eol < 0) out->failed = true;
                if (eol != 0) {
                    out->done = true;
                    return;
                }
                out->sources.push_back({QByteArray(info->name), QString::fromUtf8(info->description),
                                        info->sample_spec.channels,
                                        info->monitor_of_sink != PA_INVALID_INDEX});
            },
            &listing);
        while (operation && !listing.done && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
        }
        if (operation)
            pa_operation_unref(operation);
        else
            listing.failed = true;
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (!connected || listing.failed) return std::nullopt;
    return listing.sources;
}

// A record stream on a connection of its own, served by a thread of the client library: buffers are
// handed on as the server delivers them, and destroying the capture ends it at once, however quiet
// the source.
//
// The server delivers in bursts (a timer-driven source posts seconds at once), so a buffer's arrival
// says little about when it was recorded. Each buffer is stamped by the server's own account of the
// stream instead: a timing report names the stream position the server had written up to, how long
// before the report the sound at that position was captured (the source's latency, which for the
// monitor of an output is the time still to go until the output plays it), and when the report was
// made. The first report taken while sound was flowing (one from before the stream ran says nothing
// about its times) places the stream, and each buffer's place in it then gives its time, so that
// consecutive buffers join without a gap. Buffers wait for that report, and again after the server
// said sound was lost (an overrun of the stream's buffer, a suspended source) for a report made
// after the loss, which places the stream anew.
class PulseCapture final : public AudioCapture {
public:
    PulseCapture(int channels, AudioInputs::SampleHandler handler, AudioInputs::LossHandler onLost)
        : m_channels(channels), m_handler(std::move(handler)), m_onLost(std::move(onLost))
    {
    }
    ~PulseCapture() override
    {
        if (!m_loop) return;
        pa_threaded_mainloop_lock(m_loop);
        m_closing = true;
        if (m_stream) {
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_overflow_callback(m_stream, nullptr, nullptr);
            pa_stream_set_suspended_callback(m_stream, nullptr, nullptr);
            pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_threaded_mainloop_unlock(m_loop);
        // Joins the library's thread: no callback runs after this.
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    // Connects and starts recording `device` (none: the default input); an error code on failure.
    int open(const std::optional<QByteArray>& server, const char* device, const char* streamName)
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop) return PA_ERR_INTERNAL;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), kApplicationName);
        if (!m_context) return PA_ERR_INTERNAL;
        pa_context_set_state_callback(m_context, &PulseCapture::contextChanged, this);
        if (pa_context_connect(m_context, server ? server->constData() : nullptr, PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0)
            return failure();
        if (pa_threaded_mainloop_start(m_loop) < 0) return PA_ERR_INTERNAL;
        pa_threaded_mainloop_lock(m_loop);
        const int error = connectStream(device, streamName);
        if (error == 0) m_recording = true;
        pa_threaded_mainloop_unlock(m_loop);
        return error;
    }

private:
    // A buffer that waits for a timing report.
    struct Waiting {
        std::vector<float> values;
        std::int64_t position = 0;
    };

    static void contextChanged(pa_context* context, void* self)
    {
        auto* capture = static_cast<PulseCapture*>(self);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            capture->lose(QStringLiteral("the sound server went away"));
        pa_threaded_mainloop_signal(capture->m_loop, 0);
    }
    static void streamChanged(pa_stream* stream, void* self)
    {
        auto* capture = static_cast<PulseCapture*>(self);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            capture->lose(QStringLiteral("the sound server ended the recording stream"));
        pa_threaded_mainloop_signal(capture->m_loop, 0);
    }
    // The server dropped sound it had for us, or the source stopped for a while: the stream's
    // positions no longer follow from the last report.
    static void soundDropped(pa_stream* stream, void* self)
    {
        auto* capture = static_cast<PulseCapture*>(self);
        capture->m_reportAfter = realtimeMicroseconds();
        capture->m_anchored = false;
        capture->askForReport(stream);
    }
    // A timing report came in.
    static void reported(pa_stream* stream, void* self)
    {
        auto* capture = static_cast<PulseCapture*>(self);
        capture->m_reportAsked = false;
        if (!capture->m_waiting.empty() && capture->placed(stream)) capture->deliverWaiting();
    }

    static std::int64_t realtimeMicroseconds()
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return std::int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    }

    // On the library's thread: a stream that was recording has ended without being asked to; said
    // once.
    void lose(const QString& reason)
    {
        if (m_closing || !m_recording || m_lost) return;
        m_lost = true;
        if (m_onLost) m_onLost(reason);
    }

    int failure() const
    {
        const int error = pa_context_errno(m_context);
        return error != 0 ? error : PA_ERR_UNKNOWN;
    }

    // With the loop locked.
    int connectStream(const char* device, const char* streamName)
    {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) return failure();
            pa_threaded_mainloop_wait(m_loop);
        }
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, std::uint8_t(m_channels)};
        m_stream = pa_stream_new(m_context, streamName, &spec, nullptr);
        if (!m_stream) return failure();
        pa_stream_set_state_callback(m_stream, &PulseCapture::streamChanged, this);
        pa_stream_set_read_callback(m_stream, &PulseCapture::didRead, this);
        pa_stream_set_overflow_callback(m_stream, &PulseCapture::soundDropped, this);
        pa_stream_set_suspended_callback(m_stream, &PulseCapture::soundDropped, this);
        pa_stream_set_latency_update_callback(m_stream, &PulseCapture::reported, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(kBufferFrames * m_channels * int(sizeof(float)));
        // Raw reports, not ones the library moves on by the time since: a report taken before the
        // stream ran would be moved on as if sound had flowed all the while.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_record(m_stream, device, &attributes, flags) < 0) return failure();
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY) return 0;
            if (!PA_STREAM_IS_GOOD(state)) return failure();
            pa_threaded_mainloop_wait(m_loop);
        }
    }

    void askForReport(pa_stream* stream)
    {
        if (m_reportAsked) return;
        if (pa_operation* operation = pa_stream_update_timing_info(stream, nullptr, nullptr)) {
            pa_operation_unref(operation);
            m_reportAsked = true;
        }
    }

    // A report that places the stream's sound: taken while sound flowed, after any loss.
    bool usableReport(pa_stream* stream) const
    {
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (!info || !info->playing || info->write_index <= 0) return false;
        const std::int64_t taken = std::int64_t(info->timestamp.tv_sec) * 1'000'000 + info->timestamp.tv_usec;
        return taken >= m_reportAfter;
    }

    // Where the next buffer lies in the stream, in frames: the server's count where the last report
    // gave one (it knows of sound it dropped), else the frames read.
    std::int64_t nextPosition(pa_stream* stream) const
    {
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (info && !info->read_index_corrupt && info->read_index >= 0)
            return info->read_index / std::int64_t(frameBytes());
        return m_framesRead;
    }

    std::size_t frameBytes() const { return std::size_t(m_channels) * sizeof(float); }

    // When the sound at stream position `position` (frames) was captured, on the monotonic clock, by
    // the last report (usableReport()).
    std::int64_t capturedAt(pa_stream* stream, std::int64_t position) const
    {
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        const std::int64_t taken = std::int64_t(info->timestamp.tv_sec) * 1'000'000 + info->timestamp.tv_usec;
        // The report's time is the wall clock's; moved onto the monotonic clock as the two stand now.
        const std::int64_t wallAhead = realtimeMicroseconds() * 1000 - pulseClockNow();
        const std::int64_t written = info->write_index / std::int64_t(frameBytes());
        // What the server had written was captured the source's latency before the report; a
        // monitor's sound is heard once its output has played what it holds.
        return taken * 1000 - wallAhead - std::int64_t(info->source_usec) * 1000 +
               std::int64_t(info->sink_usec) * 1000 - (written - position) * 1'000'000'000 / kRate;
    }

    // Whether the stream's sound is placed in time: by the first usable report, and again by the
    // first after a loss (moving forward only, so that the sound after the loss lands where it was
    // heard and never over what came before it).
    bool placed(pa_stream* stream)
    {
        if (m_anchored) return true;
        if (!usableReport(stream)) return false;
        const std::int64_t anchor = capturedAt(stream, 0);
        m_anchor = m_everAnchored ? std::max(m_anchor, anchor) : anchor;
        m_anchored = true;
        m_everAnchored = true;
        return true;
    }

    std::int64_t stampOf(std::int64_t position) const { return m_anchor + position * 1'000'000'000 / kRate; }

    // On the library's thread, whenever the server has delivered sound.
    static void didRead(pa_stream* stream, std::size_t, void* self)
    {
        auto* capture = static_cast<PulseCapture*>(self);
        const std::size_t frameBytes = capture->frameBytes();
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0) return;
            if (bytes == 0) return;
            const auto frames = std::int64_t(bytes / frameBytes);
            const std::int64_t position = capture->nextPosition(stream);
            // A hole (no data) is a stretch the server had no sound for: the next buffer comes
            // after it.
            if (data && frames > 0) capture->take(stream, static_cast<const float*>(data), frames, position);
            capture->m_framesRead += frames;
            pa_stream_drop(stream);
        }
    }

    void take(pa_stream* stream, const float* values, std::int64_t frames, std::int64_t position)
    {
        if (m_waiting.empty() && placed(stream)) {
            deliver(std::vector<float>(values, values + frames * m_channels), stampOf(position));
            return;
        }
        m_waiting.push_back({std::vector<float>(values, values + frames * m_channels), position});
        if (placed(stream))
            deliverWaiting();
        else
            askForReport(stream);
    }

    void deliverWaiting()
    {
        std::deque<Waiting> waiting;
        waiting.swap(m_waiting);
        for (Waiting& buffer : waiting)
            deliver(std::move(buffer.values), stampOf(buffer.position));
    }

    // Sound the server hands over a millisecond at a time goes on in buffers of about kBufferFrames:
    // a buffer that follows on from the ones gathered joins them.
    void deliver(std::vector<float> values, std::int64_t at)
    {
        if (!m_gathered.empty() && std::abs(at - gatheredEnd()) > kJoinNanoseconds) handGathered();
        if (m_gathered.empty()) {
            m_gathered = std::move(values);
            m_gatheredAt = at;
        } else {
            m_gathered.insert(m_gathered.end(), values.begin(), values.end());
        }
        if (std::int64_t(m_gathered.size()) >= std::int64_t(kBufferFrames) * m_channels) handGathered();
    }

    std::int64_t gatheredEnd() const
    {
        return m_gatheredAt + std::int64_t(m_gathered.size()) / m_channels * 1'000'000'000 / kRate;
    }

    void handGathered()
    {
        AudioSample sample;
        sample.samples = std::move(m_gathered);
        m_gathered.clear();
        sample.channels = m_channels;
        sample.sampleRate = kRate;
        sample.ptsNanoseconds = m_gatheredAt;
        m_handler(std::move(sample));
    }

    int m_channels;
    AudioInputs::SampleHandler m_handler;
    AudioInputs::LossHandler m_onLost;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // The library's thread (or with the loop locked).
    bool m_recording = false;
    bool m_closing = false;
    bool m_lost = false;
    bool m_reportAsked = false;
    // Reports taken before this (wall clock, microseconds) do not place the sound any more.
    std::int64_t m_reportAfter = 0;
    // When the sound at stream position 0 was captured, once a report has placed it.
    bool m_anchored = false;
    bool m_everAnchored = false;
    std::int64_t m_anchor = 0;
    std::int64_t m_framesRead = 0;
    std::deque<Waiting> m_waiting;
    std::vector<float> m_gathered;
    std::int64_t m_gatheredAt = 0;
};

std::unique_ptr<PulseCapture> openCapture(const std::optional<QByteArray>& server, const char* device,
                                          int channels, const char* streamName,
                                          AudioInputs::SampleHandler handler, AudioInputs::LossHandler onLost,
                                          int* error)
{
    auto capture = std::make_unique<PulseCapture>(channels, std::move(handler), std::move(onLost));
    *error = capture->open(server, device, streamName);
    if (*error != 0) return nullptr;
    return capture;
}

} // namespace

PulseAudioInputs::PulseAudioInputs(std::optional<QByteArray> server) : m_server(std::move(server)) {}

std::vector<AudioInputDevice> PulseAudioInputs::microphones()
{
    std::vector<AudioInputDevice> devices;
    for (const SourceEntry& source : listSources(m_server).value_or(std::vector<SourceEntry>{}))
        if (!source.isMonitor) devices.push_back({QString::fromUtf8(source.name), source.description});
    return devices;
}

std::unique_ptr<AudioCapture> PulseAudioInputs::captureMicrophone(const std::optional<QString>& deviceID,
                                                                  SampleHandler handler, LossHandler onLost)
{
    const auto sources = listSources(m_server);
    if (!sources) return nullptr;
    // A device id that names no connected microphone records from the default input.
    const SourceEntry* chosen = nullptr;
    for (const SourceEntry& source : *sources)
        if (!source.isMonitor && deviceID && source.name == deviceID->toUtf8()) chosen = &source;
    int error = 0;
    const int channels = chosen ? std::clamp(chosen->channels, 1, 2) : 2;
    return openCapture(m_server, chosen ? chosen->name.constData() : nullptr, channels, "Microphone",
                       std::move(handler), std::move(onLost), &error);
}

std::expected<std::unique_ptr<AudioCapture>, RecordingError>
PulseAudioInputs::captureSystemAudio(SampleHandler handler, LossHandler onLost)
{
    int error = 0;
    auto capture = openCapture(m_server, "@DEFAULT_MONITOR@", 2, "System audio", std::move(handler),
                               std::move(onLost), &error);
    if (!capture)
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed,
                                              QStringLiteral("System audio could not be captured: ") +
                                                  QString::fromUtf8(pa_strerror(error))});
    return capture;
}

std::unique_ptr<AudioInputs> makeDesktopAudioInputs()
{
    return std::make_unique<PulseAudioInputs>();
}

} // namespace tulvo
