#pragma once

// A zoom display that records what it was asked to show; the record outlives the display, which
// belongs to the session state under test.

#include "pinsession/PinnedImageZoomHUDPresenting.h"

#include <memory>
#include <vector>

namespace tulvo {

class FakePinnedImageZoomHUDPresenting : public PinnedImageZoomHUDPresenting {
public:
    struct Record {
        struct Shown {
            int percent = 0;
            QPointF anchor;

            bool operator==(const Shown&) const = default;
        };
        std::vector<Shown> shows;
        int hides = 0;
    };

    explicit FakePinnedImageZoomHUDPresenting(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    void show(int percent, const QPointF& anchor) override { m_record->shows.push_back({percent, anchor}); }
    void hide() override { ++m_record->hides; }

private:
    std::shared_ptr<Record> m_record;
};

} // namespace tulvo
