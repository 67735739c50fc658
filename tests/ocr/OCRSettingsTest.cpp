#include "ocr/OCRSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::testing {

using settings_testing::SettingsRig;

namespace ocr_settings_test {

QStringList keysOf(std::span<const StoredField<OCRSettings>> fields)
{
    QStringList keys;
    for (const StoredField<OCRSettings>& field : fields)
        keys += field.keys;
    return keys;
}

} // namespace ocr_settings_test

TEST(OCRSettingsTest, KeepsItsFieldsUnderTheirKeysAndRegistersTheSwitch)
{
    EXPECT_EQ(ocr_settings_test::keysOf(OCRSettings::storedFields()),
              (QStringList{u"ocrEnabled"_qs, u"ocrRecognitionLanguages"_qs}));
    SettingsRig rig;
    ASSERT_TRUE(rig.service->current<OCRSettings>().enabled);
    // Registered, so read through the user defaults, but not written.
    EXPECT_EQ(rig.defaults->objectForKey(u"ocrEnabled"_qs), UserDefaults::Value(true));
    EXPECT_EQ(rig.defaults->persistentObjectForKey(u"ocrEnabled"_qs), std::nullopt);
    EXPECT_EQ(rig.defaults->objectForKey(u"ocrRecognitionLanguages"_qs), std::nullopt);
}

TEST(OCRSettingsTest, RecognitionStaysOnWhateverIsStoredOrSet)
{
    SettingsRig rig;
    rig.defaults->setObject(u"ocrEnabled"_qs, false);
    rig.reopen();
    EXPECT_TRUE(rig.service->current<OCRSettings>().enabled);

    // A record saved with it off writes off, and reads on again.
    OCRSettings off;
    off.enabled = false;
    rig.store->save(off);
    EXPECT_EQ(rig.reread().objectForKey(u"ocrEnabled"_qs), UserDefaults::Value(false));
    EXPECT_TRUE(rig.reloaded<OCRSettings>().enabled);
    // Set through the service, it is kept on.
    rig.service->set(&OCRSettings::enabled, false);
    EXPECT_TRUE(rig.service->current<OCRSettings>().enabled);
}

TEST(OCRSettingsTest, AListStoredAsTextByAnOlderVersionReadsAndKeepsItsFormUntilChanged)
{
    SettingsRig rig;
    const QString key = u"ocrRecognitionLanguages"_qs;
    const UserDefaults::Value old(u"[\"fr-FR\",\"zh-Hant\"]"_qs);
    rig.defaults->setObject(key, old);
    rig.reopen();
    EXPECT_EQ(rig.service->current<OCRSettings>().recognitionLanguages,
              (QStringList{u"fr-FR"_qs, u"zh-Hant"_qs}));

    // A save of the record leaves the text as it was.
    rig.store->save(rig.service->current<OCRSettings>());
    EXPECT_EQ(rig.reread().objectForKey(key), old);

    // Changed, the list is written as JSON data.
    rig.service->set(&OCRSettings::recognitionLanguages, QStringList{u"ko-KR"_qs});
    EXPECT_EQ(rig.reread().objectForKey(key), UserDefaults::Value(QByteArray(R"(["ko-KR"])")));
    EXPECT_EQ(rig.reloaded<OCRSettings>().recognitionLanguages, QStringList{u"ko-KR"_qs});
}

TEST(OCRSettingsTest, AListThatCannotBeReadIsNoneAndStaysStored)
{
    struct Case {
        const char* name;
        UserDefaults::Value stored;
    };
    const Case cases[] = {
        {"a number", UserDefaults::Value(std::int64_t{7})},
        {"a plain text", UserDefaults::Value(u"fr-FR"_qs)},
        {"no JSON", UserDefaults::Value(QByteArray("[\"en-US\""))},
        {"an element that is no text", UserDefaults::Value(QByteArray(R"(["en-US", 3])"))},
        {"an object", UserDefaults::Value(QByteArray(R"({"en-US": true})"))},
    };
    const QString key = u"ocrRecognitionLanguages"_qs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.defaults->setObject(key, c.stored);
        rig.reopen();
        EXPECT_EQ(rig.service->current<OCRSettings>().recognitionLanguages, std::nullopt);
        rig.store->save(rig.service->current<OCRSettings>());
        EXPECT_EQ(rig.defaults->objectForKey(key), c.stored);
    }
}

TEST(OCRSettingsTest, ASavedRecordLoadsAgain)
{
    SettingsRig rig;
    const OCRSettings changed{.enabled = true, .recognitionLanguages = QStringList{u"de-DE"_qs, u"ja-JP"_qs}};
    ASSERT_NE(changed, OCRSettings{});
    rig.store->save(changed);
    EXPECT_EQ(rig.reloaded<OCRSettings>(), changed);
    // An empty list is a list, not none.
    rig.store->save(OCRSettings{.recognitionLanguages = QStringList{}});
    EXPECT_EQ(rig.reloaded<OCRSettings>().recognitionLanguages, QStringList{});
}

TEST(OCRSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    WrittenSettingsFile file;
    EXPECT_EQ(file.load<OCRSettings>(),
              (OCRSettings{.enabled = true, .recognitionLanguages = QStringList{u"de-DE"_qs, u"ja-JP"_qs}}));
}

} // namespace tulvo::testing
