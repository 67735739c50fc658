// The export through the real GIF export module, loaded by path as the application loads it.

#include "gifexport/GIFExportModule.h"
#include "GifExportTestMovie.h"
#include "core/ModuleLoader.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(GIFExportModule, TheModuleExportsAMovieOrIsReportedMissing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString movie = folder.filePath(QStringLiteral("movie.mov"));
    ASSERT_TRUE((gifexport_testing::TestMovie{.frames = 6}).write(movie));
    const QString name = QString::fromLatin1(gifexport_module::name);

    ModuleLoader loader{QStringLiteral(TULVO_MODULE_DIR)};
    const auto entry = loader.resolveAs<gifexport_module::Entry>(name, gifexport_module::entry);
    ASSERT_TRUE(entry.has_value()) << "error " << static_cast<int>(entry.error());
    const gifexport_module::Functions* functions = (*entry)();
    ASSERT_NE(functions, nullptr);
    const QString gif = folder.filePath(QStringLiteral("out.gif"));
    double lastProgress = 0;
    const auto exported = functions->exportMovie(movie, gif, GIFExporter::Settings{},
                                                 [&](double value) { lastProgress = value; });
    ASSERT_TRUE(exported.has_value()) << exported.error().description().toStdString();
    EXPECT_EQ(QImageReader(gif).imageCount(), 2);
    EXPECT_DOUBLE_EQ(lastProgress, 1.0);

    ModuleLoader nowhere(folder.path());
    const auto missing = nowhere.resolveAs<gifexport_module::Entry>(name, gifexport_module::entry);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), ModuleLoadError::missing);
}

} // namespace tulvo::testing
