#include "media/ImagePreviewDerivativeCache.h"

#include "fakes/UmaskScope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <optional>

namespace tulvo {
namespace derivative_cache_test {

const QString hash = u"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"_qs;

class DerivativeCacheTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder() const { return root.filePath(u"cache/app.tulvo/preview-derivatives"_qs); }
    ImagePreviewDerivativeCache cache{folder()};

    void write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Sets the entry's own modification time (a link's, not its target's).
    static void setModified(const QString& path, double seconds)
    {
        timeval times[2];
        times[0].tv_sec = times[1].tv_sec = time_t(seconds);
        times[0].tv_usec = times[1].tv_usec = 0;
        ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
    }
};

QImage opaque(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return image;
}

TEST(DerivativeFileNames, OnlyHexadecimalHashesNameFiles)
{
    struct Case {
        QString hash;
        std::optional<QString> stem;
    };
    const Case cases[] = {
        {hash, hash},
        {u"ABCdef0123"_qs, u"ABCdef0123"_qs},
        {u""_qs, std::nullopt},
        {u"ab/cd"_qs, std::nullopt},
        {u"../etc"_qs, std::nullopt},
        {u"abc\\def"_qs, std::nullopt},
        {u"abc.def"_qs, std::nullopt},
        {u"abc def"_qs, std::nullopt},
        {u"abcg"_qs, std::nullopt},
        {QString(129, u'a'), std::nullopt},
        {QString(128, u'a'), QString(128, u'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImagePreviewDerivativeCache::fileStem(c.hash), c.stem) << c.hash.toStdString();

    const ImagePreviewDerivativeCache cache(u"/base/dir"_qs);
    EXPECT_EQ(cache.imagePath(u"00ff"_qs), u"/base/dir/00ff.img"_qs);
    EXPECT_EQ(cache.sizePath(u"00ff"_qs), u"/base/dir/00ff.size"_qs);
    EXPECT_EQ(cache.imagePath(u"../x"_qs), std::nullopt);
}

TEST(DerivativeFileNames, DefaultFolderIsTheCachesFolderOfTheProgram)
{
    EXPECT_TRUE(
        ImagePreviewDerivativeCache::defaultDirectory().endsWith(u"/app.tulvo/preview-derivatives"_qs));
}

TEST(DerivativeSizeText, RoundsHalvesAwayAndParsesStrictly)
{
    EXPECT_EQ(ImagePreviewDerivativeCache::sizeText(QSizeF(640.5, 480.4)), u"641x480"_qs);
    EXPECT_EQ(ImagePreviewDerivativeCache::sizeText(QSizeF(800, 600)), u"800x600"_qs);
    struct Case {
        QString text;
        std::optional<QSizeF> size;
    };
    const Case cases[] = {
        {u"800x600"_qs, QSizeF(800, 600)}, {u"12xx34"_qs, QSizeF(12, 34)}, {u"x12x34x"_qs, QSizeF(12, 34)},
        {u"0x10"_qs, std::nullopt},        {u"12x"_qs, std::nullopt},      {u"12x-3"_qs, std::nullopt},
        {u"12x3x4"_qs, std::nullopt},      {u"ax3"_qs, std::nullopt},      {u""_qs, std::nullopt},
        {u"1.5x3"_qs, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImagePreviewDerivativeCache::parseSizeText(c.text), c.size) << c.text.toStdString();
}

TEST_F(DerivativeCacheTest, StoresOpaqueAsJpegAndAlphaAsPngWithTheNaturalSize)
{
    cache.store(opaque(64, 32), QSizeF(640.5, 320.2), hash);
    QFile img(*cache.imagePath(hash));
    ASSERT_TRUE(img.open(QIODevice::ReadOnly));
    EXPECT_TRUE(img.read(3).startsWith("\xFF\xD8\xFF")); // JPEG
    QFile size(*cache.sizePath(hash));
    ASSERT_TRUE(size.open(QIODevice::ReadOnly));
    EXPECT_EQ(size.readAll(), QByteArray("641x320"));
    const auto loaded = cache.load(hash);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->image.size(), QSize(64, 32));
    EXPECT_EQ(loaded->naturalSize, QSizeF(641, 320));
    EXPECT_TRUE(cache.contains(hash));

    const QString other = u"abcdef"_qs;
    QImage alpha(20, 10, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    alpha.setPixelColor(3, 3, QColor(0, 0, 255, 128));
    cache.store(alpha, QSizeF(200, 100), other);
    QFile png(*cache.imagePath(other));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(png.read(4), QByteArray("\x89PNG"));
    const auto back = cache.load(other);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->image.hasAlphaChannel());
    EXPECT_EQ(back->image.pixelColor(0, 0).alpha(), 0);
    EXPECT_NEAR(back->image.pixelColor(3, 3).alpha(), 128, 1);
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

TEST_F(DerivativeCacheTest, FolderAndFilesAreMadePrivateOnFirstStoreOnly)
{
    EXPECT_FALSE(cache.load(hash));
    EXPECT_FALSE(cache.naturalPixelSize(hash));
    EXPECT_FALSE(QFileInfo::exists(folder()));
    {
        const UmaskScope mask(022);
        cache.store(opaque(4, 4), QSizeF(4, 4), hash);
    }
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(*cache.imagePath(hash)), 0600u);
    EXPECT_EQ(modeOf(*cache.sizePath(hash)), 0600u);
}

TEST_F(DerivativeCacheTest, FilesAreTheUsersAloneWhateverTheUmask)
{
    // From none at all to stricter than the files' own mode: each gives exactly 0600, also over a
    // derivative an earlier version left readable by everyone.
    for (const mode_t mask : {mode_t(0), mode_t(002), mode_t(022), mode_t(027), mode_t(077)}) {
        SCOPED_TRACE(mask);
        const ImagePreviewDerivativeCache masked(root.filePath(u"masked-%1/derivatives"_qs.arg(mask, 0, 8)));
        const UmaskScope scope(mask);
        masked.store(opaque(4, 4), QSizeF(4, 4), hash);
        EXPECT_EQ(modeOf(*masked.imagePath(hash)), 0600u);
        EXPECT_EQ(modeOf(*masked.sizePath(hash)), 0600u);

        ASSERT_TRUE(QFile::setPermissions(*masked.imagePath(hash), QFile::ReadOwner | QFile::WriteOwner |
                                                                       QFile::ReadGroup | QFile::ReadOther));
        masked.store(opaque(6, 6), QSizeF(6, 6), hash);
        EXPECT_EQ(modeOf(*masked.imagePath(hash)), 0600u);
        ASSERT_TRUE(masked.load(hash));
        EXPECT_EQ(masked.load(hash)->image.size(), QSize(6, 6));
    }
}

TEST_F(DerivativeCacheTest, RefusedHashesAndEmptyImagesWriteNothing)
{
    cache.store(opaque(4, 4), QSizeF(4, 4), u"../../escape"_qs);
    cache.store(QImage(), QSizeF(4, 4), hash);
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(u"cache/escape.img"_qs)));
    EXPECT_FALSE(cache.load(u"../../escape"_qs));
}

TEST_F(DerivativeCacheTest, MissingOrDamagedSizeFallsBackToTheBitmapSize)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> sizeFile;
    };
    for (const Case& c : {Case{"missing", std::nullopt}, Case{"zero", QByteArray("0x10")},
                          Case{"garbage", QByteArray("wide")}}) {
        cache.store(opaque(30, 20), QSizeF(3000, 2000), hash);
        QFile::remove(*cache.sizePath(hash));
        if (c.sizeFile) write(hash + u".size"_qs, *c.sizeFile);
        const auto loaded = cache.load(hash);
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(loaded->naturalSize, QSizeF(30, 20)) << c.name;
        EXPECT_FALSE(cache.naturalPixelSize(hash)) << c.name;
    }
}

TEST_F(DerivativeCacheTest, AnImageFileThatIsNoImageIsAMissAndStays)
{
    write(hash + u".img"_qs, "not an image");
    write(hash + u".size"_qs, "10x10");
    EXPECT_FALSE(cache.load(hash));
    EXPECT_TRUE(QFileInfo::exists(*cache.imagePath(hash)));
    EXPECT_EQ(cache.naturalPixelSize(hash), QSizeF(10, 10));
}

TEST_F(DerivativeCacheTest, WritingAgainReplacesBothFiles)
{
    cache.store(opaque(8, 8), QSizeF(80, 80), hash);
    cache.store(opaque(16, 4), QSizeF(160, 40), hash);
    const auto loaded = cache.load(hash);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->image.size(), QSize(16, 4));
    EXPECT_EQ(loaded->naturalSize, QSizeF(160, 40));
    // Nothing left aside by the atomic writes.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(DerivativeCacheTest, PruneRemovesEntriesStrictlyOlderThanTheMaximumAge)
{
    const double now = 2'000'000'000;
    const double maxAge = ImagePreviewDerivativeCache::maxAgeSeconds;
    QDir().mkpath(folder());
    const QString outsider = root.filePath(u"outside.txt"_qs);
    {
        QFile file(outsider);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString name;
        double age;
        bool kept;
        enum { file, folder, link } type = file;
    };
    const Case cases[] = {
        {u"a.img"_qs, maxAge, true},
        {u"a.size"_qs, maxAge + 1, false},
        {u"b.img"_qs, 0, true},
        {u".hidden"_qs, maxAge + 100, false},
        {u"stray.txt"_qs, maxAge * 2, false},
        {u"old-folder"_qs, maxAge + 1, false, Case::folder},
        {u"new-folder"_qs, 10, true, Case::folder},
        {u"old-link"_qs, maxAge + 1, false, Case::link},
    };
    for (const Case& c : cases) {
        const QString path = QDir(folder()).filePath(c.name);
        switch (c.type) {
        case Case::file: write(c.name, "x"); break;
        case Case::folder:
            QDir().mkpath(path + u"/inner"_qs);
            write(c.name + u"/inner/f"_qs, "x");
            break;
        case Case::link: ASSERT_TRUE(QFile::link(outsider, path)); break;
        }
        setModified(path, now - c.age);
    }
    setModified(outsider, now - maxAge * 10);

    cache.pruneStale(maxAge, now);
    for (const Case& c : cases) {
        const QString path = QDir(folder()).filePath(c.name);
        EXPECT_EQ(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), c.kept) << c.name.toStdString();
    }
    // A link goes, never what it points to.
    EXPECT_TRUE(QFileInfo::exists(outsider));
}

TEST_F(DerivativeCacheTest, PruningAMissingFolderCreatesNothing)
{
    cache.pruneStale(0, 2'000'000'000);
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

} // namespace derivative_cache_test
} // namespace tulvo
