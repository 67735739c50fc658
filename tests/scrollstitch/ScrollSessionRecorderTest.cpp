#include "scrollstitch/ScrollSessionRecorder.h"

#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualExecutor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace tulvo;
namespace fs = std::filesystem;

namespace scroll_session_recorder_test {

ScrollImageRef frame(std::int64_t width, std::int64_t height, int seed)
{
    auto image = std::make_shared<ScrollImage>(ScrollImage::blank(width, height, ScrollPixelOrder::bgra));
    for (std::size_t i = 0; i < image->bytes.size(); ++i)
        image->bytes[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(seed * 31 + i * 7);
    return image;
}

std::string readText(const fs::path& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

nlohmann::json readJson(const fs::path& path)
{
    return nlohmann::json::parse(readText(path));
}

// 2026-12-17 09:30:15.25 UTC.
const std::chrono::system_clock::time_point kNow =
    std::chrono::system_clock::time_point(std::chrono::milliseconds(1'797'499'815'250));

} // namespace scroll_session_recorder_test

using namespace scroll_session_recorder_test;

class ScrollSessionRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tulvo-scroll-recorder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Local time is UTC here, so folder names can be spelled out.
        if (const char* zone = std::getenv("TZ")) savedZone = zone;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        fs::remove_all(root);
        if (savedZone)
            setenv("TZ", savedZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    ScrollRecordingEnvironment recording() const
    {
        return {"1", (root / "data").string(), "/nonexistent-home"};
    }
    fs::path sessionsRoot() const { return root / "data" / "Tulvo" / "ScrollSessions"; }

    fs::path root;
    std::optional<std::string> savedZone;
    ManualExecutor executor;
};

TEST(ScrollRecordingEnvironment, OnlyTheValueOneSwitchesRecordingOn)
{
    struct Case {
        std::optional<std::string> value;
        bool records;
    };
    const Case cases[] = {{"1", true},     {std::nullopt, false}, {"", false},   {"0", false},
                          {"true", false}, {"yes", false},        {" 1", false}, {"10", false}};
    for (const Case& c : cases) {
        ScrollRecordingEnvironment environment{c.value, "/data", "/home/u"};
        EXPECT_EQ(environment.recordsSessions(), c.records) << c.value.value_or("(unset)");
    }
}

TEST(ScrollRecordingEnvironment, IsReadFromTheProcessEnvironment)
{
    const char* names[] = {"TULVO_SCROLL_RECORD", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("TULVO_SCROLL_RECORD", "1", 1);
    setenv("XDG_DATA_HOME", "/data-home", 1);
    unsetenv("HOME");
    const ScrollRecordingEnvironment environment = ScrollRecordingEnvironment::current();
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
    EXPECT_EQ(environment.record, "1");
    EXPECT_EQ(environment.dataHome, "/data-home");
    EXPECT_EQ(environment.home, std::nullopt);
}

TEST(ScrollRecordingEnvironment, SessionsLiveUnderTheDataFolder)
{
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::optional<fs::path> root;
    };
    const Case cases[] = {
        {"/data", "/home/u", fs::path("/data/Tulvo/ScrollSessions")},
        {std::nullopt, "/home/u", fs::path("/home/u/.local/share/Tulvo/ScrollSessions")},
        {"", "/home/u", fs::path("/home/u/.local/share/Tulvo/ScrollSessions")},
        {"relative/data", "/home/u", fs::path("/home/u/.local/share/Tulvo/ScrollSessions")},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "relative-home", std::nullopt},
    };
    for (const Case& c : cases) {
        ScrollRecordingEnvironment environment{"1", c.dataHome, c.home};
        EXPECT_EQ(environment.sessionsRoot(), c.root) << c.dataHome.value_or("(unset)");
    }
}

TEST(ScrollSessionRecorder, ResultKindsAreRecordedUnderTheirCaseNames)
{
    using Kind = ScrollStitcher::Result::Kind;
    const std::pair<Kind, std::string_view> cases[] = {{Kind::appended, "appended"},
                                                       {Kind::prepended, "prepended"},
                                                       {Kind::first, "first"},
                                                       {Kind::noChange, "noChange"},
                                                       {Kind::lowConfidence, "lowConfidence"}};
    for (const auto& [kind, name] : cases)
        EXPECT_EQ(ScrollSessionRecorder::kindName(kind), name);
}

TEST(ScrollSessionRecorder, FrameFilesCarryAtLeastSixDigits)
{
    EXPECT_EQ(ScrollSessionRecorder::frameFileName(0), "frame-000000.png");
    EXPECT_EQ(ScrollSessionRecorder::frameFileName(1), "frame-000001.png");
    EXPECT_EQ(ScrollSessionRecorder::frameFileName(999'999), "frame-999999.png");
    EXPECT_EQ(ScrollSessionRecorder::frameFileName(1'000'000), "frame-1000000.png");
}

TEST_F(ScrollSessionRecorderTest, NothingIsMadeWhenRecordingIsOff)
{
    ScrollRecordingEnvironment off = recording();
    off.record = "true";
    EXPECT_EQ(ScrollSessionRecorder::ifEnabled(executor, off, kNow), nullptr);
    EXPECT_FALSE(fs::exists(root / "data"));
}

TEST_F(ScrollSessionRecorderTest, SessionsInTheSameSecondGetFoldersOfTheirOwn)
{
    std::unique_ptr<ScrollSessionRecorder> first =
        ScrollSessionRecorder::ifEnabled(executor, recording(), kNow);
    std::unique_ptr<ScrollSessionRecorder> second =
        ScrollSessionRecorder::ifEnabled(executor, recording(), kNow);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->directory(), sessionsRoot() / "20261217-093015");
    EXPECT_EQ(second->directory(), sessionsRoot() / "20261217-093015-2");
    for (const fs::path& folder : {first->directory(), second->directory(), sessionsRoot()}) {
        struct stat status {};
        ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }

    executor.setRunsAtOnce(true);
    first->record(frame(4, 3, 1), "first", 0, 3, 1);
    second->record(frame(5, 2, 2), "first", 0, 2, 2);
    first->finish();
    second->finish();
    // The later session wrote nothing over the earlier one's frames or index.
    const auto earlier = ScrollSessionFixture::load(first->directory());
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->meta.frameWidth, 4);
    ASSERT_EQ(earlier->frames.size(), 1u);
    EXPECT_EQ(earlier->frames[0]->bytes, frame(4, 3, 1)->bytes);
    EXPECT_EQ(ScrollSessionFixture::sessions(sessionsRoot()),
              (std::vector<fs::path>{first->directory(), second->directory()}));
}

TEST_F(ScrollSessionRecorderTest, AFolderThatCannotBeMadeGivesNoRecorder)
{
    writeText(root / "data", "a file where the data folder should be");
    EXPECT_EQ(ScrollSessionRecorder::ifEnabled(executor, recording(), kNow), nullptr);
    EXPECT_EQ(ScrollSessionRecorder::create(executor, root / "data" / "session", kNow), nullptr);
}

TEST_F(ScrollSessionRecorderTest, RecordOnlyQueuesTheWork)
{
    std::unique_ptr<ScrollSessionRecorder> recorder =
        ScrollSessionRecorder::create(executor, root / "s", kNow);
    ASSERT_TRUE(recorder);
    recorder->record(frame(4, 3, 1), "first", 0, 3, 2);
    recorder->record(frame(4, 3, 2), "appended", 1, 4, 2);
    EXPECT_FALSE(fs::exists(root / "s" / "frame-000000.png"));
    EXPECT_GT(executor.runAll(), 0);
    EXPECT_TRUE(fs::exists(root / "s" / "frame-000000.png"));
    EXPECT_TRUE(fs::exists(root / "s" / "frame-000001.png"));
}

TEST_F(ScrollSessionRecorderTest, TheIndexIsWrittenEveryTwentyFramesAndWhenFinished)
{
    executor.setRunsAtOnce(true);
    std::unique_ptr<ScrollSessionRecorder> recorder =
        ScrollSessionRecorder::create(executor, root / "s", kNow);
    ASSERT_TRUE(recorder);
    const fs::path meta = root / "s" / "meta.json";
    for (int i = 0; i < 19; ++i)
        recorder->record(frame(4, 3, i), "noChange", 0, 3, 2);
    EXPECT_FALSE(fs::exists(meta));
    recorder->record(frame(4, 3, 19), "noChange", 0, 3, 2);
    EXPECT_EQ(readJson(meta)["frames"].size(), 20u);
    for (int i = 20; i < 25; ++i)
        recorder->record(frame(4, 3, i), "appended", 2, 3 + 2 * (i - 19), 2);
    EXPECT_EQ(readJson(meta)["frames"].size(), 20u);
    recorder->finish();
    const nlohmann::json json = readJson(meta);
    ASSERT_EQ(json["frames"].size(), 25u);
    double previous = 0;
    for (int i = 0; i < 25; ++i) {
        const nlohmann::json& entry = json["frames"][i];
        EXPECT_EQ(entry["i"], i);
        EXPECT_EQ(entry["file"], ScrollSessionRecorder::frameFileName(i));
        EXPECT_GE(entry["t"].get<double>(), previous);
        previous = entry["t"].get<double>();
    }
    EXPECT_EQ(json["frames"][24], (nlohmann::json{{"i", 24},
                                                  {"t", json["frames"][24]["t"]},
                                                  {"file", "frame-000024.png"},
                                                  {"kind", "appended"},
                                                  {"rows", 2},
                                                  {"total", 13}}));
    // No hidden file is left behind by the rewrites.
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "s")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 26);
}

TEST_F(ScrollSessionRecorderTest, FinishWaitsForEveryFrameQueuedOnWorkerThreads)
{
    ThreadPoolExecutor workers(4);
    std::unique_ptr<ScrollSessionRecorder> recorder =
        ScrollSessionRecorder::create(workers, root / "s", kNow);
    ASSERT_TRUE(recorder);
    for (int i = 0; i < 30; ++i)
        recorder->record(frame(64, 48, i), "appended", i, 48 + i, 1);
    recorder->finish();
    const auto session = ScrollSessionFixture::load(root / "s");
    ASSERT_TRUE(session) << session.error().detail;
    ASSERT_EQ(session->meta.frames.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(session->meta.frames[i].i, i);
        EXPECT_EQ(session->meta.frames[i].rows, i);
        EXPECT_EQ(session->frames[i]->bytes, frame(64, 48, i)->bytes) << i;
    }
}

TEST_F(ScrollSessionRecorderTest, TheIndexHasSortedKeysAndTheFirstFrameSetsTheSize)
{
    executor.setRunsAtOnce(true);
    std::unique_ptr<ScrollSessionRecorder> recorder =
        ScrollSessionRecorder::create(executor, root / "s", kNow);
    ASSERT_TRUE(recorder);
    recorder->record(frame(4, 3, 1), "first", 0, 3, 2);
    recorder->record(frame(9, 7, 2), "lowConfidence", 0, 3, 1);
    recorder->finish();

    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(readText(root / "s" / "meta.json"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"createdAt", "frameHeight", "frameWidth", "frames", "scale",
                                              "version"}));
    keys.clear();
    for (const auto& [key, value] : json["frames"][0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "i", "kind", "rows", "t", "total"}));
    EXPECT_EQ(json["frameWidth"], 4);
    EXPECT_EQ(json["frameHeight"], 3);
    EXPECT_EQ(json["scale"], 2.0);
    EXPECT_EQ(json["version"], 1);
    EXPECT_DOUBLE_EQ(json["createdAt"].get<double>(), 1'797'499'815.25);
    // Indented, one member per line.
    EXPECT_NE(readText(root / "s" / "meta.json").find("\n  \"createdAt\": "), std::string::npos);
}

TEST_F(ScrollSessionRecorderTest, FinishingAnEmptyRecordingWritesAnEmptyIndex)
{
    executor.setRunsAtOnce(true);
    std::unique_ptr<ScrollSessionRecorder> recorder =
        ScrollSessionRecorder::create(executor, root / "s", kNow);
    ASSERT_TRUE(recorder);
    recorder->finish();
    const auto session = ScrollSessionFixture::load(root / "s");
    ASSERT_TRUE(session);
    ScrollSessionRecorder::Meta expected;
    expected.createdAt = 1'797'499'815.25;
    EXPECT_EQ(session->meta, expected);
    EXPECT_TRUE(session->frames.empty());
}

TEST_F(ScrollSessionRecorderTest, ReleasingWithoutFinishWritesTheQueuedFrames)
{
    {
        std::unique_ptr<ScrollSessionRecorder> recorder =
            ScrollSessionRecorder::create(executor, root / "s", kNow);
        ASSERT_TRUE(recorder);
        for (int i = 0; i < 3; ++i)
            recorder->record(frame(4, 3, i), "noChange", 0, 3, 1);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(root / "s" / ScrollSessionRecorder::frameFileName(i))) << i;
    EXPECT_FALSE(fs::exists(root / "s" / "meta.json"));
    executor.runAll(); // the drain posted to the executor finds nothing left
}

TEST_F(ScrollSessionRecorderTest, ALoadedRecordingGivesBackItsFrames)
{
    executor.setRunsAtOnce(true);
    std::unique_ptr<ScrollSessionRecorder> recorder =
        ScrollSessionRecorder::create(executor, root / "s", kNow);
    ASSERT_TRUE(recorder);
    const std::vector<ScrollImageRef> frames{frame(6, 4, 1), frame(6, 4, 2), frame(3, 8, 3)};
    recorder->record(frames[0], "first", 0, 4, 2);
    recorder->record(frames[1], "appended", 2, 6, 2);
    recorder->record(frames[2], "lowConfidence", 0, 6, 2);
    recorder->finish();

    const auto session = ScrollSessionFixture::load(root / "s");
    ASSERT_TRUE(session) << session.error().detail;
    ASSERT_EQ(session->frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(session->frames[i]->width, frames[i]->width) << i;
        EXPECT_EQ(session->frames[i]->height, frames[i]->height) << i;
        EXPECT_EQ(session->frames[i]->order, ScrollPixelOrder::bgra) << i;
        EXPECT_EQ(session->frames[i]->bytes, frames[i]->bytes) << i;
    }
    EXPECT_EQ(session->meta.frames[1].kind, "appended");
    EXPECT_EQ(session->meta.frames[1].rows, 2);
    EXPECT_EQ(session->meta.frames[1].total, 6);
}

TEST_F(ScrollSessionRecorderTest, LoadingReportsWhatIsWrongWithARecording)
{
    executor.setRunsAtOnce(true);
    std::unique_ptr<ScrollSessionRecorder> recorder =
        ScrollSessionRecorder::create(executor, root / "s", kNow);
    ASSERT_TRUE(recorder);
    recorder->record(frame(4, 3, 1), "first", 0, 3, 1);
    recorder->record(frame(4, 3, 2), "appended", 1, 4, 1);
    recorder->finish();
    const nlohmann::json good = readJson(root / "s" / "meta.json");
    // A PNG outside the folder that an index might point at.
    fs::copy_file(root / "s" / "frame-000000.png", root / "outside.png");

    using Kind = ScrollSessionFixture::LoadError::Kind;
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> editIndex; // null: no "meta.json" at all
        std::function<void(const fs::path&)> editFolder;
        Kind kind;
        std::string detail;
    };
    const Case cases[] = {
        {"no index", nullptr, {}, Kind::missingMeta, (root / "s" / "meta.json").string()},
        {"missing frame",
         {},
         [](const fs::path& s) { fs::remove(s / "frame-000001.png"); },
         Kind::unreadableFrame,
         "frame-000001.png"},
        {"corrupt frame",
         {},
         [](const fs::path& s) { writeText(s / "frame-000000.png", "not a png"); },
         Kind::unreadableFrame,
         "frame-000000.png"},
        {"frame outside the folder",
         [](nlohmann::json& j) { j["frames"][1]["file"] = "../outside.png"; },
         {},
         Kind::unreadableFrame,
         "../outside.png"},
        {"absolute frame path",
         [&](nlohmann::json& j) { j["frames"][1]["file"] = (root / "outside.png").string(); },
         {},
         Kind::unreadableFrame,
         (root / "outside.png").string()},
        {"no total",
         [](nlohmann::json& j) { j["frames"][1].erase("total"); },
         {},
         Kind::invalidMeta,
         "missing key \"total\""},
        {"no version",
         [](nlohmann::json& j) { j.erase("version"); },
         {},
         Kind::invalidMeta,
         "missing key \"version\""},
        {"fractional rows",
         [](nlohmann::json& j) { j["frames"][0]["rows"] = 1.5; },
         {},
         Kind::invalidMeta,
         "\"rows\" has the wrong type"},
        {"text frame number",
         [](nlohmann::json& j) { j["frames"][0]["i"] = "0"; },
         {},
         Kind::invalidMeta,
         "\"i\" has the wrong type"},
        {"frames not a list",
         [](nlohmann::json& j) { j["frames"] = 3; },
         {},
         Kind::invalidMeta,
         "\"frames\" has the wrong type"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "copy");
        fs::copy(root / "s", root / "copy");
        if (!c.editIndex && !c.editFolder) fs::remove(root / "copy" / "meta.json");
        if (c.editIndex) {
            nlohmann::json edited = good;
            c.editIndex(edited);
            writeText(root / "copy" / "meta.json", edited.dump());
        }
        if (c.editFolder) c.editFolder(root / "copy");
        const auto loaded = ScrollSessionFixture::load(root / "copy");
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.error().kind, c.kind) << c.name;
        std::string detail = c.detail;
        if (c.kind == Kind::missingMeta) detail = (root / "copy" / "meta.json").string();
        EXPECT_EQ(loaded.error().detail, detail) << c.name;
    }
    // Keys the loader does not know are ignored.
    nlohmann::json extended = good;
    extended["comment"] = "x";
    extended["frames"][0]["extra"] = 1;
    writeText(root / "s" / "meta.json", extended.dump());
    EXPECT_TRUE(ScrollSessionFixture::load(root / "s"));
}

TEST_F(ScrollSessionRecorderTest, SessionsListsRecordingFoldersOldestFirst)
{
    for (const char* name :
         {"20261217-101500", "20261216-235959", "20261217-101500-2", ".hidden", "no-index"})
        fs::create_directories(root / name);
    for (const char* name : {"20261217-101500", "20261216-235959", "20261217-101500-2", ".hidden"})
        writeText(root / name / "meta.json", "{}");
    EXPECT_EQ(ScrollSessionFixture::sessions(root),
              (std::vector<fs::path>{root / "20261216-235959", root / "20261217-101500",
                                     root / "20261217-101500-2"}));
    EXPECT_TRUE(ScrollSessionFixture::sessions(root / "missing").empty());
}
