#pragma once

// The services of the media previews in the test's hands: a manual main queue and executor, the
// shipped texts, user defaults in a folder of the test, and players that play nothing, each kept
// in view so that the test plays the platform's part.

#include "fakes/FakeMediaPlayer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "previews/PreviewServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::media_preview_testing {

class MediaPreviewFixture : public ::testing::Test {
protected:
    // Makes the fixture's players and keeps each in view.
    struct FixturePlayers final : MediaPlayerMaking {
        explicit FixturePlayers(MediaPreviewFixture& fixture) : fixture(fixture) {}
        std::unique_ptr<MediaPlayer> makePlayer() override
        {
            auto player = std::make_unique<testing::FakeMediaPlayer>();
            fixture.players.push_back(player.get());
            fixture.destroyed.push_back(std::make_unique<bool>(false));
            player->destroyed = fixture.destroyed.back().get();
            return player;
        }
        MediaPreviewFixture& fixture;
    };

    MediaPreviewFixture()
    {
        testing::widgetApplication();
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.clock = clock;
        services.texts = texts.get();
        services.settings = settings.service.get();
        services.players = std::make_shared<FixturePlayers>(*this);
    }

    // Runs the background work and the answers it sends to the main thread until nothing is left.
    void settle()
    {
        for (int round = 0; round < 10; ++round) {
            while (executor->runNext()) {
            }
            mainQueue->runPending();
        }
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    testing::FakeMediaPlayer& lastPlayer() { return *players.back(); }
    bool wasDestroyed(std::size_t index) const { return *destroyed.at(index); }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    settings_testing::SettingsRig settings;
    PreviewServices services;
    // Every player made, oldest first; a player's entry stays after it is gone (see `destroyed`).
    std::vector<testing::FakeMediaPlayer*> players;
    std::vector<std::unique_ptr<bool>> destroyed;
};

} // namespace tulvo::media_preview_testing
