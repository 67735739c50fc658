#pragma once

// Images and videos made on the spot for tests of what decodes them.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace tulvo::test_media {

// The image encoded in `format` ("PNG", "JPG", ...).
inline QByteArray encodedImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A plain image of that size, encoded in `format`.
inline QByteArray encodedImage(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encodedImage(image, format);
}

// Runs the ffmpeg command (quiet, never asking, overwriting) with `arguments`; whether it succeeded.
inline bool runFfmpeg(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                        QStringLiteral("error"), QStringLiteral("-y")} +
                                                arguments);
    return process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A PCM WAV file: `channels` interleaved channels of 16-bit samples at `rate`, `frames` frames whose
// values `sample(frame, channel)` gives in -1...1.
inline QByteArray pcmWav(int rate, int channels, int frames, const std::function<double(int, int)>& sample)
{
    QByteArray data;
    data.reserve(frames * channels * 2);
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel) {
            const auto value =
                static_cast<qint16>(std::lround(std::clamp(sample(frame, channel), -1.0, 1.0) * 32767));
            char bytes[2];
            qToLittleEndian(value, bytes);
            data.append(bytes, 2);
        }
    QByteArray file;
    const auto u32 = [&file](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        file.append(bytes, 4);
    };
    const auto u16 = [&file](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        file.append(bytes, 2);
    };
    file.append("RIFF");
    u32(static_cast<quint32>(36 + data.size()));
    file.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(static_cast<quint16>(channels));
    u32(static_cast<quint32>(rate));
    u32(static_cast<quint32>(rate * channels * 2));
    u16(static_cast<quint16>(channels * 2));
    u16(16);
    file.append("data");
    u32(static_cast<quint32>(data.size()));
    file.append(data);
    return file;
}

} // namespace tulvo::test_media
