// A movie's sound as a recording takes it from a real sound server: a private PulseAudio daemon whose
// microphone hears a steady 440 Hz sine, with beeps played into it from a file, while frames come at
// 30 fps on the same clock. The sound must last as long as the picture, the sine must run on without
// a click or a gap, and the beeps must keep the spacing they were played with.

#include "moviewriter/FFmpegMovieWriter.h"

#include "audiorecording/PrivatePulseServer.h"
#include "fakes/MovieProbe.h"
#include "moviewriter/DecodedSound.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace tulvo::testing {

namespace movie_sound_over_pulse_test {

constexpr int rate = 48000;
constexpr double beepHertz = 3000;
constexpr double beepSeconds = 0.05;
// Where the beeps lie in the file played, in seconds.
constexpr double beepsAt[] = {0.4, 1.25, 2.1, 3.0};
constexpr double fileSeconds = 3.3;

std::int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A mono 16-bit file: silence with the beeps.
bool writeBeeps(const QString& path)
{
    const int frames = int(fileSeconds * rate);
    QByteArray pcm(frames * 2, '\0');
    for (const double at : beepsAt)
        for (int i = 0; i < int(beepSeconds * rate); ++i) {
            const auto value = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * beepHertz * i / rate));
            const int index = int(at * rate) + i;
            pcm[index * 2] = char(value & 0xff);
            pcm[index * 2 + 1] = char((value >> 8) & 0xff);
        }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return out.status() == QDataStream::Ok;
}

// The amplitude of `hertz` in the `length` samples from `from`.
double amplitudeAt(const std::vector<float>& values, std::size_t from, std::size_t length, double hertz)
{
    const double w = 2 * M_PI * hertz / rate;
    double re = 0;
    double im = 0;
    for (std::size_t i = 0; i < length && from + i < values.size(); ++i) {
        re += values[from + i] * std::cos(w * double(i));
        im -= values[from + i] * std::sin(w * double(i));
    }
    return 2 * std::hypot(re, im) / double(length);
}

} // namespace movie_sound_over_pulse_test

using namespace movie_sound_over_pulse_test;

TEST(MovieSoundOverPulseTest, TheSoundKeepsThePicturesTimeline)
{
    audiorecording_test::PrivatePulseServer server;
    if (const QString why = server.start(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QString paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    if (paplay.isEmpty()) GTEST_SKIP() << "paplay is not installed (scripts/bootstrap installs it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString beeps = folder.filePath(QStringLiteral("beeps.wav"));
    ASSERT_TRUE(writeBeeps(beeps));
    const QString movie = folder.filePath(QStringLiteral("recording.mov"));
    auto writer = FFmpegMovieWriter::create(movie, 160, 120, 30, false, true, {});
    ASSERT_TRUE(writer.has_value());

    // The writer takes its samples one at a time, as from the recording's sample thread.
    std::mutex sampleThread;
    std::atomic<bool> lost = false;
    auto capture = server.inputs->captureMicrophone(
        QStringLiteral("microphone"),
        [&](AudioSample sample) {
            std::lock_guard hold(sampleThread);
            (*writer)->appendMicrophone(std::move(sample));
        },
        [&](const QString&) { lost = true; });
    ASSERT_TRUE(capture);

    std::atomic<bool> recording = true;
    std::thread pictures([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; recording; ++frame) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * frame / 30));
            std::lock_guard hold(sampleThread);
            (*writer)->appendVideo(movie_probe::frameAt(160, 120, steadyNow(), frame));
        }
    });
    QProcess player;
    player.start(paplay, {QStringLiteral("--server=unix:") + server.socket, QStringLiteral("--device=room"), beeps});
    const bool played = player.waitForFinished(20000) && player.exitCode() == 0;
    // A little more picture after the last beep, then the recording stops as the engine stops it:
    // the picture first, then the sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recording = false;
    pictures.join();
    capture.reset();
    ASSERT_TRUE(played) << player.readAllStandardError().toStdString();
    ASSERT_TRUE((*writer)->finish().has_value());
    EXPECT_FALSE(lost);

    const auto sound = decoded_sound::decode(movie);
    ASSERT_TRUE(sound.has_value());
    ASSERT_EQ(sound->sampleRate, rate);
    ASSERT_GT(sound->pictureSeconds, fileSeconds);
    EXPECT_NEAR(sound->seconds(), sound->pictureSeconds, 1024.0 / rate) << "the sound lasts as the picture";

    const std::vector<float>& left = sound->left;
    // Beep onsets: where the beep's tone first reaches half its loudest.
    constexpr std::size_t window = 240; // 5 ms
    std::vector<double> tone;
    for (std::size_t at = 0; at + window <= left.size(); at += window / 4)
        tone.push_back(amplitudeAt(left, at, window, beepHertz));
    const double loudest = *std::max_element(tone.begin(), tone.end());
    ASSERT_GT(loudest, 0.05) << "no beep was heard";
    std::vector<double> onsets;
    for (std::size_t i = 0; i < tone.size(); ++i)
        if (tone[i] > loudest / 2 && (onsets.empty() || double(i * window / 4) / rate > onsets.back() + 0.2))
            onsets.push_back(double(i * window / 4) / rate);
    ASSERT_EQ(onsets.size(), std::size(beepsAt));
    for (std::size_t k = 1; k < onsets.size(); ++k)
        EXPECT_NEAR(onsets[k] - onsets[0], beepsAt[k] - beepsAt[0], 0.02) << "beep " << k;

    // The sine: from where it is first heard to where it is last (the server's own latency is
    // silence at either end), every 10 ms away from the beeps is as loud as the sine is and has no
    // break in its shape (each sample of a sine follows from the two before it).
    constexpr std::size_t slice = 480;
    const auto nearBeep = [&](double second) {
        for (const double onset : onsets)
            if (second > onset - 0.02 && second < onset + beepSeconds + 0.02) return true;
        return false;
    };
    std::vector<double> levels;
    for (std::size_t at = 0; at + slice <= left.size(); at += slice)
        levels.push_back(sound->level(double(at) / rate, double(at + slice) / rate) * std::sqrt(2.0));
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double steady = sorted[sorted.size() * 3 / 4];
    ASSERT_GT(steady, 0.01) << "the sine was not heard";
    std::size_t first = 0;
    while (first < levels.size() && levels[first] < steady / 2)
        ++first;
    std::size_t last = levels.size();
    while (last > first && levels[last - 1] < steady / 2)
        --last;
    ASSERT_GT(double(last - first) * slice / rate, fileSeconds) << "the sine was heard too briefly";
    const double w = 2 * M_PI * 440 / rate;
    int breaks = 0;
    int quiet = 0;
    for (std::size_t k = first + 1; k + 1 < last; ++k) {
        const double second = double(k * slice) / rate;
        if (nearBeep(second) || nearBeep(second + 0.01)) continue;
        if (levels[k] < steady / 2) ++quiet;
        for (std::size_t i = k * slice; i < (k + 1) * slice; ++i)
            if (std::abs(left[i + 1] + left[i - 1] - 2 * std::cos(w) * left[i]) > 0.1 * steady) {
                ++breaks;
                break;
            }
    }
    EXPECT_EQ(quiet, 0) << "stretches of the sine are missing";
    EXPECT_EQ(breaks, 0) << "the sine clicks";
}

} // namespace tulvo::testing
