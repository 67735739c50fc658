// The in-memory store that the other areas' tests run on must answer as this store does. Each
// case runs one script on both, on the same clock, and compares what a caller can see afterwards:
// the live clips in history order with their recognised text, and the clips waiting for text
// recognition.

#include "StoreFixture.h"
#include "fakes/InMemoryClipStore.h"

#include "core/CategoryRule.h"
#include "core/PlainText.h"
#include "core/RetentionPolicy.h"

#include <functional>

namespace tulvo::testing {
namespace store_agreement_test {

using ClipID = ClipStore::ClipID;

struct Seen {
    std::vector<ClipID> live;
    std::vector<std::optional<QString>> ocrTexts; // of the live clips, in the same order
    std::vector<ClipID> needingOCR;
    std::vector<bool> answers; // whether each of the script's own calls succeeded
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << "live:";
    for (std::size_t i = 0; i < seen.live.size(); ++i)
        *out << ' ' << seen.live[i] << '('
             << seen.ocrTexts[i].value_or(QStringLiteral("-")).left(12).toStdString() << ')';
    *out << " needing OCR:";
    for (const ClipID id : seen.needingOCR)
        *out << ' ' << id;
    *out << " answers:";
    for (const bool answer : seen.answers)
        *out << ' ' << answer;
}

// A script makes its clips and calls; it notes whether each call it checks succeeded.
using Script = std::function<void(ClipStore& store, ManualClock& clock, std::vector<bool>& answers)>;

CapturedClip imageCopy(const char* bytes, TimePoint at)
{
    return ClipBuilder::data(UTI::png, QByteArray(bytes), ClipKind::image).capturedAt(at);
}

CapturedClip textCopy(const QString& words, TimePoint at)
{
    return ClipBuilder::text(words).capturedAt(at);
}

// The id of a stored clip; 0 when the store refused it.
ClipID stored(const StoreResult<ClipItem>& result)
{
    return result ? result->id : 0;
}

constexpr TimePoint kScriptStart = 1'700'000'000.0;
constexpr TimePoint kDay = 86'400.0;

struct Case {
    const char* name; // a test name
    Script script;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<Case> cases();

} // namespace store_agreement_test

using namespace store_agreement_test;

// One case per database, so that both stores count ids from the start.
class InMemoryStoreAgreementTest : public StoreFixture, public ::testing::WithParamInterface<Case> {
protected:
    Seen run(ClipStore& on, const Script& script)
    {
        clock->setNow(kScriptStart);
        Seen seen;
        script(on, *clock, seen.answers);
        auto page = on.page(SearchQuery::empty(), std::nullopt, false, 100, std::nullopt);
        EXPECT_TRUE(page.has_value());
        for (const ClipItem& clip : page ? page->items : std::vector<ClipItem>{}) {
            seen.live.push_back(clip.id);
            seen.ocrTexts.push_back(clip.ocrText);
        }
        auto needing = on.imageClipsNeedingOCR(100);
        EXPECT_TRUE(needing.has_value());
        seen.needingOCR = needing.value_or(ClipStore::ClipIDs{});
        return seen;
    }
};

TEST_P(InMemoryStoreAgreementTest, BothStoresAnswerAlike)
{
    const Seen real = run(*store, GetParam().script);
    InMemoryClipStore inMemory(clock);
    const Seen fake = run(inMemory, GetParam().script);
    EXPECT_EQ(fake, real);
    EXPECT_FALSE(real.live.empty()) << "the script left nothing to compare";
}

INSTANTIATE_TEST_SUITE_P(Scripts, InMemoryStoreAgreementTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

namespace store_agreement_test {

std::vector<Case> cases()
{
    return {
        // Image clips wait for recognition until a result is written; deleted ones do not.
        {"ImagesWaitForRecognition",
         [](ClipStore& store, ManualClock&, std::vector<bool>& answers) {
             stored(store.ingest(imageCopy("older", kScriptStart)));
             stored(store.ingest(imageCopy("newer", kScriptStart + 1)));
             stored(store.ingest(textCopy(QStringLiteral("words"), kScriptStart + 2)));
             const ClipID deleted = stored(store.ingest(imageCopy("deleted", kScriptStart + 3)));
             answers.push_back(store.softDelete({deleted}).has_value());
             const ClipID done = stored(store.ingest(imageCopy("done", kScriptStart + 4)));
             answers.push_back(store.setOCRResult(done, QStringLiteral("read"), OCRStatus::done).has_value());
             const ClipID failed = stored(store.ingest(imageCopy("failed", kScriptStart + 5)));
             answers.push_back(store.setOCRResult(failed, std::nullopt, OCRStatus::failed).has_value());
         }},
        // A result for a missing clip is no error; one for a deleted clip is kept.
        {"ResultsForMissingAndDeletedClips",
         [](ClipStore& store, ManualClock&, std::vector<bool>& answers) {
             const ClipID clip = stored(store.ingest(imageCopy("picture", kScriptStart)));
             answers.push_back(store.setOCRResult(999, QStringLiteral("x"), OCRStatus::done).has_value());
             answers.push_back(store.softDelete({clip}).has_value());
             answers.push_back(store.setOCRResult(clip, QStringLiteral("kept"), OCRStatus::done).has_value());
             answers.push_back(store.restore({clip}).has_value());
         }},
        // A long recognised text is cut to the index limit.
        {"LongRecognisedText",
         [](ClipStore& store, ManualClock&, std::vector<bool>& answers) {
             const ClipID clip = stored(store.ingest(imageCopy("poster", kScriptStart)));
             const QString longText(static_cast<qsizetype>(StoragePolicy::ocrTextIndexLimit) + 100, u'a');
             answers.push_back(store.setOCRResult(clip, longText, OCRStatus::done).has_value());
         }},
        // New content waits for recognition again.
        {"ReplacedContent",
         [](ClipStore& store, ManualClock&, std::vector<bool>& answers) {
             const ClipID clip = stored(store.ingest(imageCopy("before", kScriptStart)));
             answers.push_back(store.setOCRResult(clip, QStringLiteral("old"), OCRStatus::done).has_value());
             answers.push_back(store.replaceContent(clip, imageCopy("after", kScriptStart + 1)).has_value());
         }},
        // Pruning by age counts from when a clip was made, and spares snippets and filed clips.
        {"PruningByAge",
         [](ClipStore& store, ManualClock& clock, std::vector<bool>& answers) {
             const ClipID usedAgain =
                 stored(store.ingest(textCopy(QStringLiteral("used again"), kScriptStart)));
             stored(store.addSnippet(textCopy(QStringLiteral("old snippet"), kScriptStart), std::nullopt));
             const ClipID filed = stored(store.ingest(textCopy(QStringLiteral("filed"), kScriptStart)));
             answers.push_back(store.setManualCategory({filed}, QStringLiteral("work")).has_value());
             clock.setNow(kScriptStart + 8 * kDay);
             answers.push_back(store.touchAndPromote(usedAgain).has_value());
             stored(store.ingest(textCopy(QStringLiteral("fresh"), clock.now())));
             answers.push_back(store
                                   .pruneHistory({RetentionPolicy::Count::unlimited, RetentionPolicy::Age::d7,
                                                  RetentionPolicy::kDefaultAttachmentByteCap})
                                   .has_value());
         }},
        // Clearing a manual category takes its filed clips but keeps its snippets when asked.
        {"ClearingAManualCategory",
         [](ClipStore& store, ManualClock&, std::vector<bool>& answers) {
             const ClipID filed = stored(store.ingest(textCopy(QStringLiteral("filed"), kScriptStart)));
             const ClipID snippet = stored(
                 store.addSnippet(textCopy(QStringLiteral("snippet"), kScriptStart + 1), std::nullopt));
             stored(store.ingest(textCopy(QStringLiteral("elsewhere"), kScriptStart + 2)));
             answers.push_back(store.setManualCategory({filed, snippet}, QStringLiteral("work")).has_value());
             CategoryRule work;
             work.predicates = {CategoryPredicate::manualCategory(QStringLiteral("work"))};
             answers.push_back(store.clearMatching(work, true).has_value());
         }},
        // Clearing by another rule keeps filed clips when asked.
        {"ClearingByAnotherRule",
         [](ClipStore& store, ManualClock&, std::vector<bool>& answers) {
             const ClipID filed = stored(store.ingest(textCopy(QStringLiteral("filed"), kScriptStart)));
             stored(store.ingest(textCopy(QStringLiteral("loose"), kScriptStart + 1)));
             answers.push_back(store.setManualCategory({filed}, QStringLiteral("work")).has_value());
             CategoryRule texts;
             texts.predicates = {CategoryPredicate::kind({ClipKind::text})};
             answers.push_back(store.clearMatching(texts, true).has_value());
         }},
    };
}

} // namespace store_agreement_test
} // namespace tulvo::testing
