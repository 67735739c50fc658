// The stored form of the editor's style defaults.

#include "EditorFixture.h"

namespace tulvo::editor_testing {

namespace style_store_test {

using editor::AnnotationStyleStore;
using Json = nlohmann::json;

// A complete document as the editor writes it.
Json fullDocument()
{
    return Json::parse(R"({
        "strokeColor": {"red": 0, "green": 0.48, "blue": 1, "alpha": 1},
        "toolWidths": {"arrow": 20, "line": 8, "freehand": 8, "highlighter": 8, "rectangle": 6, "ellipse": 8},
        "toolDashed": {"arrow": true},
        "toolShadow": {"rectangle": false},
        "toolOutline": {},
        "toolFill": {"ellipse": true},
        "toolOutlineWidth": {"text": 7},
        "toolShadowRadius": {"arrow": 6},
        "toolShadowOffset": {"arrow": [2.7, 3.6]},
        "toolDashLength": {"line": 44},
        "textFontSize": 52,
        "mosaicBlockSize": 20,
        "blurRadius": 14,
        "magnifierZoom": 3,
        "watermarkAngle": -30,
        "watermarkOpacity": 0.4,
        "watermarkSpacing": 1.5,
        "spotlightVeilOpacity": 0.7,
        "toolOpacity": {"arrow": 0.5},
        "toolFillOpacity": {"rectangle": 0.3},
        "version": 4
    })");
}

} // namespace style_store_test

using AnnotationStyleStoreTest = EditorFixture;
using style_store_test::AnnotationStyleStore;
using style_store_test::Json;

TEST_F(AnnotationStyleStoreTest, WithNothingStoredLoadsTheDefaults)
{
    const AnnotationStyleStore loaded = loadedStyle();
    EXPECT_EQ(loaded, AnnotationStyleStore::defaults());
    EXPECT_EQ(loaded.version, 4);
    EXPECT_EQ(loaded.strokeColor, colors::red);
    EXPECT_EQ(loaded.toolWidths, (AnnotationStyleStore::ToolMap<double>{{"arrow", 12},
                                                                        {"line", 8},
                                                                        {"freehand", 8},
                                                                        {"highlighter", 8},
                                                                        {"rectangle", 8},
                                                                        {"ellipse", 8}}));
    EXPECT_EQ(loaded.textFontSize, 40);
    EXPECT_EQ(loaded.magnifierZoom, 4);
    EXPECT_EQ(loaded.watermarkAngle, -45);
    EXPECT_FALSE(loaded.toolDashed.has_value());
    EXPECT_FALSE(loaded.toolOpacity.has_value());
}

TEST_F(AnnotationStyleStoreTest, ACompleteDocumentReadsBackAndWritesTheSameTwentyOneKeys)
{
    storeDefaults(style_store_test::fullDocument());
    const AnnotationStyleStore loaded = loadedStyle();
    EXPECT_EQ(loaded.strokeColor, colors::blue);
    EXPECT_EQ(loaded.toolWidths.at("arrow"), 20);
    EXPECT_EQ(loaded.toolDashed, (AnnotationStyleStore::ToolMap<bool>{{"arrow", true}}));
    EXPECT_EQ(loaded.toolOutline, AnnotationStyleStore::ToolMap<bool>{});
    EXPECT_EQ(loaded.toolShadowOffset,
              (AnnotationStyleStore::ToolMap<std::vector<double>>{{"arrow", {2.7, 3.6}}}));
    EXPECT_EQ(loaded.spotlightVeilOpacity, 0.7);
    EXPECT_EQ(loaded.toolFillOpacity, (AnnotationStyleStore::ToolMap<double>{{"rectangle", 0.3}}));

    const Json written = Json::parse(loaded.encoded().toStdString());
    EXPECT_EQ(written, style_store_test::fullDocument());
    EXPECT_EQ(written.size(), 21u);
}

TEST_F(AnnotationStyleStoreTest, OptionalKeysMayBeMissingAndStayAbsent)
{
    Json document = style_store_test::fullDocument();
    for (const char* key :
         {"toolDashed", "toolShadow", "toolOutline", "toolFill", "toolOutlineWidth", "toolShadowRadius",
          "toolShadowOffset", "toolDashLength", "magnifierZoom", "watermarkAngle", "watermarkOpacity",
          "watermarkSpacing", "spotlightVeilOpacity", "toolOpacity", "toolFillOpacity", "version"})
        document.erase(key);
    document["magnifierZoom"] = nullptr;
    storeDefaults(document);

    AnnotationStyleStore loaded = loadedStyle();
    EXPECT_EQ(loaded.toolWidths.at("arrow"), 20);
    EXPECT_FALSE(loaded.toolOpacity.has_value());
    EXPECT_FALSE(loaded.magnifierZoom.has_value());
    EXPECT_FALSE(loaded.toolShadowOffset.has_value());
    EXPECT_EQ(loaded.version, 4);

    loaded.version.reset();
    const Json written = Json::parse(loaded.encoded().toStdString());
    EXPECT_EQ(written.size(), 5u) << written.dump();
}

TEST_F(AnnotationStyleStoreTest, AnUnusableDocumentGivesTheDefaultsWholeAndStaysStored)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    const std::vector<Case> cases = {
        {"no toolWidths", [](Json& d) { d.erase("toolWidths"); }},
        {"no textFontSize", [](Json& d) { d.erase("textFontSize"); }},
        {"no mosaicBlockSize", [](Json& d) { d.erase("mosaicBlockSize"); }},
        {"no blurRadius", [](Json& d) { d.erase("blurRadius"); }},
        {"no strokeColor", [](Json& d) { d.erase("strokeColor"); }},
        {"a colour without alpha", [](Json& d) { d["strokeColor"].erase("alpha"); }},
        {"a font size as text", [](Json& d) { d["textFontSize"] = "40"; }},
        {"a null required number", [](Json& d) { d["blurRadius"] = nullptr; }},
        {"a switch as a number", [](Json& d) { d["toolDashed"]["arrow"] = 1; }},
        {"a width as a switch", [](Json& d) { d["toolWidths"]["arrow"] = true; }},
        {"a map as a list", [](Json& d) { d["toolOpacity"] = Json::array({0.5}); }},
        {"a shadow offset holding text",
         [](Json& d) {
             d["toolShadowOffset"]["arrow"] = Json::array({1, "2"});
         }},
        {"a fractional version", [](Json& d) { d["version"] = 4.5; }},
        {"an optional number as text", [](Json& d) { d["watermarkAngle"] = "-45"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = style_store_test::fullDocument();
        c.spoil(document);
        storeDefaults(document);
        EXPECT_EQ(loadedStyle(), AnnotationStyleStore::defaults());
        EXPECT_EQ(storedDefaults(), document);
    }

    // A number beyond any double parses as an infinity, which is no size.
    QByteArray overflowing = QByteArray::fromStdString(style_store_test::fullDocument().dump());
    overflowing.replace("\"textFontSize\":52", "\"textFontSize\":1e999");
    ASSERT_TRUE(overflowing.contains("1e999"));
    for (const QByteArray& bytes :
         {QByteArray("not json"), QByteArray("[1, 2]"), overflowing, QByteArray()}) {
        SCOPED_TRACE(bytes.toStdString());
        storeStyleData(bytes);
        EXPECT_EQ(loadedStyle(), AnnotationStyleStore::defaults());
        EXPECT_EQ(defaults.dataForKey(kStyleKey), bytes);
    }

    // A value that is not data (text of the very same document) is not read either.
    defaults.setString(kStyleKey, QString::fromStdString(style_store_test::fullDocument().dump()));
    EXPECT_EQ(loadedStyle(), AnnotationStyleStore::defaults());
}

TEST_F(AnnotationStyleStoreTest, MissingDefaultWidthsAreAddedAndOtherEntriesKept)
{
    Json document = style_store_test::fullDocument();
    document["toolWidths"] = {{"line", 3}, {"spotlight", 9}, {"pencil", 5}};
    document["toolOpacity"]["pencil"] = 0.2;
    document["somethingNew"] = {{"a", 1}};
    storeDefaults(document);

    const AnnotationStyleStore loaded = loadedStyle();
    EXPECT_EQ(loaded.toolWidths, (AnnotationStyleStore::ToolMap<double>{{"arrow", 12},
                                                                        {"line", 3},
                                                                        {"freehand", 8},
                                                                        {"highlighter", 8},
                                                                        {"rectangle", 8},
                                                                        {"ellipse", 8},
                                                                        {"spotlight", 9},
                                                                        {"pencil", 5}}));
    EXPECT_EQ(loaded.toolOpacity->at("pencil"), 0.2);
    EXPECT_FALSE(Json::parse(loaded.encoded().toStdString()).contains("somethingNew"));
}

TEST_F(AnnotationStyleStoreTest, AnyStoredVersionReadsTheSameAndComesBackAsFour)
{
    for (const int version : {1, 99}) {
        SCOPED_TRACE(version);
        Json document = style_store_test::fullDocument();
        document["version"] = version;
        storeDefaults(document);
        const AnnotationStyleStore loaded = loadedStyle();
        EXPECT_EQ(loaded.version, 4);
        EXPECT_EQ(loaded.textFontSize, 52);
        EXPECT_EQ(loaded.toolWidths.at("arrow"), 20);
    }
}

TEST_F(AnnotationStyleStoreTest, ARecordWithANumberJsonCannotHoldIsNotWritten)
{
    storeDefaults(style_store_test::fullDocument());
    for (const double bad :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        AnnotationStyleStore record = AnnotationStyleStore::defaults();
        record.toolShadowOffset = AnnotationStyleStore::ToolMap<std::vector<double>>{{"arrow", {1, bad}}};
        EXPECT_TRUE(record.encoded().isEmpty());

        record = AnnotationStyleStore::defaults();
        record.watermarkOpacity = bad;
        EXPECT_TRUE(record.encoded().isEmpty());
    }
}

} // namespace tulvo::editor_testing
