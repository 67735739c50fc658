#pragma once

// The services a file or colour preview is given in tests: a manual executor and main queue (work
// runs when the test says so), the shipped texts, plain file access, a thumbnail cache over a
// scripted generator and a workspace that records what it is asked.

#include "fakes/FakeFileWorkspace.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "previews/PreviewServices.h"
#include "quicklook/QuickLookThumbnail.h"
#include "system/SecurityScopedFileAccess.h"

#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::testing {

class FilePreviewFixture : public ::testing::Test {
protected:
    FilePreviewFixture()
    {
        widgetApplication();
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.clock = clock;
        services.texts = texts.get();
        services.fileAccess = access;
        services.thumbnails = thumbnails;
        services.workspace = &workspace;
    }

    // Runs background work and the answers it sends back until nothing is left.
    void settle()
    {
        for (;;) {
            const int ran = executor->runAll();
            mainQueue->runPending();
            if (ran == 0 && executor->pending() == 0) {
                mainQueue->runPending();
                if (executor->pending() == 0) return;
            }
        }
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    std::shared_ptr<SecurityScopedFileAccess> access = std::make_shared<SecurityScopedFileAccess>();
    // What the thumbnailer makes: by default a 400 x 300 picture of the content.
    QuickLookThumbnailCache::Generator generate = [](const QString&, double, double) {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(40, 120, 200));
        return QuickLookThumbnail::Result{image, false};
    };
    int generated = 0;
    std::shared_ptr<QuickLookThumbnailCache> thumbnails =
        std::make_shared<QuickLookThumbnailCache>([this](const QString& path, double maxPixel, double scale) {
            ++generated;
            return generate(path, maxPixel, scale);
        });
    FakeFileWorkspace workspace;
    PreviewServices services;
};

} // namespace tulvo::testing
