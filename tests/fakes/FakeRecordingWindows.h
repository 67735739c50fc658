#pragma once

// The windows of a screen recording for tests: every window made is kept with what it was told, so a
// test sees where the session put its border and heads-up display, presses the display's buttons
// through the actions it was given, and finishes or cancels countdowns (FakeCaptureCountdown).

#include "FakeCaptureCountdowns.h"
#include "recordingsession/RecordingWindows.h"

#include <memory>
#include <vector>

namespace tulvo {

class FakeRecordingBorderWindow final : public RecordingBorderWindow {
public:
    explicit FakeRecordingBorderWindow(const QRectF& around) : region(around) {}

    void move(const QRectF& to) override
    {
        region = to;
        ++moves;
    }
    void setPaused(bool value) override
    {
        paused = value;
        pauseCalls.push_back(value);
    }
    void close() override { onScreen = false; }

    QRectF region;
    int moves = 0;
    bool paused = false;
    std::vector<bool> pauseCalls;
    bool onScreen = true;
};

class FakeRecordingHUDPanel final : public RecordingHUDPanel {
public:
    void show(const QRectF& near, std::shared_ptr<RecordingHUDModel> shownModel,
              RecordingHUDActions shownActions) override
    {
        ++shows;
        region = near;
        model = std::move(shownModel);
        actions = std::move(shownActions);
        onScreen = true;
        placedSide = Side::below;
    }
    void reposition(const QRectF& near) override
    {
        if (!onScreen) return;
        region = near;
        ++repositions;
    }
    void close() override
    {
        onScreen = false;
        model.reset();
    }
    std::optional<QRectF> frame() const override
    {
        if (!onScreen) return std::nullopt;
        return QRectF(region.center().x() - 210, region.bottom() + 12, 420, 46);
    }
    std::optional<Side> side() const override { return shows > 0 ? std::optional(placedSide) : std::nullopt; }

    int shows = 0;
    int repositions = 0;
    bool onScreen = false;
    QRectF region;
    Side placedSide = Side::below;
    std::shared_ptr<RecordingHUDModel> model;
    RecordingHUDActions actions;
};

class FakeRecordingProgressHUD final : public RecordingProgressHUD {
public:
    explicit FakeRecordingProgressHUD(const QString& text) : caption(text) {}

    void show() override
    {
        ++shows;
        onScreen = true;
    }
    void update(double fraction) override { fractions.push_back(fraction); }
    void close() override
    {
        if (onScreen) ++closes;
        onScreen = false;
    }

    QString caption;
    int shows = 0;
    int closes = 0;
    bool onScreen = false;
    std::vector<double> fractions;
};

class FakeRecordingWindowFactory final : public RecordingWindowFactory {
public:
    std::shared_ptr<CaptureCountdown> makeCountdown() override
    {
        countdowns.push_back(std::make_shared<FakeCaptureCountdown>());
        return countdowns.back();
    }
    std::unique_ptr<RecordingBorderWindow> makeBorderWindow(const QRectF& region) override
    {
        auto window = std::make_unique<FakeRecordingBorderWindow>(region);
        borders.push_back(window.get());
        return window;
    }
    std::unique_ptr<RecordingHUDPanel> makeHUDPanel() override
    {
        auto panel = std::make_unique<FakeRecordingHUDPanel>();
        panels.push_back(panel.get());
        return panel;
    }
    std::unique_ptr<RecordingProgressHUD> makeProgressHUD(const QString& caption) override
    {
        auto hud = std::make_unique<FakeRecordingProgressHUD>(caption);
        progressHUDs.push_back(hud.get());
        return hud;
    }

    // Everything made, oldest first. The windows are owned by whoever asked for them: a test reads
    // one only while its owner keeps it.
    std::vector<std::shared_ptr<FakeCaptureCountdown>> countdowns;
    std::vector<FakeRecordingBorderWindow*> borders;
    std::vector<FakeRecordingHUDPanel*> panels;
    std::vector<FakeRecordingProgressHUD*> progressHUDs;
};

} // namespace tulvo
