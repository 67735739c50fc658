#pragma once

// Clips for the preview's tests: each is listed below the ones added before it (the first added is
// the top row), and its text, when it has one, is what the store reads for it.

#include "fakes/InMemoryClipStore.h"

#include <QString>

#include <optional>

namespace tulvo {

class PreviewClips {
public:
    explicit PreviewClips(InMemoryClipStore& store) : store_(store) {}

    ClipItem add(ClipID id, ClipKind kind, std::optional<QString> text = std::nullopt)
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = kind;
        clip.preview = text.value_or(QStringLiteral("clip %1").arg(id)).left(40);
        clip.plainText = text;
        clip.lastUsedAt = clip.createdAt = clip.updatedAt = 10'000.0 - static_cast<double>(++added_);
        store_.add(clip);
        if (text) store_.setPlainText(id, text);
        return clip;
    }

private:
    InMemoryClipStore& store_;
    int added_ = 0;
};

} // namespace tulvo
