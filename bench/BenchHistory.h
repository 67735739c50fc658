#pragma once

// A real history over a database folder of its own, for the benchmarks that store image clips and
// have them read by the text-recognition coordinator.

#include "core/Clock.h"
#include "storage/AttachmentStore.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tulvo::bench_history {

struct History {
    QTemporaryDir folder;
    std::shared_ptr<ClipStoreSQLite> store;

    History()
    {
        auto pool = TulvoDatabase::makePool(QDir(folder.path()).filePath(QStringLiteral("Tulvo.sqlite")));
        if (!pool || !Migrations::migrate(**pool)) {
            std::fprintf(stderr, "cannot open the benchmark database\n");
            std::abort();
        }
        const QString thumbs = QDir(folder.path()).filePath(QStringLiteral("thumbs"));
        QDir().mkpath(thumbs);
        auto attachments = AttachmentStore::open(QDir(folder.path()).filePath(QStringLiteral("attachments")));
        if (!attachments) std::abort();
        store =
            std::make_shared<ClipStoreSQLite>(*pool, std::make_shared<SystemClock>(), thumbs, *attachments);
    }

    // Whether some image clip still waits for its text to be read.
    bool anyPending() const
    {
        const auto pending = store->imageClipsNeedingOCR(1);
        return !pending || !pending->empty();
    }
};

} // namespace tulvo::bench_history
