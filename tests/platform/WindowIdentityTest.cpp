#include "platform/x11/WindowIdentity.h"

#include "platform/desktop/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tulvo::window_identity_test {

using window_identity::WindowNames;

TEST(WindowIdentityParse, SplitsWMClassIntoInstanceAndClass)
{
    struct Case {
        const char* name;
        QByteArray value;
        QString instance;
        QString windowClass;
    };
    const std::vector<Case> cases{
        {"both names", QByteArray("kate\0Kate\0", 10), "kate", "Kate"},
        {"without the final NUL", QByteArray("xterm\0XTerm", 11), "xterm", "XTerm"},
        {"instance only", QByteArray("probe\0", 6), "probe", ""},
        {"class only", QByteArray("\0Probe\0", 7), "", "Probe"},
        {"empty", QByteArray(), "", ""},
        {"only NULs", QByteArray("\0\0", 2), "", ""},
    };
    for (const auto& c : cases) {
        const WindowNames names = window_identity::parseWMClass(c.value);
        EXPECT_EQ(names.instance, c.instance) << c.name;
        EXPECT_EQ(names.windowClass, c.windowClass) << c.name;
        EXPECT_EQ(names.isEmpty(), c.instance.isEmpty() && c.windowClass.isEmpty()) << c.name;
    }
}

TEST(WindowIdentityProgram, NamesALocalProcessByItsExecutable)
{
    EXPECT_EQ(window_identity::executableName(std::uint32_t(::getpid())), "tulvo_platform_tests");
    // No process can have the largest id.
    EXPECT_EQ(window_identity::executableName(UINT32_MAX), QString());
}

TEST(WindowIdentityApplication, PrefersTheDesktopEntryThenNamesByTheClassThenTheInstance)
{
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    const QString apps = dataHome.filePath("applications");
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile entry(apps + "/org.example.Viewer.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nStartupWMClass=ExampleViewer\n");
    entry.close();
    QFile program(apps + "/example-tool.desktop");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("[Desktop Entry]\nType=Application\nName=Example Tool\n");
    program.close();
    DesktopEntries entries({apps}, QString());

    struct Case {
        const char* name;
        WindowNames names;
        std::optional<SourceApp> expected;
    };
    const std::vector<Case> cases{
        {"class claimed by an entry", {"viewer", "ExampleViewer"}, SourceApp{"org.example.Viewer", "Viewer"}},
        {"instance claimed by an entry",
         {"ExampleViewer", "Other"},
         SourceApp{"org.example.Viewer", "Viewer"}},
        // Without an entry the class is the name shown, so the clip does not read as unknown.
        {"no entry: the class", {"xterm", "XTerm"}, SourceApp{"XTerm", "XTerm"}},
        {"no entry and no class: the instance", {"probe", ""}, SourceApp{"probe", "probe"}},
        {"program without an entry", {"", "xclip"}, SourceApp{"xclip", "xclip"}},
        // The program of a class-less window stands in as its class, entries included.
        {"program named like an entry", {"", "example-tool"}, SourceApp{"example-tool", "Example Tool"}},
        {"no names", {"", ""}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_identity::identifyApplication(c.names, entries), c.expected) << c.name;
}

} // namespace tulvo::window_identity_test
