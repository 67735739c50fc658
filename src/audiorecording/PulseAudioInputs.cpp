#include "audiorecording/PulseAudioInputs.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <thread>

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

class PulseCapture final : public AudioCapture {
public:
    PulseCapture(pa_simple* stream, int channels, AudioInputs::SampleHandler handler)
        : m_stream(stream), m_channels(channels), m_handler(std::move(handler)), m_thread([this] { run(); })
    {
    }
    ~PulseCapture() override
    {
        m_stopping = true;
        m_thread.join();
        pa_simple_free(m_stream);
    }

private:
    void run()
    {
        std::vector<float> buffer(std::size_t(kBufferFrames) * m_channels);
        while (!m_stopping) {
            int error = 0;
            if (pa_simple_read(m_stream, buffer.data(), buffer.size() * sizeof(float), &error) < 0) return;
            const std::int64_t readAt = pulseClockNow();
            int latencyError = 0;
            const pa_usec_t latency = pa_simple_get_latency(m_stream, &latencyError);
            AudioSample sample;
            sample.samples = buffer;
            sample.channels = m_channels;
            sample.sampleRate = kRate;
            // The first frame was captured one buffer and the server's latency before it reached us.
            sample.ptsNanoseconds = readAt - std::int64_t(kBufferFrames) * 1'000'000'000 / kRate -
                                    (latencyError == 0 ? std::int64_t(latency) * 1000 : 0);
            m_handler(std::move(sample));
        }
    }

    pa_simple* m_stream;
    int m_channels;
    AudioInputs::SampleHandler m_handler;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

std::unique_ptr<PulseCapture> openCapture(const std::optional<QByteArray>& server, const char* device,
                                          int channels, const char* streamName,
                                          AudioInputs::SampleHandler handler, int* error)
{
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, std::uint8_t(channels)};
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(kBufferFrames * channels * sizeof(float));
    pa_simple* stream =
        pa_simple_new(server ? server->constData() : nullptr, kApplicationName, PA_STREAM_RECORD, device,
                      streamName, &spec, nullptr, &attributes, error);
    if (!stream) return nullptr;
    return std::make_unique<PulseCapture>(stream, channels, std::move(handler));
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
                                                                  SampleHandler handler)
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
                       std::move(handler), &error);
}

std::expected<std::unique_ptr<AudioCapture>, RecordingError>
PulseAudioInputs::captureSystemAudio(SampleHandler handler)
{
    int error = 0;
    auto capture = openCapture(m_server, "@DEFAULT_MONITOR@", 2, "System audio", std::move(handler), &error);
    if (!capture)
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed,
                                              QStringLiteral("System audio could not be captured: ") +
                                                  QString::fromUtf8(pa_strerror(error))});
    return capture;
}

} // namespace tulvo
