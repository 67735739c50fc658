#pragma once

// Helpers for the tests of clip images, texts and documents: image bytes made on the spot, file
// clips, a GUI application for text documents, and a fixture over the in-memory store whose
// background work and main queue run only when the test says so.

#include "core/Lifetime.h"
#include "core/UTI.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::content_testing {

// The application object text documents and fonts need; made once for the program.
inline void ensureGuiApplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "tulvo_panel_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

inline QByteArray encodedImage(int width, int height, const char* format = "png", QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A GIF of `frames` frames of 1 x 1 pixel.
inline QByteArray gifBytes(int frames)
{
    QByteArray gif("GIF89a");
    gif += QByteArray::fromHex("01000100800000"); // 1 x 1, global colour table of 2 entries
    gif += QByteArray::fromHex("000000ffffff");
    for (int i = 0; i < frames; ++i) {
        gif += QByteArray::fromHex("21f90400000000"
                                   "00");                   // graphic control
        gif += QByteArray::fromHex("2c000000000100010000"); // image descriptor
        gif += QByteArray::fromHex("0202440100");           // one pixel of colour 0
    }
    gif += ';';
    return gif;
}

// One file-URL representation per path, as a copy of several files carries them.
inline std::vector<Representation> fileURLs(const std::vector<QString>& paths)
{
    std::vector<Representation> reps;
    for (const QString& path : paths)
        reps.push_back({UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()});
    return reps;
}

// The answer "nothing" of an operation whose answer is optional, as await() hands it over.
template <typename T> std::optional<std::optional<T>> answeredNothing()
{
    return std::optional<T>();
}

inline ClipItem clipOf(std::int64_t id, ClipKind kind)
{
    ClipItem clip;
    clip.id = id;
    clip.kind = kind;
    clip.preview = QStringLiteral("preview %1").arg(id);
    return clip;
}

class ContentFixture : public ::testing::Test {
protected:
    using Operation = InMemoryClipStore::Operation;

    // Runs the background work, then what it handed to the main queue, until nothing is left.
    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            executor->runAll();
            mainQueue->runPending();
        }
    }

    // Writes a file into the test's folder; its path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void setRepresentations(std::int64_t id, std::vector<Representation> reps)
    {
        store->setRepresentations(id, std::move(reps));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>(clock);
    Lifetime lifetime;
    QTemporaryDir dir;
};

} // namespace tulvo::content_testing
