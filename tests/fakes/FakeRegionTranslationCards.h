#pragma once

// The capture side's translation seams for tests: cards that keep what they were asked to show, an
// engine check the test switches, and pins that keep their payloads.

#include "translation/RegionTranslationCards.h"

#include <vector>

namespace tulvo {

class FakeRegionTranslationCards final : public RegionTranslationCards {
public:
    struct Presented {
        QImage image;
        QRectF screenRect;
        Actions actions;
    };

    void present(const QImage& image, const QRectF& screenRect, Actions actions) override
    {
        presented.push_back({image, screenRect, std::move(actions)});
    }
    void dismissTransient() override { ++transientDismissals; }
    void setHostActions(std::function<std::optional<Actions>()> actions) override
    {
        hostActions = std::move(actions);
    }

    std::vector<Presented> presented;
    int transientDismissals = 0;
    std::function<std::optional<Actions>()> hostActions;
};

class FakeTranslationAvailability final : public TranslationAvailabilityCheck {
public:
    bool isAvailable() const override { return available; }
    QString unavailableReasonKey() const override { return reasonKey; }

    bool available = true;
    QString reasonKey = QStringLiteral("translate.unavailable.needsKey");
};

class FakeTranslationTextPinning final : public TranslationTextPinning {
public:
    struct Pinned {
        QString text;
        QString title;
        std::optional<QRectF> frame;
    };
    void pinText(const QString& text, const QString& title, const std::optional<QRectF>& frame) override
    {
        pinned.push_back({text, title, frame});
    }
    std::vector<Pinned> pinned;
};

} // namespace tulvo
