// The loader of the optional modules when a module is not there or is not a library: a clear error,
// logged once with the reason, and nothing counted as loaded. (Loading the real modules is tested
// with the features that use them.)

#include "core/ModuleLoader.h"
#include "fakes/LogCapture.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

TEST(ModuleLoader, AModuleThatCannotBeLoadedIsAnErrorLoggedOnce)
{
    struct Case {
        const char* name;
        QByteArray fileContents; // empty: no file at all
        ModuleLoadError error;
        const char* logged;
    };
    const Case cases[] = {
        {"missing", {}, ModuleLoadError::missing, "is not installed"},
        {"not a library", "this is not an ELF file\n", ModuleLoadError::unloadable, "could not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ModuleLoader loader(folder.path());
        EXPECT_EQ(loader.filePath(u"tulvo-thing"_qs), folder.filePath(u"libtulvo-thing.so"_qs));
        if (!c.fileContents.isEmpty()) {
            QFile file(loader.filePath(u"tulvo-thing"_qs));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.fileContents);
        }

        LogCapture log(u"tulvo.modules"_qs);
        for (int ask = 0; ask < 3; ++ask) {
            const auto entry = loader.resolve(u"tulvo-thing"_qs, "tulvo_entry");
            ASSERT_FALSE(entry.has_value());
            EXPECT_EQ(entry.error(), c.error);
        }
        const std::vector<QString> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << "one line however often the module is asked for";
        EXPECT_TRUE(lines.front().contains(u"tulvo-thing"_qs)) << lines.front().toStdString();
        EXPECT_TRUE(lines.front().contains(QLatin1String(c.logged))) << lines.front().toStdString();
        EXPECT_TRUE(loader.loadedModules().isEmpty());
    }
}

TEST(ModuleLoader, AnObjectOfAMissingModuleIsNullAndItsFactoryIsNotAskedAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto loader = std::make_shared<ModuleLoader>(folder.path());
    ModuleObject<QObject> object(loader, u"tulvo-thing"_qs, "tulvo_make_thing");
    LogCapture log(u"tulvo.modules"_qs);
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace tulvo
