#include "translation/TranslationSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<TranslationSettings>> TranslationSettings::storedFields()
{
    using namespace stored_field;
    using S = TranslationSettings;
    static const std::vector<StoredField<S>> fields{
        field<Flag>(&S::autoTranslateClipboard, "autoTranslateClipboard"),
        field<Flag>(&S::autoTranslateAllowsCloud, "autoTranslateAllowsCloud"),
        kept<OptionalData>(&S::providers, "translation.providers"),
        kept<OptionalText>(&S::targetLanguage, "translation.targetLanguage"),
        kept<OptionalText>(&S::secondaryLanguage, "translation.secondaryLanguage"),
        kept<FlagOr>(&S::historyEnabled, "translation.history.enabled"),
        kept<IntegerOr>(&S::historyDays, "translation.history.days"),
        kept<OptionalText>(&S::cardLayout, "translation.card.layout"),
        kept<OptionalReal>(&S::cardWidth, "translation.card.width"),
        kept<OptionalReal>(&S::cardHeight, "translation.card.height"),
        kept<OptionalReal>(&S::cardFontSize, "translation.card.fontSize"),
        kept<Flag>(&S::languageHintDismissed, "translation.languageHint.dismissed"),
        kept<Integer>(&S::languageHintShown, "translation.languageHint.shown"),
        kept<OptionalReal>(&S::clipPaneHeight, "translation.clipPane.height"),
        kept<Flag>(&S::providerOrderMigrated, "translation.providerOrder.migrated"),
        kept<OptionalText>(&S::legacyEngine, "translation.engine"),
        kept<OptionalText>(&S::legacyCloudPreset, "translation.cloud.preset"),
        kept<FlagOr>(&S::legacyDeepLFree, "translation.deepl.free"),
        kept<OptionalText>(&S::legacyCloudEndpoint, "translation.cloud.endpoint"),
        kept<OptionalText>(&S::legacyCloudModel, "translation.cloud.model"),
        kept<OptionalText>(&S::legacySelectedProvider, "translation.selectedProvider"),
        keyedFlags(&S::keyFlags, "translation.hasKey."),
    };
    return fields;
}

} // namespace tulvo
