// A screen recording's sound on its picture's timeline, as the program records it on a real X
// display without a compositing manager and a private sound server. A window of the test's own
// changes colour at logged moments while, at each, the test plays a 100 ms beep over a steady quiet
// tone into the server's output through a stream of a few tens of milliseconds. The delivered movie must hear
// each beep from 45 ms before to 100 ms after the first frame that shows its colour, have sound as long as
// its picture (within one audio frame) and no stretch without the tone. The sound comes from the output's
// monitor remapped as the microphone (as a device delivers it), from the monitor itself as the system's
// sound, and from a timer-driven source (which posts seconds of sound at once) as the microphone, whose movie
// must start with its sound.

#include "X11AppTest.h"
#include "audiorecording/PrivatePulseServer.h"
#include "capture/CaptureFileSettings.h"
#include "recordingtargets/RecordingSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <pulse/error.h>
#include <pulse/simple.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tulvo::testing {

namespace recording_sound_timing_detail {

// The window that changes colour, and the region dragged inside it.
constexpr QRect kWindow{300, 200, 400, 300};
constexpr QPoint kRegionFrom{340, 240};
constexpr QPoint kRegionTo{660, 460};
constexpr int kRate = 48000;
constexpr double kToneHertz = 440;
constexpr double kToneAmplitude = 0.1;
constexpr double kBeepHertz = 3000;
constexpr double kBeepAmplitude = 0.4;
constexpr double kBeepSeconds = 0.1;
// The beeps: how many, the first after the recording started and the spacing, milliseconds.
constexpr int kBeeps = 4;
constexpr int kFirstBeepMs = 700;
constexpr int kBeepSpacingMs = 700;
// How far a beep may start before and after the first frame that shows its colour change.
constexpr double kEarliest = -0.045;
constexpr double kLatest = 0.100;
// From the key that starts a recording to the one that stops it, seconds: the beeps and half a
// second more, and time for the recording to start on a busy machine.
constexpr double kRecordingSeconds = 4.5;
// How much sound the test's player holds: a beep asked for is heard this much later.
constexpr int kPlayedAheadMs = 40;
// One frame of the movie's AAC sound.
constexpr double kAudioFrame = 1024.0 / kRate;

// A window of the test's own, painted one colour; each change is on the screen when fill() returns.
class ColourWindow {
public:
    explicit ColourWindow(const QString& display)
    {
        m_connection = xcb_connect(display.toUtf8().constData(), nullptr);
        if (xcb_connection_has_error(m_connection)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {0x808080, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, kWindow.x(),
                          kWindow.y(), kWindow.width(), kWindow.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        settle();
    }
    ~ColourWindow() { xcb_disconnect(m_connection); }
    ColourWindow(const ColourWindow&) = delete;
    ColourWindow& operator=(const ColourWindow&) = delete;

    bool open() const { return m_window != 0 && !xcb_connection_has_error(m_connection); }

    void fill(std::uint32_t rgb)
    {
        xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
        settle();
    }

private:
    // A round trip: the server has drawn everything asked before it.
    void settle()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
};

// While it lives, the calling thread and the threads it starts run before the machine's ordinary
// work (real-time scheduling), where the system allows it; then the thread's own scheduling again.
class FirstOnTheMachine {
public:
    FirstOnTheMachine()
    {
        pthread_getschedparam(pthread_self(), &m_policy, &m_parameters);
        sched_param priority{};
        priority.sched_priority = 10;
        m_changed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
    }
    ~FirstOnTheMachine()
    {
        if (m_changed) pthread_setschedparam(pthread_self(), m_policy, &m_parameters);
    }
    FirstOnTheMachine(const FirstOnTheMachine&) = delete;
    FirstOnTheMachine& operator=(const FirstOnTheMachine&) = delete;

private:
    int m_policy = SCHED_OTHER;
    sched_param m_parameters{};
    bool m_changed = false;
};

// Plays the steady tone into the server's output without a break, in 5 ms pieces through a stream
// that holds kPlayedAhead, and a beep over it from the next piece on once beep() is called. A
// shorter stream runs dry now and then on a busy machine, which would be a gap in what is played.
class TonePlayer {
public:
    explicit TonePlayer(const QString& socket)
    {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
        pa_buffer_attr buffer{};
        buffer.maxlength = std::uint32_t(-1);
        buffer.tlength = std::uint32_t(kRate * kPlayedAheadMs / 1000 * sizeof(float));
        buffer.prebuf = std::uint32_t(-1);
        buffer.minreq = std::uint32_t(-1);
        buffer.fragsize = std::uint32_t(-1);
        int error = 0;
        // The tone must not break when the machine is busy (the program under test and the suites
        // beside it): where the system lets it, the player's thread and the sound library's own,
        // which it starts here and which take this thread's scheduling, go before them. Without the
        // right they stay ordinary threads.
        const FirstOnTheMachine first;
        m_stream = pa_simple_new(("unix:" + socket).toUtf8().constData(), "test", PA_STREAM_PLAYBACK, nullptr,
                                 "tone", &spec, nullptr, &buffer, &error);
        if (m_stream) m_thread = std::thread([this] { play(); });
    }
    ~TonePlayer()
    {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        if (m_stream) pa_simple_free(m_stream);
    }
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    bool playing() const { return m_stream != nullptr; }
    void beep() { m_beepAsked = true; }

private:
    void play()
    {
        constexpr int piece = kRate / 200;
        std::vector<float> values(piece);
        std::int64_t at = 0;
        std::int64_t beepLeft = 0;
        std::int64_t beepAt = 0;
        while (m_running) {
            if (m_beepAsked.exchange(false)) {
                beepLeft = std::int64_t(kBeepSeconds * kRate);
                beepAt = 0;
            }
            for (int i = 0; i < piece; ++i, ++at) {
                double value = kToneAmplitude * std::sin(2 * M_PI * kToneHertz * double(at) / kRate);
                if (beepLeft > 0) {
                    value += kBeepAmplitude * std::sin(2 * M_PI * kBeepHertz * double(beepAt++) / kRate);
                    --beepLeft;
                }
                values[std::size_t(i)] = float(value);
            }
            int error = 0;
            if (pa_simple_write(m_stream, values.data(), values.size() * sizeof(float), &error) < 0) return;
        }
    }

    pa_simple* m_stream = nullptr;
    std::atomic<bool> m_running = true;
    std::atomic<bool> m_beepAsked = false;
    std::thread m_thread;
};

enum class Colour { grey, red, blue };

// The delivered movie as a player presents it: each frame's time and the colour of its middle, and
// the first sound track's left channel with the time of its first sample.
struct Presented {
    std::vector<std::pair<double, Colour>> frames;
    double pictureSeconds = 0;
    std::vector<float> sound;
    double soundStart = 0;

    double soundSeconds() const { return double(sound.size()) / kRate; }
    // The amplitude of `hertz` in the `length` samples from `from`.
    double amplitude(std::size_t from, std::size_t length, double hertz) const
    {
        const double w = 2 * M_PI * hertz / kRate;
        double re = 0;
        double im = 0;
        for (std::size_t i = 0; i < length && from + i < sound.size(); ++i) {
            re += sound[from + i] * std::cos(w * double(i));
            im -= sound[from + i] * std::sin(w * double(i));
        }
        return 2 * std::hypot(re, im) / double(length);
    }
};

Colour colourOf(const AVFrame* frame)
{
    // The middle's chroma: red is high in Cr, blue in Cb, grey in neither.
    const int u = frame->data[1][(frame->height / 4) * frame->linesize[1] + frame->width / 4];
    const int v = frame->data[2][(frame->height / 4) * frame->linesize[2] + frame->width / 4];
    if (v > 180 && u < 128) return Colour::red;
    if (u > 180 && v < 128) return Colour::blue;
    return Colour::grey;
}

std::optional<Presented> present(const QString& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<Presented> result;
    const int video = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* decoders[2] = {nullptr, nullptr};
    bool opened = video >= 0 && audio >= 0;
    for (int k = 0; k < 2 && opened; ++k) {
        const AVStream* stream = format->streams[k == 0 ? video : audio];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        decoders[k] = codec ? avcodec_alloc_context3(codec) : nullptr;
        opened = decoders[k] && avcodec_parameters_to_context(decoders[k], stream->codecpar) >= 0 &&
                 avcodec_open2(decoders[k], codec, nullptr) >= 0;
    }
    if (opened && decoders[0]->pix_fmt == AV_PIX_FMT_YUV420P) {
        Presented movie;
        const AVStream* picture = format->streams[video];
        const AVStream* sound = format->streams[audio];
        movie.pictureSeconds = double(picture->duration) * av_q2d(picture->time_base);
        bool soundStarted = false;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        const auto receive = [&](int k) {
            while (avcodec_receive_frame(decoders[k], frame) == 0) {
                if (k == 0) {
                    movie.frames.emplace_back(
                        double(frame->best_effort_timestamp) * av_q2d(picture->time_base), colourOf(frame));
                    continue;
                }
                const auto* values = reinterpret_cast<const float*>(frame->extended_data[0]);
                const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
                const int channels = frame->ch_layout.nb_channels;
                const double at = double(frame->pts) * av_q2d(sound->time_base);
                // Samples before zero are the encoder's priming, which the index leaves out.
                const int first = at < 0 ? std::min(frame->nb_samples, int(std::lround(-at * kRate))) : 0;
                if (!soundStarted && first < frame->nb_samples) {
                    soundStarted = true;
                    movie.soundStart = at + double(first) / kRate;
                }
                for (int i = first; i < frame->nb_samples; ++i)
                    movie.sound.push_back(planar ? values[i] : values[i * channels]);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            const int k = packet->stream_index == video ? 0 : packet->stream_index == audio ? 1 : -1;
            if (k >= 0 && avcodec_send_packet(decoders[k], packet) >= 0) receive(k);
            av_packet_unref(packet);
        }
        for (int k = 0; k < 2; ++k) {
            avcodec_send_packet(decoders[k], nullptr);
            receive(k);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        result = std::move(movie);
    }
    for (AVCodecContext*& decoder : decoders)
        avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return result;
}

struct Case {
    const char* name;
    // The source the server records by default, and which of the program's sound sources is on.
    const char* defaultSource;
    bool systemAudio;
    bool beeps;
};

} // namespace recording_sound_timing_detail

class RecordingSoundTimingEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        X11AppProcessTest::TearDown();
        player.reset();
        sound.stop();
    }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment environment = X11AppProcessTest::environment();
        environment.insert(u"PULSE_SERVER"_qs, u"unix:"_qs + sound.socket);
        return environment;
    }

    // A freshly started daemon hands the very first record stream of its output's monitor (or of a
    // source over it) its sound about a second late, and older than the stream's timing says; a
    // source that has been recorded from before does not (nor does a device). Each is recorded
    // from for a moment first, so that the recordings measure the program and not the daemon's
    // start.
    void warmUp() const
    {
        using namespace recording_sound_timing_detail;
        for (const char* source : {"room.monitor", "microphone"}) {
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 2};
            int error = 0;
            pa_simple* stream =
                pa_simple_new(("unix:" + sound.socket).toUtf8().constData(), "test", PA_STREAM_RECORD, source,
                              "warm-up", &spec, nullptr, nullptr, &error);
            ASSERT_NE(stream, nullptr) << pa_strerror(error);
            std::vector<float> moment(kRate / 5 * 2);
            EXPECT_EQ(pa_simple_read(stream, moment.data(), moment.size() * sizeof(float), &error), 0);
            pa_simple_free(stream);
        }
    }

    QString saveFolder() const { return home.filePath(u"saved"_qs); }
    QStringList movies() const { return QDir(saveFolder()).entryList({u"*.mp4"_qs}, QDir::Files); }

    // Records the region inside the window with the program, changing the window's colour and
    // beeping at the same moments when `beeps`; the delivered movie, or empty.
    QString record(const recording_sound_timing_detail::Case& each)
    {
        using namespace recording_sound_timing_detail;
        const ChildRun chosen =
            runChild(u"pactl"_qs, {u"--server=unix:"_qs + sound.socket, u"set-default-source"_qs,
                                   QString::fromLatin1(each.defaultSource)});
        EXPECT_TRUE(chosen.finished && chosen.exitCode == 0) << chosen.output.toStdString();
        EXPECT_TRUE(QDir().mkpath(saveFolder()));
        storeRecord<CaptureFileSettings>(
            [this](CaptureFileSettings& settings) { settings.saveFolderLegacyPath = saveFolder(); });
        storeRecord<RecordingSettings>([&](RecordingSettings& recording) {
            recording.countdown = 0;
            recording.fps = 60;
            recording.scale = 1;
            recording.showsCursor = false;
            recording.capturesSystemAudio = each.systemAudio;
            recording.capturesMic = !each.systemAudio;
        });
        if (!startApplication()) {
            ADD_FAILURE() << failureContext().toStdString();
            return {};
        }
        // Record mode of the screenshot overlay, the region inside the window, started with Return.
        EXPECT_TRUE(press(u"ctrl+shift+2"_qs));
        if (!QTest::qWaitFor([&] { return output.contains("overlay: holding the keyboard and pointer"); },
                             20000)) {
            ADD_FAILURE() << failureContext().toStdString();
            return {};
        }
        EXPECT_TRUE(xdotool({u"key"_qs, u"r"_qs}));
        EXPECT_TRUE(drag(kRegionFrom, kRegionTo));
        QTest::qWait(300);
        // One xdotool starts the recording and, later, stops it: a child started while recording
        // would fork this process, whose threads (the tone's player among them) stand still a
        // moment meanwhile, which would be a gap in what is played.
        QProcess keys;
        keys.setProcessEnvironment(displayEnvironment());
        keys.start(u"xdotool"_qs, {u"key"_qs, u"Return"_qs, u"sleep"_qs, QString::number(kRecordingSeconds),
                                   u"key"_qs, u"--clearmodifiers"_qs, u"super+shift+2"_qs});
        if (!QTest::qWaitFor([&] { return output.contains("recording capture:"); }, 20000)) {
            ADD_FAILURE() << failureContext().toStdString();
            return {};
        }
        QElapsedTimer recording;
        recording.start();
        for (int k = 0; each.beeps && k < kBeeps; ++k) {
            while (recording.elapsed() < kFirstBeepMs + k * kBeepSpacingMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            window->fill(k % 2 == 0 ? 0xff0000 : 0x0000ff);
            player->beep();
        }
        if (!QTest::qWaitFor([&] { return movies().size() == 1; }, 30000)) {
            ADD_FAILURE() << failureContext().toStdString();
            return {};
        }
        EXPECT_TRUE((keys.state() == QProcess::NotRunning || keys.waitForFinished(10000)) &&
                    keys.exitCode() == 0)
            << keys.readAllStandardError().toStdString();
        return QDir(saveFolder()).filePath(movies().front());
    }

    audiorecording_test::PrivatePulseServer sound;
    std::optional<recording_sound_timing_detail::ColourWindow> window;
    std::optional<recording_sound_timing_detail::TonePlayer> player;
};

TEST_F(RecordingSoundTimingEndToEndTest,
       EachBeepIsHeardWithTheFrameThatShowsItsColourAndTheSoundLastsAsThePicture)
{
    using namespace recording_sound_timing_detail;
    if (HasFatalFailure()) return;
    const std::vector<Case> cases{
        {"the output's monitor remapped as the microphone", "microphone", false, true},
        {"the output's monitor as the system's sound", "room.monitor", true, true},
        {"a timer-driven source as the microphone", "sine", false, false},
    };
    if (const QString why = sound.start({u"module-null-sink sink_name=room"_qs,
                                         u"module-remap-source master=room.monitor source_name=microphone"_qs,
                                         u"module-sine-source source_name=sine frequency=440"_qs});
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    window.emplace(session->display());
    ASSERT_TRUE(window->open());
    player.emplace(sound.socket);
    ASSERT_TRUE(player->playing());
    warmUp();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Each recording by a program started for it, with its own settings.
        if (application.state() != QProcess::NotRunning) {
            application.kill();
            application.waitForFinished(5000);
        }
        output.clear();
        QDir(saveFolder()).removeRecursively();
        window->fill(0x808080);
        const QString movie = record(each);
        ASSERT_FALSE(movie.isEmpty());
        const auto presented = present(movie);
        ASSERT_TRUE(presented.has_value()) << movie.toStdString();

        // As long as the picture, from its start.
        EXPECT_NEAR(presented->soundStart, presented->frames.front().first, kAudioFrame);
        EXPECT_NEAR(presented->soundSeconds(), presented->pictureSeconds, kAudioFrame)
            << "sound " << presented->soundSeconds() << " s, picture " << presented->pictureSeconds << " s";

        // The tone (or the source's own sine) in every 10 ms from the start, as loud as it is
        // throughout: a timer-driven source's last seconds are still on their way when the
        // recording stops, so only its start counts.
        constexpr std::size_t slice = kRate / 100;
        std::vector<double> levels;
        for (std::size_t at = 0; at + slice <= presented->sound.size(); at += slice)
            levels.push_back(presented->amplitude(at, slice, kToneHertz));
        ASSERT_GT(levels.size(), 50u);
        std::vector<double> sorted = levels;
        std::sort(sorted.begin(), sorted.end());
        const double steady = sorted[sorted.size() / 2];
        ASSERT_GT(steady, 0.01) << "no tone was heard";
        // Past the picture's end lies the padding of the sound's last encoded frame.
        const auto pictureSlices =
            std::min(levels.size(), std::size_t(presented->pictureSeconds * kRate) / slice);
        const std::size_t checked = each.beeps ? pictureSlices : 50;
        std::vector<double> gaps;
        // From the second 10 ms on: the server's resampler starts a new stream with a few
        // milliseconds of silence, which the movie's first frame may come in.
        for (std::size_t k = 1; k < checked; ++k)
            if (levels[k] < steady / 2) gaps.push_back(double(k * slice) / kRate);
        EXPECT_TRUE(gaps.empty()) << gaps.size() << " stretches of 10 ms without the tone, the first at "
                                  << (gaps.empty() ? 0.0 : gaps.front()) << " s";
        if (!each.beeps) continue;

        // The first frame of each new colour, and where each beep's tone first reaches half its
        // loudness.
        std::vector<double> changes;
        for (std::size_t k = 1; k < presented->frames.size(); ++k)
            if (presented->frames[k].second != presented->frames[k - 1].second)
                changes.push_back(presented->frames[k].first);
        constexpr std::size_t span = kRate / 400; // 2.5 ms
        std::vector<double> onsets;
        for (std::size_t at = 0; at + span <= presented->sound.size(); at += span / 4) {
            const double second = presented->soundStart + double(at) / kRate;
            if (presented->amplitude(at, span, kBeepHertz) > kBeepAmplitude / 2 &&
                (onsets.empty() || second > onsets.back() + 0.3))
                onsets.push_back(second);
        }
        ASSERT_EQ(changes.size(), std::size_t(kBeeps)) << "colour changes in the picture";
        ASSERT_EQ(onsets.size(), std::size_t(kBeeps)) << "beeps in the sound";
        for (std::size_t k = 0; k < onsets.size(); ++k) {
            const double offset = onsets[k] - changes[k];
            EXPECT_TRUE(offset >= kEarliest && offset <= kLatest)
                << "beep " << k << " starts " << offset * 1000 << " ms after its frame";
        }
    }
}

} // namespace tulvo::testing
