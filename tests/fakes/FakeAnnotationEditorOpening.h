#pragma once

// An editor that only records what it was opened on; the test answers with `finish`.

#include "annotation/AnnotationEditorOpening.h"

#include <vector>

namespace tulvo {

class FakeAnnotationEditorOpening final : public AnnotationEditorOpening {
public:
    struct Opened {
        QImage image;
        double scale = 1;
        std::function<void(const AnnotationResult&)> onResult;
        SavePreparation prepareSave;
    };

    void present(const QImage& image, double scale, std::function<void(const AnnotationResult&)> onResult,
                 SavePreparation prepareSave) override
    {
        opened.push_back({image, scale, std::move(onResult), std::move(prepareSave)});
    }

    // The last opened editor ends with `result`.
    void finish(const AnnotationResult& result) { opened.back().onResult(result); }

    std::vector<Opened> opened;
};

} // namespace tulvo
