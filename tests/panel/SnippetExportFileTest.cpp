#include "panel/SnippetExportFile.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

TEST(SnippetExportFileTest, WritesSortedPrettyJsonWithSlashesAsTheyAre)
{
    SnippetExportFile file;
    file.version = 2;
    SnippetExportEntry full;
    full.title = QStringLiteral("Signature");
    full.abbreviation = QStringLiteral("sig");
    full.expansionEnabled = false;
    full.folder = QStringLiteral("Mail/Work");
    full.text = QStringLiteral("  Best regards, \u00e9 https://example.org/a  ");
    SnippetExportEntry bare;
    bare.expansionEnabled = true;
    bare.text = QStringLiteral("plain");
    file.snippets = {full, bare};

    const QByteArray encoded = file.encoded().value();
    const QByteArray expected = "{\n"
                                "  \"snippets\": [\n"
                                "    {\n"
                                "      \"abbreviation\": \"sig\",\n"
                                "      \"expansionEnabled\": false,\n"
                                "      \"folder\": \"Mail/Work\",\n"
                                "      \"text\": \"  Best regards, \xc3\xa9 https://example.org/a  \",\n"
                                "      \"title\": \"Signature\"\n"
                                "    },\n"
                                "    {\n"
                                "      \"expansionEnabled\": true,\n"
                                "      \"text\": \"plain\"\n"
                                "    }\n"
                                "  ],\n"
                                "  \"version\": 2\n"
                                "}";
    EXPECT_EQ(encoded, expected);
    EXPECT_EQ(SnippetExportFile::decoded(encoded), file) << "the file reads back as written";
    EXPECT_EQ(SnippetExportFile::defaultFileName(), QStringLiteral("Tulvo-Snippets.json"));

    const QByteArray empty = SnippetExportFile{2, {}}.encoded().value();
    EXPECT_EQ(empty, QByteArray("{\n  \"snippets\": [],\n  \"version\": 2\n}"));
}

TEST(SnippetExportFileTest, ReadsWhatTheFormatAllowsAndRefusesTheRest)
{
    struct Case {
        const char* name;
        QByteArray json;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"no version", R"({"snippets": [{"text": "a"}]})", true},
        {"another version", R"({"version": 7, "snippets": [{"text": "a"}]})", true},
        {"nulls are absent",
         R"({"version": null, "snippets": [{"text": "a", "title": null, "folder": null}]})", true},
        {"unknown keys", R"({"snippets": [{"text": "a", "colour": 3}], "extra": {}})", true},
        {"one entry without text", R"({"snippets": [{"text": "a"}, {"title": "no text"}]})", false},
        {"text null", R"({"snippets": [{"text": null}]})", false},
        {"no snippets", R"({"version": 2})", false},
        {"snippets not a list", R"({"snippets": {"text": "a"}})", false},
        {"title of another type", R"({"snippets": [{"text": "a", "title": 5}]})", false},
        {"switch as text", R"({"snippets": [{"text": "a", "expansionEnabled": "yes"}]})", false},
        {"version as text", R"({"version": "2", "snippets": []})", false},
        {"not JSON", "snippets: [a]", false},
        {"not an object", R"([{"text": "a"}])", false},
        {"keys are case-sensitive", R"({"Snippets": [{"text": "a"}]})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnippetExportFile::decoded(c.json).has_value(), c.readable) << c.name;

    const auto read =
        SnippetExportFile::decoded(R"({"snippets": [{"text": "a", "abbreviation": "x", "title": null}]})")
            .value();
    ASSERT_EQ(read.snippets.size(), 1u);
    EXPECT_FALSE(read.version);
    EXPECT_EQ(read.snippets[0].abbreviation, QStringLiteral("x"));
    EXPECT_FALSE(read.snippets[0].expansionEnabled) << "an absent switch stays absent";
    EXPECT_FALSE(read.snippets[0].title);
}

} // namespace
} // namespace tulvo
