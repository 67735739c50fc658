#include "scrollstitch/ScrollSessionRecorder.h"

#include "scrollstitch/ScrollPngWriter.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <system_error>
#include <utility>

namespace tulvo {

namespace scroll_recorder_detail {

namespace fs = std::filesystem;

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// Names tried for one second's session folder before giving up ("-2" ... "-999").
constexpr int kMaxFolderSuffix = 999;
// A recording's index is small; anything this large is not one.
constexpr std::int64_t kMaxMetaBytes = 256 * 1024 * 1024;
// Frames are screen regions; a larger PNG is not one of ours.
constexpr std::int64_t kMaxFrameFileBytes = 1024 * 1024 * 1024;
constexpr png_uint_32 kMaxFrameSide = 1u << 16;

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string errorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// Makes `path` and its missing parents with mode 0700; an existing folder is no error.
std::optional<std::string> makeFolders(const fs::path& path)
{
    fs::path built;
    for (const fs::path& part : path) {
        built /= part;
        if (::mkdir(built.c_str(), kFolderMode) == 0 || errno == EEXIST) continue;
        return errorText(errno);
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errorText(errno);
    if (!S_ISDIR(status.st_mode)) return errorText(ENOTDIR);
    return std::nullopt;
}

// "yyyyMMdd-HHmmss" of `now` in local time.
std::string folderStamp(std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

double secondsSince1970(std::chrono::system_clock::time_point now)
{
    // Whole seconds and the fraction apart: nanoseconds since 1970 do not fit a double exactly.
    const auto sinceEpoch = now.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    return static_cast<double>(seconds.count()) + std::chrono::duration<double>(sinceEpoch - seconds).count();
}

// Writes the whole of `bytes` to a new or truncated file `path` (mode 0600, links not followed).
bool writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
    }
    return ::close(fd) == 0 && written == bytes.size();
}

// Replaces `path` with `text` by way of a hidden file in the same folder, renamed into place.
bool replaceFile(const fs::path& path, const std::string& text)
{
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    std::string hidden = (path.parent_path() / name).string();
    const int fd = ::mkostemp(hidden.data(), O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
    }
    const bool complete = ::close(fd) == 0 && written == text.size();
    if (!complete || ::rename(hidden.c_str(), path.c_str()) != 0) {
        ::unlink(hidden.c_str());
        return false;
    }
    return true;
}

// The regular file's bytes, or nothing (not a regular file, unreadable, larger than maxBytes).
std::optional<std::vector<std::uint8_t>> readFile(const fs::path& path, std::int64_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t count = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            got += static_cast<std::size_t>(count);
        }
        if (got == bytes.size()) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

nlohmann::json toJson(const ScrollSessionRecorder::Meta& meta)
{
    nlohmann::json frames = nlohmann::json::array();
    for (const ScrollSessionRecorder::FrameEntry& entry : meta.frames)
        frames.push_back({{"i", entry.i},
                          {"t", entry.t},
                          {"file", entry.file},
                          {"kind", entry.kind},
                          {"rows", entry.rows},
                          {"total", entry.total}});
    // nlohmann::json keeps an object's keys sorted, which is the order the file promises.
    return {{"version", meta.version},         {"createdAt", meta.createdAt}, {"frameWidth", meta.frameWidth},
            {"frameHeight", meta.frameHeight}, {"scale", meta.scale},         {"frames", std::move(frames)}};
}

// A required member of an object, checked for its type; the failure names the key.
struct MetaReader {
    std::string failure;

    const nlohmann::json* member(const nlohmann::json& object, const char* key)
    {
        if (!failure.empty()) return nullptr;
        const auto found = object.find(key);
        if (found == object.end()) {
            failure = std::string("missing key \"") + key + "\"";
            return nullptr;
        }
        return &*found;
    }
    void wrongType(const char* key) { failure = std::string("\"") + key + "\" has the wrong type"; }

    std::int64_t integer(const nlohmann::json& object, const char* key)
    {
        const nlohmann::json* value = member(object, key);
        if (!value) return 0;
        if (!value->is_number_integer()) {
            wrongType(key);
            return 0;
        }
        return value->get<std::int64_t>();
    }
    double number(const nlohmann::json& object, const char* key)
    {
        const nlohmann::json* value = member(object, key);
        if (!value) return 0;
        if (!value->is_number()) {
            wrongType(key);
            return 0;
        }
        return value->get<double>();
    }
    std::string text(const nlohmann::json& object, const char* key)
    {
        const nlohmann::json* value = member(object, key);
        if (!value) return {};
        if (!value->is_string()) {
            wrongType(key);
            return {};
        }
        return value->get<std::string>();
    }
};

std::expected<ScrollSessionRecorder::Meta, std::string> metaFromJson(const nlohmann::json& json)
{
    if (!json.is_object()) return std::unexpected("not a JSON object");
    MetaReader reader;
    ScrollSessionRecorder::Meta meta;
    meta.version = reader.integer(json, "version");
    meta.createdAt = reader.number(json, "createdAt");
    meta.frameWidth = reader.integer(json, "frameWidth");
    meta.frameHeight = reader.integer(json, "frameHeight");
    meta.scale = reader.number(json, "scale");
    const nlohmann::json* frames = reader.member(json, "frames");
    if (frames && !frames->is_array()) reader.wrongType("frames");
    if (!reader.failure.empty()) return std::unexpected(reader.failure);
    for (const nlohmann::json& item : *frames) {
        if (!item.is_object()) return std::unexpected("a frame entry is not an object");
        ScrollSessionRecorder::FrameEntry entry;
        entry.i = reader.integer(item, "i");
        entry.t = reader.number(item, "t");
        entry.file = reader.text(item, "file");
        entry.kind = reader.text(item, "kind");
        entry.rows = reader.integer(item, "rows");
        entry.total = reader.integer(item, "total");
        if (!reader.failure.empty()) return std::unexpected(reader.failure);
        meta.frames.push_back(std::move(entry));
    }
    return meta;
}

// The frame PNG as an image in B, G, R, A order (as the frame grabber delivers), alpha premultiplied.
ScrollImageRef decodeFrame(const std::vector<std::uint8_t>& bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return nullptr;
    if (png.width == 0 || png.height == 0 || png.width > kMaxFrameSide || png.height > kMaxFrameSide) {
        png_image_free(&png);
        return nullptr;
    }
    png.format = PNG_FORMAT_BGRA;
    auto image =
        std::make_shared<ScrollImage>(ScrollImage::blank(png.width, png.height, ScrollPixelOrder::bgra));
    if (!png_image_finish_read(&png, nullptr, image->bytes.data(),
                               static_cast<png_int_32>(image->bytesPerRow), nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    for (std::uint8_t* pixel = image->bytes.data(); pixel < image->bytes.data() + image->bytes.size();
         pixel += 4) {
        const unsigned alpha = pixel[3];
        if (alpha == 255) continue;
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<std::uint8_t>((pixel[c] * alpha + 127) / 255);
    }
    return image;
}

// A name that stays inside the session folder: no separator, not "." or "..", not empty.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace scroll_recorder_detail

using namespace scroll_recorder_detail;

// Everything the queued work touches; only the queue's items read or change meta and index.
struct ScrollSessionRecorder::State {
    fs::path directory;
    Meta meta;
    std::int64_t index = 0;

    void flushMeta() const
    {
        // A failed write leaves the previous index in place; the next flush writes everything again.
        replaceFile(directory / kMetaFileName, toJson(meta).dump(2) + "\n");
    }
};

ScrollRecordingEnvironment ScrollRecordingEnvironment::current()
{
    return {environmentValue("TULVO_SCROLL_RECORD"), environmentValue("XDG_DATA_HOME"),
            environmentValue("HOME")};
}

std::optional<fs::path> ScrollRecordingEnvironment::sessionsRoot() const
{
    fs::path base;
    if (dataHome && fs::path(*dataHome).is_absolute())
        base = *dataHome;
    else if (home && fs::path(*home).is_absolute())
        base = fs::path(*home) / ".local" / "share";
    else
        return std::nullopt;
    return base / "Tulvo" / "ScrollSessions";
}

std::unique_ptr<ScrollSessionRecorder>
ScrollSessionRecorder::ifEnabled(BackgroundExecutor& executor, const ScrollRecordingEnvironment& environment,
                                 std::chrono::system_clock::time_point now)
{
    if (!environment.recordsSessions()) return nullptr;
    const std::optional<fs::path> root = environment.sessionsRoot();
    if (!root) return nullptr;
    if (const std::optional<std::string> failure = makeFolders(*root)) {
        std::fprintf(stderr, "[Tulvo] scroll recorder: cannot create %s: %s\n", root->c_str(),
                     failure->c_str());
        return nullptr;
    }
    // The folder is made here, exclusively: a second session in the same second takes the next
    // suffix instead of writing over the first one's frames.
    const std::string stamp = folderStamp(now);
    for (int suffix = 1; suffix <= kMaxFolderSuffix; ++suffix) {
        const fs::path folder = *root / (suffix == 1 ? stamp : stamp + "-" + std::to_string(suffix));
        if (::mkdir(folder.c_str(), kFolderMode) == 0) {
            std::unique_ptr<ScrollSessionRecorder> recorder = create(executor, folder, now);
            if (recorder) std::fprintf(stderr, "[Tulvo] scroll session recording to %s\n", folder.c_str());
            return recorder;
        }
        if (errno != EEXIST) {
            std::fprintf(stderr, "[Tulvo] scroll recorder: cannot create %s: %s\n", folder.c_str(),
                         errorText(errno).c_str());
            return nullptr;
        }
    }
    std::fprintf(stderr, "[Tulvo] scroll recorder: cannot create %s: %s\n", (*root / stamp).c_str(),
                 errorText(EEXIST).c_str());
    return nullptr;
}

std::unique_ptr<ScrollSessionRecorder> ScrollSessionRecorder::ifEnabled(BackgroundExecutor& executor)
{
    return ifEnabled(executor, ScrollRecordingEnvironment::current(), std::chrono::system_clock::now());
}

std::unique_ptr<ScrollSessionRecorder>
ScrollSessionRecorder::create(BackgroundExecutor& executor, fs::path directory,
                              std::chrono::system_clock::time_point now)
{
    if (const std::optional<std::string> failure = makeFolders(directory)) {
        std::fprintf(stderr, "[Tulvo] scroll recorder: cannot create %s: %s\n", directory.c_str(),
                     failure->c_str());
        return nullptr;
    }
    auto state = std::make_shared<State>();
    state->directory = std::move(directory);
    state->meta.version = kFormatVersion;
    state->meta.createdAt = secondsSince1970(now);
    return std::unique_ptr<ScrollSessionRecorder>(new ScrollSessionRecorder(executor, std::move(state)));
}

ScrollSessionRecorder::ScrollSessionRecorder(BackgroundExecutor& executor, std::shared_ptr<State> state)
    : m_state(std::move(state)), m_started(std::chrono::steady_clock::now()),
      m_queue(executor, std::string(kQueueLabel))
{
}

ScrollSessionRecorder::~ScrollSessionRecorder() = default;

const fs::path& ScrollSessionRecorder::directory() const
{
    return m_state->directory;
}

std::string_view ScrollSessionRecorder::kindName(ScrollStitcher::Result::Kind kind)
{
    using Kind = ScrollStitcher::Result::Kind;
    switch (kind) {
    case Kind::appended: return "appended";
    case Kind::prepended: return "prepended";
    case Kind::first: return "first";
    case Kind::noChange: return "noChange";
    case Kind::lowConfidence: return "lowConfidence";
    }
    return "lowConfidence";
}

std::string ScrollSessionRecorder::frameFileName(std::int64_t index)
{
    char name[48];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(index));
    return name;
}

void ScrollSessionRecorder::record(ScrollImageRef frame, std::string kind, std::int64_t rows,
                                   std::int64_t totalHeight, double scale)
{
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    m_queue.async(
        [state = m_state, frame = std::move(frame), kind = std::move(kind), rows, totalHeight, scale, t] {
            Meta& meta = state->meta;
            if (meta.frameWidth == 0 && frame) {
                meta.frameWidth = frame->width;
                meta.frameHeight = frame->height;
                meta.scale = scale;
            }
            const std::int64_t i = state->index++;
            const std::string file = frameFileName(i);
            if (const std::optional<std::vector<std::uint8_t>> png = ScrollPngWriter::encode(frame))
                writeFile(state->directory / file, *png);
            meta.frames.push_back({i, t, file, kind, rows, totalHeight});
            if (meta.frames.size() % kMetaEveryFrames == 0) state->flushMeta();
        });
}

void ScrollSessionRecorder::finish()
{
    m_queue.sync([state = m_state] { state->flushMeta(); });
}

namespace ScrollSessionFixture {

std::expected<Session, LoadError> load(const fs::path& directory)
{
    const fs::path metaPath = directory / ScrollSessionRecorder::kMetaFileName;
    const std::optional<std::vector<std::uint8_t>> bytes = readFile(metaPath, kMaxMetaBytes);
    if (!bytes) return std::unexpected(LoadError{LoadError::Kind::missingMeta, metaPath.string()});
    const nlohmann::json json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (json.is_discarded())
        return std::unexpected(LoadError{LoadError::Kind::invalidMeta, "meta.json is not valid JSON"});
    std::expected<ScrollSessionRecorder::Meta, std::string> meta = metaFromJson(json);
    if (!meta) return std::unexpected(LoadError{LoadError::Kind::invalidMeta, meta.error()});

    Session session;
    session.frames.reserve(meta->frames.size());
    for (const ScrollSessionRecorder::FrameEntry& entry : meta->frames) {
        ScrollImageRef frame;
        if (isPlainFileName(entry.file)) {
            try {
                if (const std::optional<std::vector<std::uint8_t>> png =
                        readFile(directory / entry.file, kMaxFrameFileBytes))
                    frame = decodeFrame(*png);
            } catch (const std::bad_alloc&) {
                frame = nullptr;
            }
        }
        if (!frame) return std::unexpected(LoadError{LoadError::Kind::unreadableFrame, entry.file});
        session.frames.push_back(std::move(frame));
    }
    session.meta = std::move(*meta);
    return session;
}

std::vector<fs::path> sessions(const fs::path& root)
{
    std::vector<fs::path> found;
    std::error_code error;
    fs::directory_iterator entries(root, error);
    // Stepping with an error code: a folder that turns unreadable midway ends the list, never throws.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path path = entries->path();
        if (path.filename().string().starts_with(".")) continue;
        std::error_code missing;
        if (fs::exists(path / ScrollSessionRecorder::kMetaFileName, missing)) found.push_back(path);
    }
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return found;
}

} // namespace ScrollSessionFixture

} // namespace tulvo
