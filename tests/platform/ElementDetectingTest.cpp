#include "platform/ElementDetecting.h"

#include "fakes/FakeElementDetector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace tulvo::testing {

namespace element_detecting_test {

std::shared_ptr<const FakeElement>
element(std::optional<QRectF> frame, std::shared_ptr<const FakeElement> parent, QString role = u"panel"_qs)
{
    FakeElement made;
    made.role = std::move(role);
    made.frame = frame;
    made.parent = std::move(parent);
    return std::make_shared<const FakeElement>(std::move(made));
}

std::vector<QRectF> framesOf(const ElementChain& chain)
{
    std::vector<QRectF> frames;
    for (const DetectedElement& level : chain)
        frames.push_back(level.frame);
    return frames;
}

// Restores TULVO_AX_DEBUG as it was.
class DebugVariable {
public:
    DebugVariable() : m_wasSet(qEnvironmentVariableIsSet(kName)), m_value(qgetenv(kName)) {}
    ~DebugVariable()
    {
        if (m_wasSet)
            qputenv(kName, m_value);
        else
            qunsetenv(kName);
    }
    DebugVariable(const DebugVariable&) = delete;
    DebugVariable& operator=(const DebugVariable&) = delete;

private:
    static constexpr char kName[] = "TULVO_AX_DEBUG";
    bool m_wasSet;
    QByteArray m_value;
};

// What `write` puts on a stream.
QByteArray written(const std::function<void(std::FILE*)>& write)
{
    std::FILE* stream = std::tmpfile();
    write(stream);
    std::rewind(stream);
    QByteArray bytes;
    char buffer[256];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, stream))
        bytes.append(buffer, static_cast<qsizetype>(read));
    std::fclose(stream);
    return bytes;
}

} // namespace element_detecting_test

TEST(ElementChain, KeepsTheInnermostOfNearlyEqualFramesAndSkipsLevelsWithoutOne)
{
    using namespace element_detecting_test;
    const QRectF button(100, 100, 80, 30);
    struct Case {
        const char* name;
        // Outermost first; the last is hit.
        std::vector<std::optional<QRectF>> levels;
        int maxDepth;
        std::vector<QRectF> expected;
    };
    const std::vector<Case> cases{
        {"a group within 2 px on every side is the button's level",
         {QRectF(98, 102, 82, 28), button},
         16,
         {button}},
        {"a group 3 px wider makes a level of its own",
         {QRectF(100, 100, 83, 30), button},
         16,
         {button, QRectF(100, 100, 83, 30)}},
        {"an element of zero width is left out, its parent is not",
         {QRectF(0, 0, 400, 300), QRectF(120, 100, 0, 30)},
         16,
         {QRectF(0, 0, 400, 300)}},
        {"a frame below 1 px high is left out",
         {QRectF(0, 0, 400, 300), QRectF(120, 100, 40, 0.5)},
         16,
         {QRectF(0, 0, 400, 300)}},
        {"an element without a frame is skipped, the walk goes on",
         {QRectF(0, 0, 400, 300), std::nullopt, button},
         16,
         {button, QRectF(0, 0, 400, 300)}},
        {"a frame is compared with the one kept last, not the one visited last",
         {QRectF(101, 101, 80, 30), std::nullopt, button},
         16,
         {button}},
        {"depth 1 holds the hit element alone", {QRectF(0, 0, 400, 300), button}, 1, {button}},
        {"depth 2 stops after one container",
         {QRectF(0, 0, 800, 600), QRectF(0, 0, 400, 300), button},
         2,
         {button, QRectF(0, 0, 400, 300)}},
        {"depth 0 is empty", {QRectF(0, 0, 400, 300), button}, 0, {}},
        {"a negative depth is empty", {button}, -3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<const FakeElement> hit;
        for (const auto& frame : c.levels)
            hit = element(frame, hit);
        FakeElementTree tree;
        const ElementChain chain = buildElementChain(hit, c.maxDepth, tree);
        EXPECT_EQ(framesOf(chain), c.expected);
        EXPECT_LE(tree.frameReads, std::max(c.maxDepth, 0)) << "no more levels are visited than asked";
    }
}

TEST(ElementChain, TheHitElementItselfStandsForTheNearlyEqualGroupAroundIt)
{
    using namespace element_detecting_test;
    const auto group = element(QRectF(10, 10, 102, 42), nullptr, u"grouping"_qs);
    const auto button = element(QRectF(10, 10, 100, 40), group, u"push button"_qs);
    FakeElementTree tree;
    const ElementChain chain = buildElementChain(button, 16, tree);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain.front().element, ElementHandle(button));
}

TEST(ElementText, TheFirstCandidateWithMoreThanWhiteSpaceAsItWasRead)
{
    struct Case {
        const char* name;
        std::optional<QString> contents, name_, description, selected;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"white space contents give way to the name", u"  \n"_qs, u"Save"_qs, std::nullopt, std::nullopt,
         u"Save"_qs},
        {"contents keep their spaces", u"  word  "_qs, u"Title"_qs, std::nullopt, std::nullopt,
         u"  word  "_qs},
        {"the description after an empty name", std::nullopt, u""_qs, u"Closes the window"_qs, std::nullopt,
         u"Closes the window"_qs},
        {"the selection comes last", std::nullopt, std::nullopt, u"\t"_qs, u"picked"_qs, u"picked"_qs},
        {"nothing readable", u" "_qs, std::nullopt, u"\n"_qs, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> candidates[] = {c.contents, c.name_, c.description, c.selected};
        EXPECT_EQ(readableText(candidates), c.expected);
    }
}

TEST(ElementDebugLines, AreWrittenWhileTheVariableIsPresentEvenEmpty)
{
    using namespace element_detecting_test;
    const DebugVariable restore;
    int built = 0;
    const auto message = [&built] {
        ++built;
        return QStringLiteral("chain pid=42 levels=2 frames=") +
               describeFrames({{nullptr, QRectF(1, 2, 30, 40)}, {nullptr, QRectF(0.5, 0, 100, 80)}});
    };

    qputenv("TULVO_AX_DEBUG", "");
    EXPECT_EQ(written([&](std::FILE* stream) { axLogTo(stream, message); }),
              "[AX] chain pid=42 levels=2 frames=[(1, 2, 30, 40), (0.5, 0, 100, 80)]\n");
    EXPECT_EQ(built, 1);

    qunsetenv("TULVO_AX_DEBUG");
    EXPECT_EQ(written([&](std::FILE* stream) { axLogTo(stream, message); }), QByteArray());
    EXPECT_EQ(built, 1) << "the message is not even built";

    EXPECT_EQ(describePoint(QPointF(120, 45.5)), u"(120, 45.5)"_qs);
}

} // namespace tulvo::testing
