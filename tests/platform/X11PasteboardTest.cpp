#include "platform/x11/X11Pasteboard.h"

#include "core/ProcessStart.h"
#include "core/UTI.h"
#include "fakes/LogCapture.h"
#include "fakes/TestSelectionOwner.h"
#include "fakes/XvfbSession.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace tulvo::x11_pasteboard_test {

using namespace std::chrono_literals;
using x11_test::TestSelectionOwner;
using x11_test::TestWindow;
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

    static std::unique_ptr<X11Pasteboard> openPasteboard(const X11PasteboardLimits& limits = {})
    {
        auto opened = X11Pasteboard::open({}, limits);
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
    // The write was made since this process started: for a pasteboard opened now, it is a copy.
    EXPECT_EQ(reader->changeCount(), 1);
    EXPECT_EQ(reader->itemTypes(), (Types{{UTI::png}}));
    const auto read = reader->data(0, UTI::png);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == png);

    // The writer reading its own content takes the same chunked way.
    const auto own = pasteboard->data(0, UTI::png);
    ASSERT_TRUE(own);
    EXPECT_TRUE(*own == png);
}

// Promised data of ours that a reader asks for: told when the first request for it came, and how
// often the maker was asked.
struct AskedPromise {
    std::shared_ptr<PromisedData> data;
    std::shared_ptr<std::promise<void>> asked = std::make_shared<std::promise<void>>();
    std::shared_ptr<std::atomic<int>> asks = std::make_shared<std::atomic<int>>(0);

    AskedPromise()
    {
        data = std::make_shared<PromisedData>([asked = asked, asks = asks] {
            ++*asks;
            asked->set_value();
        });
    }
    bool wasAsked() const { return asked->get_future().wait_for(20s) == std::future_status::ready; }
};

std::future<ChildRun> pasteLater(const QString& target)
{
    return std::async(std::launch::async, [target] {
        return runChild("xclip", {"-o", "-selection", "clipboard", "-t", target});
    });
}

TEST_F(X11PasteboardTest, APromisedWriteOffersItsTypesAtOnceAndAnswersEachReaderOnceTheDataIsMade)
{
    // Small data comes in one piece, large data in chunks.
    for (const QByteArray& png : {pngOf(40, 30), pngOf(1400, 1100)}) {
        SCOPED_TRACE(png.size());
        const AskedPromise promised;
        std::vector<int> seen;
        const auto count =
            pasteboard->writePromised({{{UTI::png, {}}, {UTI::source, "org.example.Tulvo"}}}, UTI::png,
                                      promised.data, [&](int changeCount) { seen.push_back(changeCount); });
        ASSERT_TRUE(count);
        EXPECT_EQ(seen, std::vector{*count});
        EXPECT_EQ(pasteboard->changeCount(), *count);

        // The types are there before the data is.
        const ChildRun targets = pasteWithXclip("TARGETS");
        ASSERT_TRUE(targets.finished);
        EXPECT_TRUE(targets.output.split('\n').contains("image/png")) << targets.output.toStdString();
        EXPECT_EQ(pasteWithXclip(UTI::source).output, "org.example.Tulvo");

        auto early = pasteLater("image/png");
        ASSERT_TRUE(promised.wasAsked());
        // Nothing to answer with yet: the reader still waits.
        EXPECT_EQ(early.wait_for(0s), std::future_status::timeout);
        promised.data->fulfil(png);
        const ChildRun answered = early.get();
        ASSERT_TRUE(answered.finished);
        EXPECT_EQ(answered.exitCode, 0);
        EXPECT_TRUE(answered.output == png);

        // Made once: a later reader is answered from it.
        const ChildRun later = pasteWithXclip("image/png");
        EXPECT_EQ(later.exitCode, 0);
        EXPECT_TRUE(later.output == png);
        EXPECT_EQ(*promised.asks, 1);
    }
}

TEST_F(X11PasteboardTest, AReaderOfPromisedDataIsRefusedWhenItCannotBeMadeOrAnotherCopyCameFirst)
{
    {
        SCOPED_TRACE("could not be made");
        const AskedPromise promised;
        ASSERT_TRUE(pasteboard->writePromised({{{UTI::png, {}}}}, UTI::png, promised.data, {}));
        auto early = pasteLater("image/png");
        ASSERT_TRUE(promised.wasAsked());
        promised.data->fulfil({});
        const ChildRun refused = early.get();
        ASSERT_TRUE(refused.finished);
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_NE(pasteWithXclip("image/png").exitCode, 0);
    }
    {
        SCOPED_TRACE("replaced before it was made");
        const AskedPromise promised;
        const auto count = pasteboard->writePromised({{{UTI::png, {}}}}, UTI::png, promised.data, {});
        ASSERT_TRUE(count);
        auto early = pasteLater("image/png");
        ASSERT_TRUE(promised.wasAsked());
        copyWithXclip("next");
        ASSERT_TRUE(countReaches(*count + 1));
        const ChildRun refused = early.get();
        ASSERT_TRUE(refused.finished);
        EXPECT_NE(refused.exitCode, 0);
        // Made too late, it changes nothing.
        promised.data->fulfil(pngOf(8, 8));
        EXPECT_EQ(pasteWithXclip("UTF8_STRING").output, "next");
    }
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

TEST_F(X11PasteboardTest, AFileCopyPastesItsPathsIntoTextFields)
{
    const auto reader = openPasteboard();
    ASSERT_TRUE(reader);

    ASSERT_EQ(
        pasteboard->write({{{UTI::fileURL, "file:///tmp/a%20b.txt"}}, {{UTI::fileURL, "file:///tmp/c"}}}, {}),
        1);
    ASSERT_TRUE(countReaches(1, reader.get()));
    for (const char* target : {"text/plain", "UTF8_STRING", "text/plain;charset=utf-8"})
        EXPECT_EQ(pasteWithXclip(target).output, "/tmp/a b.txt\n/tmp/c") << target;
    // File managers still get the files.
    EXPECT_EQ(pasteWithXclip("text/uri-list").output, "file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n");
    EXPECT_EQ(pasteWithXclip("x-special/gnome-copied-files").output,
              "copy\nfile:///tmp/a%20b.txt\nfile:///tmp/c");
    EXPECT_EQ(reader->itemTypes(), (Types{{UTI::fileURL, UTI::plainText}, {UTI::fileURL}}));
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

// A copy already on the clipboard when watching starts is the first change when it was made since
// the moment watching counts from (by default this process's start): its owner's process started
// since, or the owner says it took the clipboard since. Otherwise it stays out.
TEST_F(X11PasteboardTest, ACopyFoundAtOpeningCountsOnlyWhenMadeSinceTheProgramStarted)
{
    enum class Owner { ourWrite, silentOwner };
    enum class Since { processStart, justBeforeTheCopy, afterTheCopy };
    struct Case {
        const char* name;
        Owner owner;
        Since since;
        bool counts;
    };
    const Case cases[] = {
        // The owner's process is this one, which started at that moment.
        {"owner's process started since", Owner::ourWrite, Since::processStart, true},
        // This process started before the moment: only the owner's own time tells.
        {"owner took the clipboard since", Owner::ourWrite, Since::justBeforeTheCopy, true},
        {"owner took it before", Owner::ourWrite, Since::afterTheCopy, false},
        // An owner that answers nothing cannot tell; the opening does not wait for it beyond its limit.
        {"silent owner", Owner::silentOwner, Since::afterTheCopy, false},
    };
    const QByteArray text = "copied while starting";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const double beforeCopy = ProcessStart::nowSinceBoot() - 0.005;
        std::unique_ptr<TestSelectionOwner> silent;
        switch (test.owner) {
        case Owner::ourWrite: ASSERT_TRUE(pasteboard->write({{{UTI::plainText, text}}}, {})); break;
        case Owner::silentOwner:
            silent = TestSelectionOwner::take({{"UTF8_STRING", text}},
                                              TestSelectionOwner::Behaviour::ignoresRequests);
            ASSERT_TRUE(silent);
            break;
        }
        std::optional<double> since;
        if (test.since == Since::justBeforeTheCopy) since = beforeCopy;
        // A moment after the copy, with room for the coarse clocks it is compared on.
        if (test.since == Since::afterTheCopy) since = ProcessStart::nowSinceBoot() + 1.0;
        auto opened = X11Pasteboard::open({}, {}, since);
        ASSERT_TRUE(opened);
        const auto& watching = *opened;
        EXPECT_EQ(watching->changeCount(), test.counts ? 1 : 0);
        // Whoever starts watching now takes the found copy as new.
        EXPECT_EQ(watching->watchFromCount(), 0);
        if (test.counts) {
            EXPECT_EQ(watching->data(0, UTI::plainText), text);
        }

        // The next copy counts once more, either way.
        copyWithXclip("next");
        ASSERT_TRUE(countReaches(test.counts ? 2 : 1, watching.get()));
        EXPECT_EQ(watching->changeCount(), test.counts ? 2 : 1);
        // Once another copy came, the found one is past for whoever starts watching.
        EXPECT_EQ(watching->watchFromCount(), watching->changeCount());
        EXPECT_EQ(watching->data(0, UTI::plainText), "next");
    }
}

// Opening does not wait for the owner of the copy found then: the clipboard asks it when its
// event thread starts, and the count waits for that answer.
TEST_F(X11PasteboardTest, OpeningDoesNotWaitForTheOwnerOfTheCopyFoundThen)
{
    const auto owner =
        TestSelectionOwner::take({{"UTF8_STRING", "found"}}, TestSelectionOwner::Behaviour::holdsAnswers);
    ASSERT_TRUE(owner);
    X11PasteboardLimits limits;
    limits.openingLookTimeout = 60s;
    // A moment before the copy: only its owner's answer can tell that it came since.
    auto opening = std::async(std::launch::async, [&] {
        return X11Pasteboard::open({}, limits, ProcessStart::nowSinceBoot() + 1.0);
    });
    ASSERT_EQ(opening.wait_for(10s), std::future_status::ready);
    auto opened = opening.get();
    ASSERT_TRUE(opened);
    const auto& watching = *opened;
    EXPECT_EQ(watching->watchFromCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return owner->requestedTargets().contains("TIMESTAMP"); }));

    auto count = std::async(std::launch::async, [&] { return watching->changeCount(); });
    owner->answerHeldRequests();
    ASSERT_EQ(count.wait_for(10s), std::future_status::ready);
    // The owner refused to tell when it took the clipboard: its copy stays out.
    EXPECT_EQ(count.get(), 0);
    copyWithXclip("next");
    ASSERT_TRUE(countReaches(1, watching.get()));
    EXPECT_EQ(watching->data(0, UTI::plainText), "next");
}

// Change counts seen by an observer, each as the clipboard reported it during the call.
struct SeenCounts {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> counts;

    void add(int count)
    {
        std::lock_guard guard(mutex);
        counts.push_back(count);
        changed.notify_all();
    }
    std::vector<int> get()
    {
        std::lock_guard guard(mutex);
        return counts;
    }
    bool waitForSize(std::size_t size)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return counts.size() >= size; });
    }
};

TEST_F(X11PasteboardTest, ObserversHearEachChangeOnceAfterTheCountMovedAndNothingAfterCancel)
{
    SeenCounts observed;
    SeenCounts sentinel;
    std::atomic<int> selfCancellingCalls{0};
    Subscription observer = pasteboard->observeChanges([&] { observed.add(pasteboard->changeCount()); });
    Subscription selfCancelling;
    selfCancelling = pasteboard->observeChanges([&] {
        ++selfCancellingCalls;
        selfCancelling.cancel();
    });
    // Called after the others: once it has seen a change, they have been called for it.
    const Subscription last = pasteboard->observeChanges([&] { sentinel.add(pasteboard->changeCount()); });

    const auto first = TestSelectionOwner::take({{"UTF8_STRING", "first"}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(sentinel.waitForSize(1));
    EXPECT_EQ(observed.get(), std::vector{1});
    EXPECT_EQ(selfCancellingCalls.load(), 1);
    EXPECT_FALSE(selfCancelling.isActive());

    ASSERT_EQ(pasteboard->write({{{UTI::plainText, "ours"}}}, {}), 2);
    ASSERT_TRUE(sentinel.waitForSize(2));
    EXPECT_EQ(observed.get(), (std::vector{1, 2}));

    // An owner that quits moves nothing and is not told.
    auto second = TestSelectionOwner::take({{"UTF8_STRING", "second"}});
    ASSERT_TRUE(second);
    ASSERT_TRUE(sentinel.waitForSize(3));
    second->quit();
    EXPECT_TRUE(waitUntil([&] { return pasteboard->itemTypes().empty(); }));

    observer.cancel();
    const auto third = TestSelectionOwner::take({{"UTF8_STRING", "third"}});
    ASSERT_TRUE(third);
    ASSERT_TRUE(sentinel.waitForSize(4));
    EXPECT_EQ(sentinel.get(), (std::vector{1, 2, 3, 4}));
    EXPECT_EQ(observed.get(), (std::vector{1, 2, 3}));
    EXPECT_EQ(selfCancellingCalls.load(), 1);
}

TEST_F(X11PasteboardTest, ACopysOriginIsItsOwnersProcessAndTheWindowActiveWhenItWasMade)
{
    // Each window is active once before the copy, so the window manager's own activation of a new
    // window cannot come after it.
    const auto copiedIn = TestWindow::show("origin-copied", "OriginCopied");
    ASSERT_TRUE(copiedIn);
    ASSERT_TRUE(activateWindow(copiedIn->id()));
    const auto switchedTo = TestWindow::show("origin-later", "OriginLater");
    ASSERT_TRUE(switchedTo);
    ASSERT_TRUE(activateWindow(switchedTo->id()));
    ASSERT_TRUE(activateWindow(copiedIn->id()));

    const auto owner = TestSelectionOwner::take({{"UTF8_STRING", "copied"}});
    ASSERT_TRUE(owner);
    ASSERT_TRUE(countReaches(1));
    // The user moves on before anyone reads the copy.
    ASSERT_TRUE(activateWindow(switchedTo->id()));
    EXPECT_EQ(pasteboard->copyOrigin(1), (CopyOrigin{::getpid(), copiedIn->id().toULongLong()}));

    // Our own writes have none, nor do counts not reached.
    ASSERT_EQ(pasteboard->write({{{UTI::plainText, "ours"}}}, {}), 2);
    EXPECT_EQ(pasteboard->copyOrigin(2), std::nullopt);
    EXPECT_EQ(pasteboard->copyOrigin(3), std::nullopt);
    EXPECT_EQ(pasteboard->copyOrigin(0), std::nullopt);

    // Only recent copies keep theirs.
    int count = 2;
    for (int i = 0; i < 60; ++i) {
        const auto next = TestSelectionOwner::take({{"UTF8_STRING", "later"}});
        ASSERT_TRUE(next);
        ASSERT_TRUE(countReaches(++count));
    }
    EXPECT_EQ(pasteboard->copyOrigin(count), (CopyOrigin{::getpid(), switchedTo->id().toULongLong()}));
    EXPECT_EQ(pasteboard->copyOrigin(1), std::nullopt);
}

TEST_F(X11PasteboardTest, AWatchedClipboardAsksEachNewOwnerForItsTypesAtOnceAndTheReadTakesTheAnswerOver)
{
    // The observer reads nothing: the request comes from the clipboard itself.
    const Subscription watching = pasteboard->observeChanges([] {});
    const auto replaced = TestSelectionOwner::take({{"UTF8_STRING", "replaced"}});
    ASSERT_TRUE(replaced);
    ASSERT_TRUE(waitUntil([&] { return replaced->requestedTargets().contains("TARGETS"); }));

    // The answer of an owner replaced before anyone read it is never taken for the next owner's.
    const auto current = TestSelectionOwner::take({{"UTF8_STRING", "current"}});
    ASSERT_TRUE(current);
    ASSERT_TRUE(countReaches(2));
    ASSERT_TRUE(waitUntil([&] { return current->requestedTargets().contains("TARGETS"); }));
    EXPECT_EQ(pasteboard->itemTypes(), (Types{{UTI::plainText}}));
    EXPECT_EQ(pasteboard->data(0, UTI::plainText), "current");
    // Each owner was asked for its types once, and the current one for its data once: the reads
    // above answered from what the clipboard read when the copy arrived.
    EXPECT_EQ(current->requestedTargets(), (QStringList{"TARGETS", "UTF8_STRING"}));
    EXPECT_EQ(replaced->requestedTargets().count("TARGETS"), 1);
}

TEST_F(X11PasteboardTest, AWatchedClipboardKeepsEachCopyAsItWasWhenTheNextReplacedIt)
{
    // Nobody reads until both copies are made: each is read by the clipboard itself as it comes.
    const Subscription watching = pasteboard->observeChanges([] {});
    const auto first = TestSelectionOwner::take({{"UTF8_STRING", "first"}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return first->requestedTargets().contains("UTF8_STRING"); }));
    const auto second = TestSelectionOwner::take({{"UTF8_STRING", "second"}, {"text/html", "<b>second</b>"}});
    ASSERT_TRUE(second);
    ASSERT_TRUE(countReaches(2));

    EXPECT_EQ(pasteboard->keptItems(1), (std::vector<Item>{{{UTI::plainText, "first"}}}));
    EXPECT_EQ(pasteboard->keptItems(2),
              (std::vector<Item>{{{UTI::plainText, "second"}, {UTI::html, "<b>second</b>"}}}));
    EXPECT_EQ(pasteboard->data(0, UTI::plainText), "second");
    EXPECT_EQ(second->requestedTargets().count("UTF8_STRING"), 1);

    // Our own writes, counts not reached and copies nobody watched keep nothing.
    ASSERT_EQ(pasteboard->write({{{UTI::plainText, "ours"}}}, {}), 3);
    EXPECT_EQ(pasteboard->keptItems(3), std::nullopt);
    EXPECT_EQ(pasteboard->keptItems(4), std::nullopt);
    EXPECT_EQ(pasteboard->keptItems(0), std::nullopt);
    const auto unwatchedBoard = openPasteboard();
    ASSERT_TRUE(unwatchedBoard);
    const auto unwatched = TestSelectionOwner::take({{"UTF8_STRING", "unwatched"}});
    ASSERT_TRUE(unwatched);
    ASSERT_TRUE(countReaches(1, unwatchedBoard.get()));
    EXPECT_EQ(unwatchedBoard->keptItems(1), std::nullopt);
}

// The next copy ends nothing the owner of the copy being read was asked before it: that owner
// still answers, and both copies are kept as they were.
TEST_F(X11PasteboardTest, ACopyReplacedWhileItsOwnerAnswersWhatItWasAskedIsStillKept)
{
    const Subscription watching = pasteboard->observeChanges([] {});
    const auto first =
        TestSelectionOwner::take({{"UTF8_STRING", "first"}}, TestSelectionOwner::Behaviour::holdsAnswers);
    ASSERT_TRUE(first);
    // The owner told its types and was asked for its text, which it has not sent yet.
    ASSERT_TRUE(waitUntil([&] { return first->requestedTargets().contains("UTF8_STRING"); }));
    const auto second = TestSelectionOwner::take({{"UTF8_STRING", "second"}});
    ASSERT_TRUE(second);
    first->answerHeldRequests();
    ASSERT_TRUE(countReaches(2));
    EXPECT_EQ(pasteboard->keptItems(1), (std::vector<Item>{{{UTI::plainText, "first"}}}));
    EXPECT_EQ(pasteboard->keptItems(2), (std::vector<Item>{{{UTI::plainText, "second"}}}));
    EXPECT_EQ(pasteboard->data(0, UTI::plainText), "second");
}

// A copy whose owner change the clipboard learns of only after the next copy replaced it: what
// it asks then reaches the next owner, whose answer is never kept as the earlier copy's.
TEST_F(X11PasteboardTest, AnAnswerOfTheOwnerThatReplacedACopyIsNeverKeptAsThatCopys)
{
    // The event thread waits in the first notification while two more copies are made.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> notifications{0};
    const Subscription watching = pasteboard->observeChanges([&] {
        if (notifications++ == 0) released.wait();
    });
    const auto first = TestSelectionOwner::take({{"UTF8_STRING", "first"}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return notifications.load() >= 1; }));
    const auto second = TestSelectionOwner::take({{"UTF8_STRING", "second"}});
    ASSERT_TRUE(second);
    // Marked: its list of types alone makes a whole read.
    const auto third = TestSelectionOwner::take({{"UTF8_STRING", "third"}, {UTI::transient, ""}});
    ASSERT_TRUE(third);
    release.set_value();

    ASSERT_TRUE(countReaches(3));
    // The first copy's owner told its types before the others took the clipboard, but its text
    // would have been asked of another owner.
    EXPECT_EQ(pasteboard->keptItems(1), std::nullopt);
    // The second copy was asked only after the third replaced it: the third answered.
    EXPECT_EQ(pasteboard->keptItems(2), std::nullopt);
    EXPECT_EQ(pasteboard->keptItems(3), (std::vector<Item>{{{UTI::transient, {}}}}));
    EXPECT_TRUE(second->requestedTargets().isEmpty());
}

// Each copy the clipboard could not keep says so in a debug line of its own: its count and why,
// never its content. A copy that was kept has no line.
TEST_F(X11PasteboardTest, ACopyThatCouldNotBeKeptIsLoggedWithItsCountAndWhy)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tulvo.clipboard.debug=true"));
    const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules({}); });
    const LogCapture log(QStringLiteral("tulvo.clipboard"));

    // As above: the event thread waits in the first notification while two more copies are made.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> notifications{0};
    const Subscription watching = pasteboard->observeChanges([&] {
        if (notifications++ == 0) released.wait();
    });
    const auto first = TestSelectionOwner::take({{"UTF8_STRING", "first secret"}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return notifications.load() >= 1; }));
    const auto second = TestSelectionOwner::take({{"UTF8_STRING", "second secret"}});
    ASSERT_TRUE(second);
    const auto third = TestSelectionOwner::take({{"UTF8_STRING", "third"}});
    ASSERT_TRUE(third);
    release.set_value();
    ASSERT_TRUE(countReaches(3));
    ASSERT_EQ(pasteboard->keptItems(3), (std::vector<Item>{{{UTI::plainText, "third"}}}));

    const std::vector<QString> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u) << QStringList(lines.begin(), lines.end()).join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("copy 1 not kept after ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("copy 2 not kept after ")) << lines[1].toStdString();
    for (const QString& line : lines) {
        EXPECT_TRUE(line.contains(": replaced")) << line.toStdString();
        EXPECT_FALSE(line.contains("secret")) << line.toStdString();
    }
}

// An owner that never answers holds up the copy after it only briefly, not for its time-out.
TEST_F(X11PasteboardTest, AHungOwnerThatWasReplacedHoldsUpTheNextCopyOnlyBriefly)
{
    X11PasteboardLimits limits;
    limits.requestTimeout = 60s;
    limits.transferTimeLimit = 60s;
    const auto board = openPasteboard(limits);
    ASSERT_TRUE(board);
    const Subscription watching = board->observeChanges([] {});
    const auto hung = TestSelectionOwner::take({{"UTF8_STRING", "never sent"}},
                                               TestSelectionOwner::Behaviour::ignoresRequests);
    ASSERT_TRUE(hung);
    ASSERT_TRUE(waitUntil([&] { return hung->requestedTargets().contains("TARGETS"); }));
    const auto fresh = TestSelectionOwner::take({{"UTF8_STRING", "fresh"}});
    ASSERT_TRUE(fresh);

    auto keptOfFresh = std::async(std::launch::async, [&] {
        waitUntil([&] { return board->changeCount() >= 2; });
        return board->keptItems(2);
    });
    ASSERT_EQ(keptOfFresh.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(keptOfFresh.get(), (std::vector<Item>{{{UTI::plainText, "fresh"}}}));
    EXPECT_EQ(board->keptItems(1), std::nullopt);
}

// A copy that comes while the clipboard still waits for what the owner before was asked is not
// left waiting with it: its owner is asked for its types at once, then for what its read asks
// first, so that the copy is kept even when the next one replaces it before that read begins. A
// password manager's copy is still asked for its hint before anything else.
TEST_F(X11PasteboardTest, ACopyThatComesWhileTheOneBeforeIsReadIsAskedAtOnceAndKeptWhenReplaced)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> offered;
        QStringList asked;
        std::vector<Item> kept;
    };
    const std::vector<Case> cases{
        {"a text copy",
         {{"UTF8_STRING", "second"}},
         {"TARGETS", "UTF8_STRING"},
         {{{UTI::plainText, "second"}}}},
        {"a password manager's copy",
         {{"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}},
         {"TARGETS", "x-kde-passwordManagerHint"},
         {{{UTI::concealed, {}}}}},
    };
    // The read of the first copy waits for its owner's answer however long that takes.
    X11PasteboardLimits limits;
    limits.requestTimeout = 60s;
    limits.transferTimeLimit = 60s;
    limits.replacedOwnerGrace = 60s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto board = openPasteboard(limits);
        ASSERT_TRUE(board);
        const Subscription watching = board->observeChanges([] {});
        const auto first =
            TestSelectionOwner::take({{"UTF8_STRING", "first"}}, TestSelectionOwner::Behaviour::holdsAnswers);
        ASSERT_TRUE(first);
        ASSERT_TRUE(waitUntil([&] { return first->requestedTargets().contains("UTF8_STRING"); }));

        const auto second = TestSelectionOwner::take(c.offered);
        ASSERT_TRUE(second);
        ASSERT_TRUE(waitUntil([&] { return second->requestedTargets() == c.asked; }));
        const auto third = TestSelectionOwner::take({{"UTF8_STRING", "third"}});
        ASSERT_TRUE(third);
        ASSERT_TRUE(waitUntil([&] { return third->requestedTargets().contains("UTF8_STRING"); }));
        first->answerHeldRequests();

        ASSERT_TRUE(countReaches(3, board.get()));
        EXPECT_EQ(board->keptItems(1), (std::vector<Item>{{{UTI::plainText, "first"}}}));
        EXPECT_EQ(board->keptItems(2), c.kept);
        EXPECT_EQ(board->keptItems(3), (std::vector<Item>{{{UTI::plainText, "third"}}}));
        // Each owner was asked once for each thing its read wanted, and nothing more.
        EXPECT_EQ(second->requestedTargets(), c.asked);
        EXPECT_EQ(third->requestedTargets(), (QStringList{"TARGETS", "UTF8_STRING"}));
    }
}

// A read that ends before the owner answered leaves the window it asked through until the answer
// came: an owner writing into a window that is gone gets an error, which quits many owners (xclip
// does), and the copy it holds then goes with it.
TEST_F(X11PasteboardTest, AnOwnerThatAnswersAfterTheReadEndedStillFindsTheWindowItWasAskedThrough)
{
    struct Case {
        const char* name;
        bool watched;
    };
    const std::vector<Case> cases{{"a read of another thread", false},
                                  {"the clipboard's own read of a watched copy", true}};
    X11PasteboardLimits limits;
    limits.replacedOwnerGrace = 0ms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto board = openPasteboard(limits);
        ASSERT_TRUE(board);
        Subscription watching;
        if (c.watched) watching = board->observeChanges([] {});
        const auto slow =
            TestSelectionOwner::take({{"UTF8_STRING", "slow"}}, TestSelectionOwner::Behaviour::holdsAnswers);
        ASSERT_TRUE(slow);
        ASSERT_TRUE(countReaches(1, board.get()));
        // A watched copy is read by the clipboard itself; else a reader asks.
        std::future<Types> pending;
        if (!c.watched) pending = std::async(std::launch::async, [&] { return board->itemTypes(); });
        ASSERT_TRUE(waitUntil([&] { return slow->requestedTargets().contains("UTF8_STRING"); }));

        const auto fresh = TestSelectionOwner::take({{"UTF8_STRING", "fresh"}});
        ASSERT_TRUE(fresh);
        // The read ended without the answer.
        if (c.watched) {
            EXPECT_EQ(board->keptItems(1), std::nullopt);
        } else {
            ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
            EXPECT_EQ(pending.get(), Types{});
        }
        // Reading the next copy takes round trips the display answers only after everything the
        // clipboard sent before, the end of that read included.
        ASSERT_TRUE(countReaches(2, board.get()));
        EXPECT_EQ(board->data(0, UTI::plainText), "fresh");
        slow->answerHeldRequests();
        EXPECT_EQ(slow->failedAnswers(), 0);
    }
}

TEST_F(X11PasteboardTest, WhileTheClipboardReadsAHungOwnerItServesOurWritesAndTheWriteEndsTheRead)
{
    X11PasteboardLimits limits;
    limits.requestTimeout = 60s;
    limits.transferTimeLimit = 60s;
    const auto board = openPasteboard(limits);
    ASSERT_TRUE(board);
    const Subscription watching = board->observeChanges([] {});
    const auto hung = TestSelectionOwner::take({{"UTF8_STRING", "never sent"}},
                                               TestSelectionOwner::Behaviour::ignoresRequests);
    ASSERT_TRUE(hung);
    ASSERT_TRUE(countReaches(1, board.get()));
    ASSERT_TRUE(waitUntil([&] { return hung->requestedTargets().contains("TARGETS"); }));

    auto keptOfHung = std::async(std::launch::async, [&] { return board->keptItems(1); });
    ASSERT_EQ(board->write({{{UTI::plainText, "ours while reading"}}}, {}), 2);
    const ChildRun pasted = pasteWithXclip("UTF8_STRING");
    ASSERT_TRUE(pasted.finished);
    EXPECT_EQ(pasted.output, "ours while reading");
    // The hung owner's content left the clipboard unread: nothing was kept of it.
    ASSERT_EQ(keptOfHung.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(keptOfHung.get(), std::nullopt);
}

TEST_F(X11PasteboardTest, ANewCopyEndsTheReadInFlightAndIsReadAtOnce)
{
    enum class Next { copyByAnotherClient, writeOfOurs };
    struct Case {
        const char* name;
        TestSelectionOwner::Behaviour behaviour;
        Next next;
    };
    const std::vector<Case> cases{
        {"an owner that never answers", TestSelectionOwner::Behaviour::ignoresRequests,
         Next::copyByAnotherClient},
        {"a trickling chunked transfer", TestSelectionOwner::Behaviour::tricklesIncrementally,
         Next::copyByAnotherClient},
        {"a trickle ended by a write of ours", TestSelectionOwner::Behaviour::tricklesIncrementally,
         Next::writeOfOurs},
    };
    // Left alone, each read would take far longer than the wait for its end below.
    X11PasteboardLimits limits;
    limits.requestTimeout = 60s;
    limits.transferTimeLimit = 60s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto board = openPasteboard(limits);
        ASSERT_TRUE(board);
        const auto slow = TestSelectionOwner::take({{"UTF8_STRING", QByteArray(4096, 's')}}, c.behaviour);
        ASSERT_TRUE(slow);
        ASSERT_TRUE(countReaches(1, board.get()));

        auto pending = std::async(std::launch::async, [&] { return board->itemTypes(); });
        if (c.behaviour == TestSelectionOwner::Behaviour::ignoresRequests)
            ASSERT_TRUE(waitUntil([&] { return slow->requestedTargets().contains("TARGETS"); }));
        else
            ASSERT_TRUE(waitUntil([&] { return slow->chunksSent() >= 2; }));

        std::unique_ptr<TestSelectionOwner> fresh;
        if (c.next == Next::copyByAnotherClient) {
            fresh = TestSelectionOwner::take({{"UTF8_STRING", "fresh"}});
            ASSERT_TRUE(fresh);
        } else {
            ASSERT_EQ(board->write({{{UTI::plainText, "fresh"}}}, {}), 2);
        }
        ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
        // The content being read left the clipboard: that read yields nothing.
        EXPECT_EQ(pending.get(), Types{});
        ASSERT_TRUE(countReaches(2, board.get()));
        EXPECT_EQ(board->itemTypes(), (Types{{UTI::plainText}}));
        EXPECT_EQ(board->data(0, UTI::plainText), "fresh");
        if (fresh) {
            EXPECT_EQ(fresh->requestedTargets(), (QStringList{"TARGETS", "UTF8_STRING"}));
        }
    }
}

TEST_F(X11PasteboardTest, ASenderThatKeepsSendingPastTheCapSpoilsNoLaterCopy)
{
    X11PasteboardLimits limits;
    limits.targetBytes = 64 << 10;
    const auto board = openPasteboard(limits);
    ASSERT_TRUE(board);
    int count = 0;
    // The leftovers of one transfer once came in as the next owner's answer, now and then.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const auto flood = TestSelectionOwner::take({{"UTF8_STRING", "small, it says"}},
                                                    TestSelectionOwner::Behaviour::keepsSendingIncrementally);
        ASSERT_TRUE(flood);
        ASSERT_TRUE(countReaches(++count, board.get()));
        EXPECT_EQ(board->itemTypes(), Types{});
        // It sent at least up to the cap (past it, unless a slow machine let the reader time out
        // first); either way the reader gave up on it and the sender keeps going.
        EXPECT_TRUE(waitUntil([&] { return flood->chunksSent() * 4096 >= limits.targetBytes; }));

        const QByteArray text = "the next copy, round " + QByteArray::number(round);
        const auto next = TestSelectionOwner::take({{"UTF8_STRING", text}});
        ASSERT_TRUE(next);
        ASSERT_TRUE(countReaches(++count, board.get()));
        EXPECT_EQ(board->itemTypes(), (Types{{UTI::plainText}}));
        EXPECT_EQ(board->data(0, UTI::plainText), text);
        EXPECT_EQ(next->requestedTargets(), (QStringList{"TARGETS", "UTF8_STRING"}));
    }
}

TEST_F(X11PasteboardTest, OneCopyIsReadWithinOneBudgetPreferredTypesFirst)
{
    X11PasteboardLimits limits;
    limits.targetBytes = 64 << 10;
    limits.copyBytes = 100 << 10;
    const auto kib = [](int size, char fill) { return QByteArray(size << 10, fill); };
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> offered;
        Types types;
    };
    const std::vector<Case> cases{
        {"what no longer fits is skipped, what still fits is read",
         {{"image/png", kib(40, 'p')},
          {"text/html", kib(40, 'h')},
          {"text/rtf", kib(30, 'r')},
          {"UTF8_STRING", kib(10, 't')}},
         {{UTI::png, UTI::html, UTI::plainText}}},
        {"a target over its own cap is skipped",
         {{"image/png", kib(70, 'p')}, {"text/html", kib(40, 'h')}},
         {{UTI::html}}},
    };
    const auto board = openPasteboard(limits);
    ASSERT_TRUE(board);
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto owner = TestSelectionOwner::take(c.offered);
        ASSERT_TRUE(owner);
        ASSERT_TRUE(countReaches(++count, board.get()));
        ASSERT_EQ(board->itemTypes(), c.types);
        for (const QString& uti : c.types[0]) {
            const auto read = board->data(0, uti);
            ASSERT_TRUE(read);
            const auto offered = std::find_if(c.offered.begin(), c.offered.end(), [&](const auto& target) {
                return target.second.at(0) == read->at(0);
            });
            ASSERT_NE(offered, c.offered.end());
            EXPECT_TRUE(*read == offered->second);
        }
    }
}

TEST(X11PasteboardOpen, FailsWithAReasonWithoutADisplay)
{
    const auto opened = X11Pasteboard::open("no display here");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), (X11Error{X11Error::Kind::connect, "no display here"}))
        << opened.error().description().toStdString();
}

} // namespace tulvo::x11_pasteboard_test
