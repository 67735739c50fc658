#include "syncdata/SyncRepsPropertyList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tulvo {
namespace syncrepsplisttest {

// A binary property list put together object by object, so a test can write what another device's
// encoder writes, or bytes no encoder writes. Objects are numbered in the order given.
struct Plist {
    std::vector<QByteArray> objects;
    unsigned offsetSize = 1;
    unsigned refSize = 1;
    std::uint64_t topObject = 0;
    std::optional<std::uint64_t> objectCount; // overrides the true count
    std::optional<std::uint64_t> offsetTable; // overrides the true position
    std::optional<std::uint64_t> firstOffset; // overrides the first object's offset
    QByteArray magic = QByteArray("bplist00");

    static void appendUnsigned(QByteArray& out, std::uint64_t value, unsigned width)
    {
        for (unsigned i = width; i-- > 0;)
            out.append(char((value >> (8 * i)) & 0xFF));
    }

    QByteArray bytes() const
    {
        QByteArray out = magic;
        std::vector<std::uint64_t> offsets;
        for (const QByteArray& object : objects) {
            offsets.push_back(std::uint64_t(out.size()));
            out.append(object);
        }
        if (firstOffset && !offsets.empty()) offsets[0] = *firstOffset;
        const std::uint64_t table = std::uint64_t(out.size());
        for (const std::uint64_t offset : offsets)
            appendUnsigned(out, offset, offsetSize);
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        appendUnsigned(out, objectCount.value_or(objects.size()), 8);
        appendUnsigned(out, topObject, 8);
        appendUnsigned(out, offsetTable.value_or(table), 8);
        return out;
    }
};

QByteArray marker(unsigned type, std::uint64_t count)
{
    QByteArray out;
    if (count < 15) {
        out.append(char((type << 4) | count));
    } else {
        out.append(char((type << 4) | 0x0F));
        out.append(char(0x13)); // an 8-byte integer follows
        Plist::appendUnsigned(out, count, 8);
    }
    return out;
}

QByteArray ascii(const QByteArray& text)
{
    return marker(0x5, std::uint64_t(text.size())) + text;
}

QByteArray bytesObject(const QByteArray& data)
{
    return marker(0x4, std::uint64_t(data.size())) + data;
}

QByteArray boolean(bool value)
{
    return QByteArray(1, value ? char(0x09) : char(0x08));
}

QByteArray refs(unsigned type, const std::vector<std::uint64_t>& items, std::uint64_t count,
                unsigned refSize = 1)
{
    QByteArray out = marker(type, count);
    for (const std::uint64_t item : items)
        Plist::appendUnsigned(out, item, refSize);
    return out;
}

QByteArray array(const std::vector<std::uint64_t>& items, unsigned refSize = 1)
{
    return refs(0xA, items, items.size(), refSize);
}

// Keys first, then values, as the format lays a dictionary out.
QByteArray dict(const std::vector<std::uint64_t>& keys, const std::vector<std::uint64_t>& values)
{
    std::vector<std::uint64_t> all = keys;
    all.insert(all.end(), values.begin(), values.end());
    return refs(0xD, all, keys.size());
}

// One representation laid out by hand: 0 array, 1 dict, 2-4 keys, 5 uti, 6 data, 7 flag.
Plist oneRep()
{
    Plist plist;
    plist.objects = {
        array({1}),           dict({2, 3, 4}, {5, 6, 7}),      ascii("uti"),         ascii("data"),
        ascii("isCanonical"), ascii("public.utf8-plain-text"), bytesObject("hello"), boolean(true)};
    return plist;
}

} // namespace syncrepsplisttest

using namespace syncrepsplisttest;

TEST(SyncRepsPropertyListTest, RepresentationsRoundTrip)
{
    QByteArray binary(70000, '\0'); // offsets wider than two bytes
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    std::vector<SyncRep> many; // more than 255 objects: two-byte references
    for (int i = 0; i < 150; ++i)
        many.push_back({QStringLiteral("public.item-%1").arg(i), QByteArray::number(i), i % 2 == 0});

    const std::vector<std::vector<SyncRep>> lists = {
        {},
        {{QStringLiteral("public.utf8-plain-text"), "hello", false}},
        {{QStringLiteral("public.png"), binary, true},
         {QStringLiteral("com.example.caf\u00e9-\U0001F600"), QByteArray(), false},
         {QStringLiteral("public.png"), QByteArray("\0\x01\x02", 3), false}},
        many,
    };
    for (const auto& reps : lists) {
        const QByteArray encoded = SyncRepsPropertyList::encode(reps);
        EXPECT_TRUE(encoded.startsWith("bplist00"));
        EXPECT_EQ(SyncRepsPropertyList::decode(encoded), reps) << reps.size() << " representations";
    }
}

TEST(SyncRepsPropertyListTest, WritesEachTextOnce)
{
    const QByteArray uti = "public.utf8-plain-text";
    const std::vector<SyncRep> reps = {{QString::fromLatin1(uti), "a", false},
                                       {QString::fromLatin1(uti), "b", false}};
    const QByteArray encoded = SyncRepsPropertyList::encode(reps);
    EXPECT_EQ(encoded.count(uti), 1);
    EXPECT_EQ(encoded.count("isCanonical"), 1);
}

TEST(SyncRepsPropertyListTest, ReadsAnotherLibrarysList)
{
    // Two representations as Python's plistlib writes them in its binary form.
    const QByteArray written = QByteArray::fromHex(
        "62706c6973743030a20108d302030405060754646174615b697343616e6f6e6963616c537574694568656c6c6f085f10"
        "167075626c69632e757466382d706c61696e2d74657874d3020304090a0b493c623e68693c2f623e095b7075626c69"
        "632e68746d6c080b121723272d2e474e58590000000000000101000000000000000c0000000000000000000000000000"
        "0065");
    const std::vector<SyncRep> expected = {{QStringLiteral("public.utf8-plain-text"), "hello", false},
                                           {QStringLiteral("public.html"), "<b>hi</b>", true}};
    EXPECT_EQ(SyncRepsPropertyList::decode(written), expected);
}

// What another device's encoder may write: other object order, unknown keys, a UTF-16 text, wider
// references, one data object shared by two entries, long counts.
TEST(SyncRepsPropertyListTest, ReadsListsOfOtherEncoders)
{
    const QByteArray longData(40, 'x');
    QByteArray utf16 = marker(0x6, 4);
    for (const char16_t unit : std::u16string(u"caf\u00e9"))
        Plist::appendUnsigned(utf16, unit, 2);

    Plist plist;
    plist.refSize = 2;
    plist.objects = {
        ascii("data"),                             // 0
        bytesObject(longData),                     // 1
        ascii("uti"),                              // 2
        boolean(false),                            // 3
        ascii("isCanonical"),                      // 4
        utf16,                                     // 5
        ascii("futureKey"),                        // 6
        refs(0xD, {6, 2, 4, 0, 2, 5, 3, 1}, 4, 2), // 7: an unknown key first
        refs(0xD, {0, 2, 4, 1, 5, 3}, 3, 2),       // 8: shares the data object
        array({7, 8}, 2),                          // 9
    };
    plist.topObject = 9;
    const std::vector<SyncRep> expected = {{QStringLiteral("caf\u00e9"), longData, false},
                                           {QStringLiteral("caf\u00e9"), longData, false}};
    EXPECT_EQ(SyncRepsPropertyList::decode(plist.bytes()), expected);
}

// A list can name one entry many times: each read shares the bytes instead of copying them, so a small
// list cannot make the reader hold far more than it carries.
TEST(SyncRepsPropertyListTest, RepeatedReferencesShareTheirBytes)
{
    Plist plist = oneRep();
    plist.refSize = 2;
    plist.offsetSize = 4;
    plist.objects[0] = array(std::vector<std::uint64_t>(5000, 1), 2);
    plist.objects[1] = refs(0xD, {2, 3, 4, 5, 6, 7}, 3, 2);
    plist.objects[6] = bytesObject(QByteArray(65536, 'z'));
    const auto decoded = SyncRepsPropertyList::decode(plist.bytes());
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->size(), 5000u);
    EXPECT_EQ(decoded->back().data.size(), 65536);
    EXPECT_EQ(decoded->front().data.constData(), decoded->back().data.constData());
}

TEST(SyncRepsPropertyListTest, HostileListsReadAsNoValue)
{
    const QByteArray valid = oneRep().bytes();
    ASSERT_EQ(SyncRepsPropertyList::decode(valid),
              (std::vector<SyncRep>{{QStringLiteral("public.utf8-plain-text"), "hello", true}}));

    struct Case {
        const char* name;
        std::function<void(Plist&)> change;
    };
    const QByteArray huge = QByteArray::fromHex("FFFFFFFFFFFFFFFF");
    const Case cases[] = {
        {"another magic", [](Plist& p) { p.magic = "bplist01"; }},
        {"top object past the count", [](Plist& p) { p.topObject = 8; }},
        {"object count past the offset table", [](Plist& p) { p.objectCount = 9; }},
        {"huge object count", [](Plist& p) { p.objectCount = ~std::uint64_t(0); }},
        {"offset table inside the header", [](Plist& p) { p.offsetTable = 3; }},
        {"offset table past the trailer", [](Plist& p) { p.offsetTable = 5000; }},
        {"object offset inside the offset table", [](Plist& p) { p.firstOffset = 70; }},
        {"object offset past the end", [](Plist& p) { p.firstOffset = 250; }},
        {"reference width 0", [](Plist& p) { p.refSize = 0; }},
        {"offset width 9", [](Plist& p) { p.offsetSize = 9; }},
        {"top object a dictionary", [](Plist& p) { p.topObject = 1; }},
        {"entry not a dictionary", [](Plist& p) { p.objects[0] = array({5}); }},
        {"array holding itself", [](Plist& p) { p.objects[0] = array({0}); }},
        {"reference past the objects", [](Plist& p) { p.objects[0] = array({200}); }},
        {"uti as bytes", [](Plist& p) { p.objects[5] = bytesObject("public.text"); }},
        {"data as text", [](Plist& p) { p.objects[6] = ascii("hello"); }},
        {"flag as integer", [](Plist& p) { p.objects[7] = QByteArray::fromHex("1001"); }},
        {"no data key",
         [](Plist& p) {
             p.objects[1] = dict({2, 4}, {5, 7});
         }},
        {"repeated uti key",
         [](Plist& p) {
             p.objects[1] = dict({2, 3, 4, 2}, {5, 6, 7, 5});
         }},
        {"key not a text",
         [](Plist& p) {
             p.objects[1] = dict({7, 3, 4}, {5, 6, 7});
         }},
        {"dictionary holding itself",
         [](Plist& p) {
             p.objects[1] = dict({2, 3, 4}, {1, 6, 7});
         }},
        {"text with a byte above ASCII", [](Plist& p) { p.objects[5] = ascii("caf\xe9"); }},
        {"huge array count", [huge](Plist& p) { p.objects[0] = QByteArray("\xAF\x13", 2) + huge + char(1); }},
        {"huge dictionary count", [huge](Plist& p) { p.objects[1] = QByteArray("\xDF\x13", 2) + huge; }},
        {"huge data count", [huge](Plist& p) { p.objects[6] = QByteArray("\x4F\x13", 2) + huge + "hello"; }},
        {"huge text count",
         [huge](Plist& p) { p.objects[5] = QByteArray("\x6F\x13", 2) + huge + QByteArray(8, 'a'); }},
        {"count as a non-integer", [](Plist& p) { p.objects[6] = QByteArray("\x4F\x55", 2) + "hello"; }},
        {"data running into the offsets", [](Plist& p) { p.objects[6] = QByteArray("\x4E") + "hello"; }},
    };
    for (const Case& c : cases) {
        Plist plist = oneRep();
        c.change(plist);
        EXPECT_EQ(SyncRepsPropertyList::decode(plist.bytes()), std::nullopt) << c.name;
    }

    const QByteArray notPlists[] = {QByteArray(),
                                    QByteArray("bplist00"),
                                    valid.left(valid.size() - 1),
                                    valid.left(valid.size() / 2),
                                    valid.mid(1),
                                    QByteArray(64, '\0'),
                                    QByteArray("<?xml version=\"1.0\"?><plist><array/></plist>")};
    for (const QByteArray& bytes : notPlists)
        EXPECT_EQ(SyncRepsPropertyList::decode(bytes), std::nullopt) << bytes.size() << " bytes";
}

} // namespace tulvo
