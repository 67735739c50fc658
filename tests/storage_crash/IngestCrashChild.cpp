// Ingests text clips into the history database in the given folder until it is killed. After each
// ingest that returned success it prints the clip's id and content hash on one line and flushes, so
// the parent knows which clips must survive the kill.

#include "core/Clock.h"
#include "core/ContentHash.h"
#include "core/UTI.h"
#include "storage/AttachmentStore.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QDir>
#include <QUuid>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    auto pool = tulvo::TulvoDatabase::makePool(folder.filePath(QStringLiteral("Tulvo.sqlite")));
    if (!pool) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(pool.error().description()));
        return 1;
    }
    if (auto migrated = tulvo::Migrations::migrate(**pool); !migrated) {
        std::fprintf(stderr, "migrate failed: %s\n", qPrintable(migrated.error().description()));
        return 1;
    }
    folder.mkpath(QStringLiteral("thumbs"));
    auto attachments = tulvo::AttachmentStore::open(folder.filePath(QStringLiteral("attachments")));
    if (!attachments) {
        std::fprintf(stderr, "attachments failed: %s\n", qPrintable(attachments.error().description()));
        return 1;
    }
    tulvo::ClipStoreSQLite store(*pool, std::make_shared<tulvo::SystemClock>(),
                                 folder.filePath(QStringLiteral("thumbs")), *attachments);
    // A run id keeps the texts of successive runs on one database apart.
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const tulvo::SystemClock clock;
    for (long i = 0;; ++i) {
        tulvo::CapturedClip clip;
        clip.kind = tulvo::ClipKind::text;
        // Every tenth clip is large enough to go to the attachment store.
        const QString text = QStringLiteral("%1 clip %2 ").arg(run).arg(i).repeated(i % 10 == 0 ? 2000 : 1);
        clip.representations.push_back({tulvo::UTI::plainText, text.toUtf8()});
        clip.plainText = text;
        clip.preview = text.left(100);
        clip.contentHash = tulvo::ContentHash::text(text);
        clip.totalBytes = clip.representations.front().byteSize();
        clip.capturedAt = clock.now();
        auto stored = store.ingest(clip);
        if (!stored) {
            std::fprintf(stderr, "ingest failed: %s\n", qPrintable(stored.error().description()));
            return 1;
        }
        std::printf("%lld %s\n", static_cast<long long>(stored->id), qPrintable(stored->contentHash));
        std::fflush(stdout);
    }
}
