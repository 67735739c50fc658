// The application itself, launched on a real display: once it says it has launched, none of the
// libraries of the features loaded on first use (text recognition, code reading, media decoding, PDF
// rendering), none of its modules and no image format plugin is mapped into it.

#include "X11AppTest.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tulvo::testing {

class AppStartupEndToEndTest : public X11AppProcessTest {
protected:
    // The files mapped into the process `processID`.
    static QStringList mappedFiles(qint64 processID)
    {
        QFile maps(u"/proc/%1/maps"_qs.arg(processID));
        if (!maps.open(QIODevice::ReadOnly)) return {};
        QStringList files;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash < 0) continue;
            const QString file = QString::fromUtf8(line.mid(slash));
            if (!files.contains(file)) files.append(file);
        }
        return files;
    }
};

TEST_F(AppStartupEndToEndTest, LaunchingMapsNoneOfTheLibrariesLoadedOnFirstUse)
{
    if (HasFatalFailure()) return;
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    const QStringList files = mappedFiles(application.processId());
    ASSERT_TRUE(std::ranges::any_of(files, [](const QString& file) {
        return file.contains(u"libQt6Core"_qs);
    })) << "the maps were read";
    const char* const loadedOnFirstUse[] = {"libtesseract",     "liblept",    "libavformat", "libavcodec",
                                            "libswscale",       "libpoppler", "libZXing",    "libtulvo-",
                                            "libQt6Multimedia", "libgst",     "libpulse"};
    for (const char* library : loadedOnFirstUse) {
        const auto mapped = std::ranges::find_if(
            files, [library](const QString& file) { return file.contains(QLatin1String(library)); });
        EXPECT_EQ(mapped, files.end()) << mapped->toStdString() << " is mapped at launch";
    }
    // The pictures of launching are PNGs, which Qt reads itself: no image format plugin is loaded
    // to ask whether it reads them instead.
    const auto imageFormatPlugin = std::ranges::find_if(
        files, [](const QString& file) { return file.contains(u"/plugins/imageformats/"_qs); });
    EXPECT_EQ(imageFormatPlugin, files.end()) << imageFormatPlugin->toStdString() << " is mapped at launch";
}

} // namespace tulvo::testing
