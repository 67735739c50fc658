#pragma once

// Answers every request of the panel's model and records what was asked, for tests of the panel.
// `requests()` hands the model all of them, with the features the test names (the optional requests
// only for those features).

#include "core/MainQueue.h"
#include "panel/PanelRequests.h"
#include "pin/PinnedContentViews.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace tulvo {

// A place of the settings window as a failed expectation shows it: "clipboard/categories#anchor".
inline void PrintTo(const SettingsTarget& target, std::ostream* out)
{
    *out << rawName(target.section).toStdString();
    if (target.clipboardSubTab) *out << '/' << rawName(*target.clipboardSubTab).toStdString();
    if (target.translationSubTab) *out << '/' << rawName(*target.translationSubTab).toStdString();
    if (target.anchor) *out << '#' << rawName(*target.anchor).toStdString();
    if (target.shortcutID) *out << " row " << target.shortcutID->toStdString();
}

class FakePanelRequests final : public PanelClipboard,
                                public PanelPasting,
                                public PanelWindowRequests,
                                public TextExpansionRules,
                                public CategorySyncing,
                                public PasteQueueStarting,
                                public PinRequesting,
                                public AnnotationRequesting,
                                public QuickLookRequesting,
                                public SettingsWindowOpening {
public:
    struct Paste {
        ClipItem clip;
        bool plainText = false;
        bool operator==(const Paste&) const = default;
    };

    // Every feature the panel's requests name.
    static FeatureSet allFeatures()
    {
        return {Feature::pasteQueue, Feature::textExpansion,  Feature::quickLook,        Feature::pinning,
                Feature::annotation, Feature::settingsWindow, Feature::clipboardSettings};
    }
    // All of them but `absent` and what cannot be there without it: no settings window, no page of
    // it to open either.
    static FeatureSet allFeaturesWithout(Feature absent)
    {
        FeatureSet features = allFeatures();
        features.remove(absent);
        if (absent == Feature::settingsWindow) features.remove(Feature::clipboardSettings);
        return features;
    }

    PanelRequests requests(FeatureSet features = allFeatures())
    {
        PanelRequests requests;
        requests.features = features;
        requests.clipboard = this;
        requests.pasting = this;
        requests.window = this;
        requests.textExpansion = this;
        requests.categorySync = this;
        if (features.has(Feature::pasteQueue)) requests.pasteQueue = this;
        if (features.has(Feature::pinning)) requests.pinning = this;
        if (features.has(Feature::annotation)) requests.annotation = this;
        if (features.has(Feature::quickLook)) requests.quickLook = this;
        if (features.has(Feature::settingsWindow)) requests.settings = this;
        return requests;
    }

    // The clipboard: writes are recorded and answered with `clipboardTakesWrites`; raw reads answer
    // `rawClipboard` at once, or on the next turn of `rawReadsAnswerOn` when that is set.
    bool writeClip(const std::vector<Representation>& representations) override
    {
        clipboardWrites.push_back(representations);
        return clipboardTakesWrites;
    }
    void readRaw(std::function<void(RawPasteboard)> done) override
    {
        if (rawReadsAnswerOn) {
            rawReadsAnswerOn->async([this, done = std::move(done)] { done(rawClipboard); });
            return;
        }
        done(rawClipboard);
    }

    void paste(const ClipItem& clip, bool plainText) override { pastes.push_back({clip, plainText}); }
    void pasteCombinedText(const QString& text) override { combinedTexts.push_back(text); }
    void pasteSegments(const std::vector<MultiPasteSegment>& segments) override
    {
        segmentPastes.push_back(segments);
    }

    void closePanel(bool slowSlide) override { closeRequests.push_back(slowSlide); }
    QWindow* dialogParent() const override { return parentWindow; }

    void rulesChanged() override { ++expansionReloads; }

    void manualCategoriesUpserted(const std::vector<FilterCategory>& categories) override
    {
        upsertedCategories.push_back(categories);
    }
    void manualCategoryDeleted(const QString& categoryID) override
    {
        deletedCategories.push_back(categoryID);
    }

    void startPasteQueue(const std::vector<ClipItem>& clips) override { pasteQueues.push_back(clips); }

    void pinImages(const std::vector<PinnedContentPayload>& payloads) override
    {
        pinnedImages.push_back(payloads);
    }
    void pinToDesktop(const std::vector<PinnedContentPayload>& payloads) override
    {
        pinnedToDesktop.push_back(payloads);
    }
    void pinStartingAt(const PinnedContentPayload& payload, const std::optional<QRectF>& frame) override
    {
        pinnedStartingAt.emplace_back(payload, frame);
    }
    void pinClipboardContent() override { ++clipboardPins; }
    void toggleAllPinsHidden() override { ++pinVisibilityToggles; }
    // The application's answer: the kinds a pin window has a view for.
    bool hasPinnedView(const ClipItem& clip) const override
    {
        return PinnedContentViews::showsClip(clip.kind, clip.subkind);
    }

    void annotate(const QImage& image) override { annotatedImages.push_back(image); }

    // The provider is asked at once, and what it hands over is kept.
    void toggleQuickLook(QuickLookController::PayloadProvider payload) override
    {
        ++quickLookToggles;
        payload([this](QuickLookPayload given) { quickLookPayloads.push_back(std::move(given)); });
    }

    void openSettings(const SettingsTarget& target) override { settingsOpenings.push_back(target); }

    // The clips pasted one by one, each with whether it was pasted as plain text.
    std::vector<std::pair<std::int64_t, bool>> pasted() const
    {
        std::vector<std::pair<std::int64_t, bool>> ids;
        for (const Paste& paste : pastes)
            ids.emplace_back(paste.clip.id, paste.plainText);
        return ids;
    }

    bool clipboardTakesWrites = true;
    RawPasteboard rawClipboard;
    std::shared_ptr<MainQueue> rawReadsAnswerOn;
    QWindow* parentWindow = nullptr;

    std::vector<std::vector<Representation>> clipboardWrites;
    std::vector<Paste> pastes;
    std::vector<QString> combinedTexts;
    std::vector<std::vector<MultiPasteSegment>> segmentPastes;
    std::vector<bool> closeRequests;
    int expansionReloads = 0;
    std::vector<std::vector<FilterCategory>> upsertedCategories;
    std::vector<QString> deletedCategories;
    std::vector<std::vector<ClipItem>> pasteQueues;
    std::vector<std::vector<PinnedContentPayload>> pinnedImages;
    std::vector<std::vector<PinnedContentPayload>> pinnedToDesktop;
    std::vector<std::pair<PinnedContentPayload, std::optional<QRectF>>> pinnedStartingAt;
    int clipboardPins = 0;
    int pinVisibilityToggles = 0;
    std::vector<QImage> annotatedImages;
    int quickLookToggles = 0;
    std::vector<QuickLookPayload> quickLookPayloads;
    // Where the settings window was asked to open, in order.
    std::vector<SettingsTarget> settingsOpenings;
};

} // namespace tulvo
