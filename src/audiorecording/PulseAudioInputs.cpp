#include "audiorecording/PulseAudioInputs.h"

#include "audiorecording/AudioMedia.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <chrono>

namespace tulvo {

namespace {

constexpr int kRate = 48000;
constexpr int kBufferFrames = 960; // 20 ms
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
// The server delivers in bursts, so a buffer's arrival says little about when it was recorded. Each
// buffer is stamped by its place in the stream instead: the count of frames before it, from a start
// measured once on the first buffer (its arrival less its length and the server's latency). Only where
// the server says sound was lost (an overrun of the stream's buffer, a hole, a suspended source) is
// the start measured again, moving forward only, so the sound after the loss lands where it was heard.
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
    // The server dropped sound it had for us, or the source stopped for a while.
    static void soundDropped(pa_stream*, void* self) { static_cast<PulseCapture*>(self)->m_remeasure = true; }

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
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(kBufferFrames * m_channels * int(sizeof(float)));
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                             PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_record(m_stream, device, &attributes, flags) < 0) return failure();
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY) return 0;
            if (!PA_STREAM_IS_GOOD(state)) return failure();
            pa_threaded_mainloop_wait(m_loop);
        }
    }

    // When the first of `frames` frames that have just arrived was recorded, by the clock and the
    // server's latency.
    static std::int64_t heardAt(pa_stream* stream, std::int64_t frames)
    {
        pa_usec_t latency = 0;
        int negative = 0;
        const std::int64_t latencyNs =
            pa_stream_get_latency(stream, &latency, &negative) == 0 && !negative ? std::int64_t(latency) * 1000
                                                                                 : 0;
        return pulseClockNow() - frames * 1'000'000'000 / kRate - latencyNs;
    }

    std::int64_t placeOf(std::int64_t frame) const { return m_start + frame * 1'000'000'000 / kRate; }

    // On the library's thread, whenever the server has delivered sound.
    static void didRead(pa_stream* stream, std::size_t, void* self)
    {
        auto* capture = static_cast<PulseCapture*>(self);
        const std::size_t frameBytes = std::size_t(capture->m_channels) * sizeof(float);
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0) return;
            if (bytes == 0) return;
            const auto frames = std::int64_t(bytes / frameBytes);
            if (!data) {
                // A hole: the server had no sound for that stretch, which the next buffer comes after.
                capture->m_framesBefore += frames;
            } else if (frames > 0) {
                capture->deliver(stream, static_cast<const float*>(data), frames);
            }
            pa_stream_drop(stream);
        }
    }

    void deliver(pa_stream* stream, const float* values, std::int64_t frames)
    {
        const std::int64_t heard = heardAt(stream, frames);
        if (!m_started) {
            m_started = true;
            m_start = heard;
        } else if (m_remeasure && heard > placeOf(m_framesBefore)) {
            m_start += heard - placeOf(m_framesBefore);
        }
        m_remeasure = false;
        AudioSample sample;
        sample.samples.assign(values, values + frames * m_channels);
        sample.channels = m_channels;
        sample.sampleRate = kRate;
        sample.ptsNanoseconds = placeOf(m_framesBefore);
        m_framesBefore += frames;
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
    bool m_started = false;
    bool m_remeasure = false;
    std::int64_t m_start = 0;
    std::int64_t m_framesBefore = 0;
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
                                                                  SampleHandler handler,
                                                                  LossHandler onLost)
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
