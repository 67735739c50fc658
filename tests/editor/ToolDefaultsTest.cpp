// The editor's style memory read from and written to the stored defaults.

#include "EditorFixture.h"

namespace tulvo::editor_testing {

namespace tool_defaults_test {

using Json = nlohmann::json;

Json storedDocument()
{
    return Json::parse(R"({
        "strokeColor": {"red": 0, "green": 0.48, "blue": 1, "alpha": 1},
        "toolWidths": {"arrow": 20, "rectangle": 6},
        "textFontSize": 52,
        "mosaicBlockSize": 20,
        "blurRadius": 14
    })");
}

} // namespace tool_defaults_test

using ToolDefaultsTest = EditorFixture;
using tool_defaults_test::Json;

TEST_F(ToolDefaultsTest, ANewEditorShowsTheStoredDefaults)
{
    Json document = tool_defaults_test::storedDocument();
    document["magnifierZoom"] = 6;
    document["watermarkAngle"] = 30;
    document["watermarkOpacity"] = 0.5;
    document["watermarkSpacing"] = 2;
    document["spotlightVeilOpacity"] = 0.8;
    document["toolOpacity"] = {{"arrow", 0.5}};
    storeDefaults(document);
    auto& editor = controller();

    EXPECT_EQ(editor.style().strokeColor(), colors::blue);
    EXPECT_EQ(editor.style().lineWidth(), 20);
    EXPECT_EQ(editor.style().textFontSize(), 52);
    EXPECT_EQ(editor.style().mosaicBlockSize(), 20);
    EXPECT_EQ(editor.style().blurRadius(), 14);
    EXPECT_EQ(editor.style().magnifierZoom(), 6);
    EXPECT_EQ(editor.style().watermarkAngle(), 30);
    EXPECT_EQ(editor.style().watermarkOpacity(), 0.5);
    EXPECT_EQ(editor.style().watermarkSpacing(), 2);
    EXPECT_EQ(editor.style().spotlightVeilOpacity(), 0.8);
    EXPECT_EQ(editor.style().elementOpacity(), 0.5);
    // Reading writes nothing back.
    EXPECT_EQ(storedDefaults(), document);
}

TEST_F(ToolDefaultsTest, AnOlderDocumentFallsBackForWhatItLacks)
{
    Json document = tool_defaults_test::storedDocument();
    document["toolWidths"] = {{"rectangle", 6}};
    storeDefaults(document);
    auto& editor = controller();
    // The arrow's width was filled in from the built-in widths.
    EXPECT_EQ(editor.style().lineWidth(), 12);
    EXPECT_EQ(editor.style().magnifierZoom(), 4);
    EXPECT_EQ(editor.style().watermarkAngle(), -45);
    EXPECT_EQ(editor.style().watermarkOpacity(), 0.25);
    EXPECT_EQ(editor.style().watermarkSpacing(), 1);
    EXPECT_EQ(editor.style().spotlightVeilOpacity(), 0.5);
    EXPECT_EQ(editor.style().elementOpacity(), 1);
}

TEST_F(ToolDefaultsTest, AGivenStoreIsUsedInsteadOfTheUserDefaults)
{
    storeDefaults(tool_defaults_test::storedDocument());
    editor::AnnotationStyleStore given = editor::AnnotationStyleStore::defaults();
    given.strokeColor = colors::green;
    given.toolWidths.erase(QStringLiteral("arrow"));
    given.textFontSize = 70;
    styleStore = given;
    auto& editor = controller();

    EXPECT_EQ(editor.style().strokeColor(), colors::green);
    EXPECT_EQ(editor.style().textFontSize(), 70);
    // No width for the active tool: the line width keeps its starting value.
    EXPECT_EQ(editor.style().lineWidth(), 24);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ToolDefaultsTest, AFreshEditorStartsAtTheArrowsWidthNotTheDeclaredOne)
{
    auto& editor = controller();
    EXPECT_EQ(editor.style().lineWidth(), 12);
    EXPECT_EQ(editor.style().strokeColor(), colors::red);
    EXPECT_EQ(editor.style().elementOpacity(), 1);
}

TEST_F(ToolDefaultsTest, StoredValuesOutsideTheControlsRangesAreBroughtInside)
{
    Json document = tool_defaults_test::storedDocument();
    document["toolWidths"] = {{"arrow", 500}, {"line", 0}, {"rectangle", 30}};
    document["textFontSize"] = 4;
    document["mosaicBlockSize"] = 1;
    document["blurRadius"] = 100;
    document["magnifierZoom"] = 20;
    document["watermarkOpacity"] = 3;
    document["spotlightVeilOpacity"] = -1;
    document["toolOpacity"] = {{"arrow", 2}, {"line", 0.4}};
    document["toolFillOpacity"] = {{"rectangle", -0.5}};
    document["toolDashLength"] = {{"arrow", 200}, {"line", 100}, {"rectangle", 100}, {"text", 1}};
    document["toolShadowRadius"] = {{"arrow", 50}, {"line", 10}};
    document["toolOutlineWidth"] = {{"arrow", 0}, {"text", 30}};
    storeDefaults(document);
    auto& editor = controller();

    EXPECT_EQ(editor.style().lineWidth(), 50);
    EXPECT_EQ(editor.style().textFontSize(), 10);
    EXPECT_EQ(editor.style().mosaicBlockSize(), 4);
    EXPECT_EQ(editor.style().blurRadius(), 60);
    EXPECT_EQ(editor.style().magnifierZoom(), 8);
    EXPECT_EQ(editor.style().watermarkOpacity(), 1);
    EXPECT_EQ(editor.style().spotlightVeilOpacity(), 0);
    EXPECT_EQ(editor.style().elementOpacity(), 1);

    editor.style().persistDefaults();
    const Json written = storedDefaults();
    EXPECT_EQ(written["toolWidths"]["arrow"], 50);
    EXPECT_EQ(written["toolWidths"]["line"], 1);
    EXPECT_EQ(written["toolWidths"]["rectangle"], 30);
    EXPECT_EQ(written["toolOpacity"], (Json{{"arrow", 1}, {"line", 0.4}}));
    EXPECT_EQ(written["toolFillOpacity"], (Json{{"rectangle", 0}}));
    // Arrows and lines take dashes up to 120, the other tools up to 60.
    EXPECT_EQ(written["toolDashLength"],
              (Json{{"arrow", 120}, {"line", 100}, {"rectangle", 60}, {"text", 4}}));
    EXPECT_EQ(written["toolShadowRadius"], (Json{{"arrow", 24}, {"line", 10}}));
    EXPECT_EQ(written["toolOutlineWidth"], (Json{{"arrow", 1}, {"text", 24}}));
}

TEST_F(ToolDefaultsTest, AWriteHoldsAllTwentyOneKeysWithEmptyMapsAndVersionFour)
{
    auto& editor = controller();
    ASSERT_TRUE(storedDefaults().is_null());
    editor.style().persistDefaults();
    const Json written = storedDefaults();

    EXPECT_EQ(written.size(), 21u) << written.dump();
    EXPECT_EQ(written["version"], 4);
    for (const char* map :
         {"toolDashed", "toolShadow", "toolOutline", "toolFill", "toolOutlineWidth", "toolShadowRadius",
          "toolShadowOffset", "toolDashLength", "toolOpacity", "toolFillOpacity"})
        EXPECT_EQ(written[map], Json::object()) << map;
    EXPECT_EQ(written["toolWidths"], (Json{{"arrow", 12},
                                           {"line", 8},
                                           {"freehand", 8},
                                           {"highlighter", 8},
                                           {"rectangle", 8},
                                           {"ellipse", 8}}));
    EXPECT_EQ(written["textFontSize"], 40);
    EXPECT_EQ(written["magnifierZoom"], 4);
    EXPECT_EQ(written["watermarkAngle"], -45);
    EXPECT_EQ(written["watermarkOpacity"], 0.25);
    EXPECT_EQ(written["watermarkSpacing"], 1);
    EXPECT_EQ(written["spotlightVeilOpacity"], 0.5);
    EXPECT_EQ(loadedStyle().textFontSize, 40);
}

TEST_F(ToolDefaultsTest, TheFirstWriteDropsWhatNamesNoToolAndOffsetsThatAreNoPair)
{
    Json document = tool_defaults_test::storedDocument();
    document["toolWidths"]["pencil"] = 5;
    document["toolDashed"] = {{"pencil", true}, {"line", true}};
    document["toolShadowOffset"] = {{"rectangle", Json::array({2, 3})},
                                    {"ellipse", Json::array({2})},
                                    {"arrow", Json::array({1, 2, 3})},
                                    {"pencil", Json::array({1, 1})}};
    storeDefaults(document);
    auto& editor = controller();
    editor.style().persistDefaults();
    const Json written = storedDefaults();

    EXPECT_FALSE(written["toolWidths"].contains("pencil"));
    EXPECT_EQ(written["toolWidths"]["rectangle"], 6);
    EXPECT_EQ(written["toolDashed"], (Json{{"line", true}}));
    EXPECT_EQ(written["toolShadowOffset"], (Json{{"rectangle", Json::array({2, 3})}}));
}

TEST_F(ToolDefaultsTest, TheStoredColourIsTheSharedOne)
{
    Json document = tool_defaults_test::storedDocument();
    storeDefaults(document);
    auto& editor = controller();
    editor.style().persistDefaults();
    EXPECT_EQ(storedDefaults()["strokeColor"], document["strokeColor"]);
}

TEST_F(ToolDefaultsTest, AnEditorThatDoesNotPersistNeverWrites)
{
    persistsDefaults = false;
    const QStringList keysBefore = defaults.persistentKeys();
    auto& editor = controller();
    editor.style().textFontSize = 90;
    editor.style().persistDefaults();
    EXPECT_TRUE(storedDefaults().is_null());
    EXPECT_EQ(defaults.persistentKeys(), keysBefore);
}

TEST_F(ToolDefaultsTest, AStyleGestureWritesTheSettingsFileOnceWhenItEnds)
{
    // What a later run of the program reads: the file, not this store's memory.
    const auto widthInFile = [&]() -> std::optional<double> {
        const UserDefaults reread = settings.reread();
        const std::optional<QByteArray> data = reread.dataForKey(kStyleKey);
        if (!data) return std::nullopt;
        const Json document = Json::parse(data->toStdString(), nullptr, false);
        if (!document.contains("toolWidths") || !document["toolWidths"].contains("rectangle"))
            return std::nullopt;
        return document["toolWidths"]["rectangle"].get<double>();
    };
    auto& editor = controller();
    editor.setTool(AnnotationTool::rectangle);
    editor.beginStyleGesture();
    for (const double width : {12.0, 14.0, 16.0}) {
        editor.style().setLineWidth(width);
        // Every step is there for an editor opened now; the file waits for the gesture.
        EXPECT_EQ(storedDefaults()["toolWidths"]["rectangle"], width);
        EXPECT_NE(widthInFile(), width);
    }
    editor.endStyleGesture();
    EXPECT_EQ(widthInFile(), 16.0);
}

} // namespace tulvo::editor_testing
