#include "platform/x11/X11Pasteboard.h"

#include "core/UTI.h"
#include "fakes/TestSelectionOwner.h"
#include "fakes/XvfbSession.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace tulvo::x11_pasteboard_test {

using x11_test::TestSelectionOwner;
using Item = GeneralPasteboard::Item;
using Types = std::vector<std::vector<QString>>;

// The tests share one X server, with nobody owning the clipboard when each starts; each gets a
// pasteboard of its own connected to it.
class X11PasteboardTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        pasteboard = openPasteboard();
        ASSERT_TRUE(pasteboard);
    }

    static std::unique_ptr<X11Pasteboard> openPasteboard()
    {
        auto opened = X11Pasteboard::open();
        EXPECT_TRUE(opened) << opened.error().description().toStdString();
        return opened ? std::move(*opened) : nullptr;
    }

    // A copy by xclip, which keeps serving it from the background.
    static void copyWithXclip(const QByteArray& data, const QString& target = {})
    {
        QStringList arguments{"-selection", "clipboard"};
        if (!target.isEmpty()) arguments << "-t" << target;
        const ChildRun run = runChild("xclip", arguments, data, 20.0, ChildOutput::discard);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0);
    }

    static ChildRun pasteWithXclip(const QString& target)
    {
        return runChild("xclip", {"-o", "-selection", "clipboard", "-t", target});
    }

    bool countReaches(int count, GeneralPasteboard* reader = nullptr) const
    {
        GeneralPasteboard* watched = reader ? reader : pasteboard.get();
        return waitUntil([&] { return watched->changeCount() >= count; });
    }

    static QByteArray pngOf(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        auto* random = QRandomGenerator::global();
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = random->generate();
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    static inline SuiteXvfbSession x11;
    std::unique_ptr<X11Pasteboard> pasteboard;
};

TEST_F(X11PasteboardTest, ATextCopyMovesTheCountAndReadsBackExactly)
{
    EXPECT_EQ(pasteboard->changeCount(), 0);
    const QByteArray text = "Gr\xC3\xBC\xC3\x9F"
                            "e, \xE2\x9C\x93 world\n\ttabbed";
    copyWithXclip(text);
    ASSERT_TRUE(countReaches(1));
    EXPECT_EQ(pasteboard->itemTypes(), (Types{{UTI::plainText}}));
    EXPECT_EQ(pasteboard->data(0, UTI::plainText), text);
    EXPECT_EQ(pasteboard->data(0, UTI::html), std::nullopt);
    EXPECT_EQ(pasteboard->data(1, UTI::plainText), std::nullopt);

    // The next copy is read afresh.
    copyWithXclip("second");
    ASSERT_TRUE(countReaches(2));
    EXPECT_EQ(pasteboard->data(0, UTI::plainText), "second");
    EXPECT_EQ(pasteboard->changeCount(), 2);
}

TEST_F(X11PasteboardTest, ALargeTextArrivesWholeInChunks)
{
    QByteArray text;
    while (text.size() < (1 << 20))
        text += "line " + QByteArray::number(text.size()) + " of a long copy\n";
    copyWithXclip(text);
    ASSERT_TRUE(countReaches(1));
    const auto read = pasteboard->data(0, UTI::plainText);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), text.size());
    EXPECT_TRUE(*read == text);
}

TEST_F(X11PasteboardTest, ImagesAndFileListsMapToTheirTypes)
{
    const QByteArray png = pngOf(64, 48);
    copyWithXclip(png, "image/png");
    ASSERT_TRUE(countReaches(1));
    EXPECT_EQ(pasteboard->itemTypes(), (Types{{UTI::png}}));
    EXPECT_TRUE(pasteboard->data(0, UTI::png) == png);

    copyWithXclip("# two files\r\nfile:///tmp/first%20file.txt\r\nfile:///tmp/second.png\r\n",
                  "text/uri-list");
    ASSERT_TRUE(countReaches(2));
    EXPECT_EQ(pasteboard->itemTypes(), (Types{{UTI::fileURL}, {UTI::fileURL}}));
    EXPECT_EQ(pasteboard->data(0, UTI::fileURL), "file:///tmp/first%20file.txt");
    EXPECT_EQ(pasteboard->data(1, UTI::fileURL), "file:///tmp/second.png");
}

TEST_F(X11PasteboardTest, MarkedCopiesGiveTheirMarkerAndNoData)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> offered;
        Types types;
        bool readsText;
    };
    const std::vector<Case> cases{
        {"password-manager hint",
         {{"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}},
         {{UTI::concealed}},
         false},
        {"password-manager hint ending in its NUL byte",
         {{"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", QByteArray("secret\0", 7)}},
         {{UTI::concealed}},
         false},
        {"transient marker", {{"UTF8_STRING", "momentary"}, {UTI::transient, ""}}, {{UTI::transient}}, false},
        {"a hint that conceals nothing",
         {{"UTF8_STRING", "plain"}, {"x-kde-passwordManagerHint", "public"}},
         {{UTI::plainText}},
         true},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto owner = TestSelectionOwner::take(c.offered);
        ASSERT_TRUE(owner);
        ASSERT_TRUE(countReaches(++count));
        EXPECT_EQ(pasteboard->itemTypes(), c.types);
        if (!c.readsText) {
            EXPECT_EQ(pasteboard->data(0, c.types[0][0]), QByteArray());
        }
        EXPECT_EQ(owner->requestedTargets().contains("UTF8_STRING"), c.readsText);
    }
}

TEST_F(X11PasteboardTest, AHintThatIsOfferedButNotAnsweredConcealsTheCopy)
{
    const auto owner =
        TestSelectionOwner::take({{"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}},
                                 TestSelectionOwner::Behaviour::ignoresPasswordHint);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(countReaches(1));
    EXPECT_EQ(pasteboard->itemTypes(), (Types{{UTI::concealed}}));
    EXPECT_TRUE(owner->requestedTargets().contains("x-kde-passwordManagerHint"));
    EXPECT_FALSE(owner->requestedTargets().contains("UTF8_STRING"));
}

TEST_F(X11PasteboardTest, OurTextWriteIsServedToEveryReader)
{
    const QByteArray text = "Tulvo \xE2\x9C\x93 caf\xC3\xA9";
    std::vector<int> seen;
    const auto count = pasteboard->write({{{UTI::plainText, text}, {UTI::source, "org.example.Tulvo"}}},
                                         [&](int changeCount) { seen.push_back(changeCount); });
    ASSERT_EQ(count, 1);
    EXPECT_EQ(seen, std::vector{1});
    EXPECT_EQ(pasteboard->changeCount(), 1);

    const std::vector<std::pair<QString, QByteArray>> served{
        {"UTF8_STRING", text},         {"text/plain;charset=utf-8", text}, {"text/plain", text},
        {"STRING", "Tulvo ? caf\xE9"}, {UTI::source, "org.example.Tulvo"},
    };
    for (const auto& [target, bytes] : served) {
        SCOPED_TRACE(target.toStdString());
        const ChildRun run = pasteWithXclip(target);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, bytes);
    }
    // Unknown targets are refused.
    EXPECT_NE(pasteWithXclip("image/png").exitCode, 0);

    // Another client and the writer itself read the same items.
    const auto reader = openPasteboard();
    ASSERT_TRUE(reader);
    const std::vector<Item> items{{{UTI::plainText, text}, {UTI::source, "org.example.Tulvo"}}};
    for (GeneralPasteboard* board :
         {static_cast<GeneralPasteboard*>(reader.get()), static_cast<GeneralPasteboard*>(pasteboard.get())}) {
        EXPECT_EQ(board->itemTypes(), (Types{{UTI::plainText, UTI::source}}));
        EXPECT_EQ(board->data(0, UTI::plainText), text);
        EXPECT_EQ(board->data(0, UTI::source), "org.example.Tulvo");
    }

    // Our own write counted once: the next copy by someone else is exactly one more.
    copyWithXclip("foreign");
    ASSERT_TRUE(countReaches(2));
    EXPECT_EQ(pasteboard->changeCount(), 2);
    EXPECT_EQ(pasteboard->data(0, UTI::plainText), "foreign");
}

TEST_F(X11PasteboardTest, ALargeImageWriteIsServedInChunks)
{
    const QByteArray png = pngOf(1400, 1100);
    ASSERT_GT(png.size(), 4 << 20);
    const auto count = pasteboard->write({{{UTI::png, png}}}, {});
    ASSERT_EQ(count, 1);

    const ChildRun run = pasteWithXclip("image/png");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.size(), png.size());
    EXPECT_TRUE(run.output == png);

    const auto reader = openPasteboard();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->changeCount(), 0); // it started after the write
    EXPECT_EQ(reader->itemTypes(), (Types{{UTI::png}}));
    const auto read = reader->data(0, UTI::png);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == png);

    // The writer reading its own content takes the same chunked way.
    const auto own = pasteboard->data(0, UTI::png);
    ASSERT_TRUE(own);
    EXPECT_TRUE(*own == png);
}

TEST_F(X11PasteboardTest, FilesAndConcealedWritesReadBackAsWritten)
{
    const auto reader = openPasteboard();
    ASSERT_TRUE(reader);

    const std::vector<Item> files{{{UTI::fileURL, "file:///tmp/a.txt"}, {UTI::plainText, "a.txt\nb.txt"}},
                                  {{UTI::fileURL, "file:///tmp/b.txt"}}};
    // Another client learns of a change through its count, a moment after the write returned.
    ASSERT_EQ(pasteboard->write(files, {}), 1);
    ASSERT_TRUE(countReaches(1, reader.get()));
    EXPECT_EQ(reader->itemTypes(), (Types{{UTI::fileURL, UTI::plainText}, {UTI::fileURL}}));
    EXPECT_EQ(reader->data(1, UTI::fileURL), "file:///tmp/b.txt");
    EXPECT_EQ(pasteWithXclip("x-special/gnome-copied-files").output,
              "copy\nfile:///tmp/a.txt\nfile:///tmp/b.txt");

    ASSERT_EQ(pasteboard->write({{{UTI::plainText, "pw"}, {UTI::concealed, ""}}}, {}), 2);
    ASSERT_TRUE(countReaches(2, reader.get()));
    EXPECT_EQ(reader->itemTypes(), (Types{{UTI::concealed}}));
    EXPECT_EQ(pasteWithXclip("x-kde-passwordManagerHint").output, "secret");

    // An empty write leaves an empty clipboard that is still ours.
    ASSERT_EQ(pasteboard->write({}, {}), 3);
    ASSERT_TRUE(countReaches(3, reader.get()));
    EXPECT_EQ(reader->itemTypes(), Types{});
    EXPECT_EQ(reader->changeCount(), 3);
}

TEST_F(X11PasteboardTest, AnOwnerThatQuitsEmptiesTheClipboardWithoutACopy)
{
    auto owner = TestSelectionOwner::take({{"UTF8_STRING", "short-lived"}});
    ASSERT_TRUE(owner);
    ASSERT_TRUE(countReaches(1));
    EXPECT_EQ(pasteboard->data(0, UTI::plainText), "short-lived");

    owner->quit();
    EXPECT_TRUE(waitUntil([&] { return pasteboard->itemTypes().empty(); }));
    EXPECT_EQ(pasteboard->changeCount(), 1);

    copyWithXclip("next");
    ASSERT_TRUE(countReaches(2));
    EXPECT_EQ(pasteboard->changeCount(), 2);
}

TEST_F(X11PasteboardTest, AnOwnerThatNeverAnswersGivesNothing)
{
    const auto owner = TestSelectionOwner::take({{"UTF8_STRING", "never sent"}},
                                                TestSelectionOwner::Behaviour::ignoresRequests);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(countReaches(1));
    EXPECT_EQ(pasteboard->itemTypes(), Types{});
    EXPECT_EQ(pasteboard->data(0, UTI::plainText), std::nullopt);
    // The one failed read is reused: the hung owner was asked once.
    EXPECT_EQ(owner->requestedTargets(), QStringList{"TARGETS"});
}

TEST(X11PasteboardOpen, FailsWithAReasonWithoutADisplay)
{
    const auto opened = X11Pasteboard::open("no display here");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), (X11Error{X11Error::Kind::connect, "no display here"}))
        << opened.error().description().toStdString();
}

} // namespace tulvo::x11_pasteboard_test
