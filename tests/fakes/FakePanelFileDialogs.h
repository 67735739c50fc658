#pragma once

// Open and save dialogs that answer with a preset path (none: the user cancelled). Each request is
// kept; the answer is given at once, or held until the test gives it.

#include "panel/PanelFileDialogs.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

class FakePanelFileDialogs final : public PanelFileDialogs {
public:
    struct Shown {
        bool save = false;
        FileDialogRequest request;
    };

    void save(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) override
    {
        show(true, request, std::move(done));
    }
    void open(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) override
    {
        show(false, request, std::move(done));
    }

    // Gives the held answers, oldest first.
    void answerHeld()
    {
        auto held = std::exchange(m_held, {});
        for (auto& done : held)
            done(answer);
    }

    // What the dialogs answer with.
    std::optional<QString> answer;
    // False: answers wait for answerHeld().
    bool answersAtOnce = true;
    std::vector<Shown> shown;

private:
    void show(bool save, const FileDialogRequest& request, std::function<void(std::optional<QString>)> done)
    {
        shown.push_back({save, request});
        if (answersAtOnce)
            done(answer);
        else
            m_held.push_back(std::move(done));
    }

    std::vector<std::function<void(std::optional<QString>)>> m_held;
};

} // namespace tulvo
