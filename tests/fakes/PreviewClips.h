#pragma once

// Clips for the preview's tests: each is listed below the ones added before it (the first added is
// the top row), and its text, when it has one, is what the scripted store reads for it.

#include "fakes/InMemoryClipStore.h"
#include "fakes/ScriptedClipStore.h"

#include <QString>

#include <optional>

namespace tulvo {

class PreviewClips {
public:
    PreviewClips(InMemoryClipStore& history, ScriptedClipStore& scripted)
        : history_(history), scripted_(scripted)
    {
    }

    ClipItem add(ClipID id, ClipKind kind, std::optional<QString> text = std::nullopt)
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = kind;
        clip.preview = text.value_or(QStringLiteral("clip %1").arg(id)).left(40);
        clip.plainText = text;
        clip.lastUsedAt = clip.createdAt = clip.updatedAt = 10'000.0 - static_cast<double>(++added_);
        history_.add(clip);
        if (text) scripted_.setPlainText(id, text);
        return clip;
    }

private:
    InMemoryClipStore& history_;
    ScriptedClipStore& scripted_;
    int added_ = 0;
};

} // namespace tulvo
