#pragma once

// Clips for the preview's tests: each is listed below the ones added before it (the first added is
// the top row), and its text, when it has one, is what the store reads for it.

#include "fakes/InMemoryClipStore.h"

#include <QString>

#include <optional>

namespace tulvo {

class PreviewClips {
public:
    explicit PreviewClips(InMemoryClipStore& store) : m_store(store) {}

    ClipItem add(ClipID id, ClipKind kind, std::optional<QString> text = std::nullopt)
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = kind;
        clip.preview = text.value_or(QStringLiteral("clip %1").arg(id)).left(40);
        clip.plainText = text;
        clip.lastUsedAt = clip.createdAt = clip.updatedAt = 10'000.0 - static_cast<double>(++m_added);
        m_store.add(clip);
        if (text) m_store.setPlainText(id, text);
        return clip;
    }

private:
    InMemoryClipStore& m_store;
    int m_added = 0;
};

} // namespace tulvo
