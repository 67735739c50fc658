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
        {"unknown values of any shape",
         R"({"snippets": [{"text": "a", "x": [[{"text": 5}], {"title": 1}]}]})", true},
        {"the last of a repeated key",
         R"({"snippets": [{"text": 5, "text": "a", "title": 1, "title": null}]})", true},
        {"snippets given twice", R"({"snippets": [{"text": "a"}], "snippets": [{"text": "b"}]})", false},
        {"version as a list", R"({"version": [2], "snippets": []})", false},
        {"text as a list", R"({"snippets": [{"text": ["a"]}]})", false},
        {"an entry that is not an object", R"({"snippets": ["a"]})", false},
        {"trailing data", R"({"snippets": []} [])", false},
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

// The caps refuse a file while it is read: entries past the entry cap are never handed on, and
// nesting past the depth cap or bytes past the size cap are never read.
TEST(SnippetExportFileTest, ReadingStopsAtEachCap)
{
    using Failure = SnippetExportFile::ReadFailure;
    const SnippetExportFile::ReadLimits limits{.maxFileBytes = 4096, .maxEntries = 3, .maxDepth = 8};
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<Failure> failure;
        int entries; // handed on before the end or the failure
    };
    const std::vector<Case> cases = {
        {"at every cap", R"({"snippets": [{"text": "a"}, {"text": "b"}, {"text": "c", "x": [[[[[]]]]]}]})",
         std::nullopt, 3},
        {"one entry too many",
         R"({"snippets": [{"text": "a"}, {"text": "b"}, {"text": "c"}, {"text": "d"}]})",
         Failure::tooManyEntries, 3},
        {"nested too deep", R"({"snippets": [{"text": "a"}, {"text": "b", "x": [[[[[[[]]]]]]]}]})",
         Failure::tooDeep, 1},
        {"too large", "{\"snippets\": [{\"text\": \"" + QByteArray(4096, 'a') + "\"}]}", Failure::tooLarge,
         0},
        {"not readable as the format", R"({"snippets": [{"text": "a"}, {"text": 2}]})", Failure::invalid, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // In pieces of 5 bytes: the rules hold across the pieces' edges.
        qsizetype offset = 0;
        int entries = 0;
        const auto read = SnippetExportFile::read(
            [&](QByteArray& piece) {
                piece = test.bytes.mid(offset, 5);
                offset += piece.size();
                return true;
            },
            [&](SnippetExportEntry&&) {
                ++entries;
                return true;
            },
            limits);
        EXPECT_EQ(read.has_value(), !test.failure.has_value());
        if (!read && test.failure) {
            EXPECT_EQ(read.error(), *test.failure);
        }
        EXPECT_EQ(entries, test.entries);
        EXPECT_LE(offset, limits.maxFileBytes + 5);
    }
}

} // namespace
} // namespace tulvo
