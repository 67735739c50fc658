#pragma once

// A save dialog that answers with a preset path (none: the user cancelled), at once or when the
// test says so. Each request is kept.

#include "annotation/AnnotationFileSaver.h"

#include <utility>
#include <vector>

namespace tulvo {

class FakeAnnotationSaveDialog final : public AnnotationSaveDialog {
public:
    struct Asked {
        QString folder;
        QString suggestedName;
    };

    void askForPNGPath(const QString& folder, const QString& suggestedName,
                       std::function<void(std::optional<QString>)> done) override
    {
        asked.push_back({folder, suggestedName});
        if (holdsAnswers) {
            held.push_back(std::move(done));
            return;
        }
        done(answer);
    }

    // Gives the held answers, oldest first.
    void answerHeld()
    {
        for (auto& done : std::exchange(held, {}))
            done(answer);
    }

    std::optional<QString> answer;
    bool holdsAnswers = false;
    std::vector<Asked> asked;
    std::vector<std::function<void(std::optional<QString>)>> held;
};

} // namespace tulvo
