#include "core/FileURLPathDecoder.h"
#include "core/PropertyList.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tulvo::file_url_path_test {

QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

QByteArray withNUL(std::initializer_list<const char*> parts)
{
    QByteArray joined;
    for (const char* part : parts) {
        if (!joined.isEmpty()) joined.append('\0');
        joined.append(part);
    }
    return joined;
}

QByteArray xmlPlist(std::initializer_list<const char*> strings)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n<array>\n";
    for (const char* s : strings)
        xml += QByteArray("\t<string>") + s + "</string>\n";
    xml += "</array>\n</plist>\n";
    return xml;
}

// Binary property lists as the platform's writer lays them out.
// ["/a", "/b"]
const QByteArray kBinaryAB =
    QByteArray::fromHex("62706c6973743030a20102522f61522f62080b0e00000000000001010000000000"
                        "00000300000000000000000000000000000011");
// ["/tmp/é" (UTF-16), "file:///tmp/x" (ASCII)]
const QByteArray kBinaryUTF16 =
    QByteArray::fromHex("62706c6973743030a2010266002f0074006d0070002f00e95d66696c653a2f2f2f746d702f78080b1800"
                        "00000000000101000000000000000300000000000000000000000000000026");
// ["/p0" ... "/p15"]: the element count follows the marker as an integer.
const QByteArray kBinarySixteen = QByteArray::fromHex(
    "62706c6973743030af10100102030405060708090a0b0c0d0e0f10532f7030532f7031532f7032532f7033532f7034532f7035"
    "532f7036532f7037532f7038532f7039542f703130542f703131542f703132542f703133542f703134542f703135081b1f2327"
    "2b2f33373b3f43484d52575c0000000000000101000000000000001100000000000000000000000000000061");
// ["/a", 1]
const QByteArray kBinaryMixed =
    QByteArray::fromHex("62706c6973743030a20102522f611001080b0e000000000000010100000000"
                        "0000000300000000000000000000000000000010");
// {"a": "/b"}
const QByteArray kBinaryDict =
    QByteArray::fromHex("62706c6973743030d101025161522f62080b0d000000000000010100000000"
                        "0000000300000000000000000000000000000010");

TEST(PropertyList, ReadsArraysOfStringsInBothForms)
{
    EXPECT_EQ(PropertyList::stringArray(xmlPlist({"/a", "/b &amp; c"})), (QStringList{"/a", "/b & c"}));
    EXPECT_EQ(PropertyList::stringArray(xmlPlist({})), QStringList{});
    EXPECT_EQ(PropertyList::stringArray("<plist><array><string/></array></plist>"), QStringList{""});
    EXPECT_EQ(PropertyList::stringArray(kBinaryAB), (QStringList{"/a", "/b"}));
    EXPECT_EQ(PropertyList::stringArray(kBinaryUTF16), (QStringList{u"/tmp/é"_qs, "file:///tmp/x"}));

    QStringList sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen << QStringLiteral("/p%1").arg(i);
    EXPECT_EQ(PropertyList::stringArray(kBinarySixteen), sixteen);
}

TEST(PropertyList, RejectsOtherShapesAndBrokenBytes)
{
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"plain text", "/a\n/b"},
        {"xml dictionary", "<plist><dict><key>a</key><string>/b</string></dict></plist>"},
        {"xml mixed array", "<plist><array><string>/a</string><integer>1</integer></array></plist>"},
        {"xml nested array", "<plist><array><array><string>/a</string></array></array></plist>"},
        {"xml without plist root", "<array><string>/a</string></array>"},
        {"xml two roots", "<plist><array/><array/></plist>"},
        {"xml cut off", "<plist><array><string>/a</string>"},
        {"xml text beside the array", "<plist>x<array/></plist>"},
        {"binary mixed array", kBinaryMixed},
        {"binary dictionary", kBinaryDict},
        {"binary header only", "bplist00"},
        {"binary count beyond the objects",
         [] {
             QByteArray b = kBinarySixteen;
             b[10] = static_cast<char>(0xFF); // 255 elements claimed, 16 present
             return b;
         }()},
        {"binary top object out of range",
         [] {
             QByteArray b = kBinaryAB;
             b[b.size() - 9] = 0x09;
             return b;
         }()},
        {"binary offset table beyond the data",
         [] {
             QByteArray b = kBinaryAB;
             b[b.size() - 1] = static_cast<char>(0xF0);
             return b;
         }()},
    };
    for (const auto& [name, data] : cases)
        EXPECT_EQ(PropertyList::stringArray(data), std::nullopt) << name;
}

TEST(PropertyList, StaysInsideTruncatedOrCorruptedBinaryData)
{
    for (const QByteArray& sample : {kBinaryAB, kBinaryUTF16, kBinarySixteen}) {
        const auto expectedCount = PropertyList::stringArray(sample)->size();
        for (qsizetype length = 0; length < sample.size(); ++length)
            EXPECT_EQ(PropertyList::stringArray(sample.first(length)), std::nullopt) << length;
        for (qsizetype i = 8; i < sample.size(); ++i) {
            QByteArray corrupted = sample;
            corrupted[i] = static_cast<char>(corrupted[i] ^ 0xFF);
            const auto result = PropertyList::stringArray(corrupted);
            if (result) {
                EXPECT_EQ(result->size(), expectedCount) << "byte " << i;
            }
        }
    }
}

TEST(FileURLPathDecoder, TurnsOneTextIntoAnAbsolutePath)
{
    struct Case {
        QString text;
        std::optional<QString> path;
    };
    const Case cases[] = {
        {"file:///Users/a/My%20File.txt", "/Users/a/My File.txt"},
        {"file:///tmp/%C3%A9t%C3%A9", u"/tmp/été"_qs},
        {QString::fromUtf8(withNUL({"  file:///tmp/x", ""})), "/tmp/x"},
        // White space goes before NULs: a line break in front of a trailing NUL stays and breaks the URL.
        {QString::fromUtf8(withNUL({"file:///tmp/x\n", ""})), std::nullopt},
        {"/file:///tmp/x", "/tmp/x"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file:///tmp/folder/", "/tmp/folder"},
        {"file:///", "/"},
        // A name holding "%20" itself is escaped as "%2520" and keeps it.
        {"file:///tmp/a%2520b", "/tmp/a%20b"},
        // An escape that is no UTF-8 stays as written.
        {"file:///tmp/%FF", "/tmp/%FF"},
        // A reference URL cannot be resolved here: its path comes back.
        {"file:///.file/id=6571367.2773272/", "/.file/id=6571367.2773272"},
        // A plain path is taken as written.
        {"/tmp/a%20b", "/tmp/a%20b"},
        {"  /tmp/plain path.txt\n", "/tmp/plain path.txt"},
        {"/tmp/50%", "/tmp/50%"},
        // No path holds a NUL: the system would see a shorter one.
        {"file:///etc/passwd%00.mp4", std::nullopt},
        {QString::fromUtf8(withNUL({"/etc/passwd", "x.mp4"})), std::nullopt},
        {"relative/path", std::nullopt},
        {"~/notes.txt", std::nullopt},
        {"FILE:///tmp/x", std::nullopt},
        {"file:///tmp/a b", std::nullopt},
        {"file://", std::nullopt},
        {"file://server", std::nullopt},
        {"", std::nullopt},
        {QString::fromUtf8(withNUL({" ", " "})), std::nullopt},
        {"https://example.com/a", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileURLPathDecoder::filesystemPath(c.text), c.path) << c.text.toStdString();
}

TEST(FileURLPathDecoder, ReadsFileURLRepresentations)
{
    struct Case {
        const char* name;
        std::vector<Representation> reps;
        std::vector<QString> paths;
    };
    const Case cases[] = {
        {"url text", {{"public.file-url", bytes("file:///Users/a/My%20File.txt")}}, {"/Users/a/My File.txt"}},
        {"padded url text", {{"public.file-url", withNUL({"  file:///tmp/x", ""})}}, {"/tmp/x"}},
        {"same file twice",
         {{"public.file-url", bytes("file:///tmp/x")}, {"public.file-url", bytes("file:///tmp/x")}},
         {"/tmp/x"}},
        {"order of first appearance",
         {{"public.file-url", bytes("file:///tmp/b")},
          {"public.file-url", bytes("file:///tmp/a")},
          {"public.file-url", bytes("file:///tmp/b")}},
         {"/tmp/b", "/tmp/a"}},
        {"two urls split by NUL",
         {{"public.file-url", withNUL({"file:///tmp/a", "file:///tmp/b"})}},
         {"/tmp/a", "/tmp/b"}},
        {"two urls split by a line feed", {{"public.file-url", bytes("file:///tmp/a\nfile:///tmp/b")}}, {}},
        {"plain path as text", {{"public.file-url", bytes("/tmp/a%20b")}}, {"/tmp/a%20b"}},
        {"not utf-8", {{"public.file-url", QByteArray("file:///tmp/\xFF\xFE", 14)}}, {}},
        // Undecodable file URLs win over a legacy list all the same.
        {"file url shadows legacy list",
         {{"public.file-url", bytes("not a url")}, {"NSFilenamesPboardType", xmlPlist({"/a", "/b"})}},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileURLPathDecoder::paths(c.reps), c.paths) << c.name;
}

TEST(FileURLPathDecoder, FallsBackThroughTheLegacyTypesInOrder)
{
    struct Case {
        const char* name;
        std::vector<Representation> reps;
        std::vector<QString> paths;
    };
    const Case cases[] = {
        {"filenames list first",
         {{"Apple URL pasteboard type", xmlPlist({"file:///tmp/ignored", ""})},
          {"NSFilenamesPboardType", xmlPlist({"/a", "/b"})}},
         {"/a", "/b"}},
        {"filenames list in binary form", {{"NSFilenamesPboardType", kBinaryAB}}, {"/a", "/b"}},
        {"filenames list elements that are no path are skipped",
         {{"NSFilenamesPboardType", xmlPlist({"relative", "file:///tmp/c%20d", "/e"})}},
         {"/tmp/c d", "/e"}},
        {"broken filenames list, then apple url",
         {{"NSFilenamesPboardType", bytes("<plist><array>")},
          {"Apple URL pasteboard type", xmlPlist({"file:///tmp/x", ""})}},
         {"/tmp/x"}},
        {"flavour type",
         {{"CorePasteboardFlavorType 0x6675726C", bytes("file:///tmp/f")},
          {"dyn.ah62d4rv4gu8yc6durvwwaznwmuuha2pxsvw0e55bsmwca7d3sbwu", withNUL({"file:///tmp/ignored"})}},
         {"/tmp/f"}},
        {"dynamic type holding a list", {{"dyn.ah62d4rv4gu8y", xmlPlist({"/tmp/p"})}}, {"/tmp/p"}},
        {"dynamic type holding NUL-separated urls",
         {{"dyn.ah62d4rv4gu8y", withNUL({"file:///tmp/a", "file:///tmp/b", ""})}},
         {"/tmp/a", "/tmp/b"}},
        {"other dynamic types are not read", {{"dyn.age80", withNUL({"file:///tmp/a"})}}, {}},
        {"nothing of the kind", {{"public.utf8-plain-text", bytes("file:///tmp/a")}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileURLPathDecoder::paths(c.reps), c.paths) << c.name;
}

} // namespace tulvo::file_url_path_test
