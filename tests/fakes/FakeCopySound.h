#pragma once

// A copy sound that makes no noise and counts how often it was played.

#include "multimedia/CopySound.h"

#include <memory>

namespace tulvo::testing {

class FakeCopySound final : public CopySound {
public:
    struct Plays {
        int count = 0;
    };

    explicit FakeCopySound(std::shared_ptr<Plays> plays) : m_plays(std::move(plays)) {}
    void play() override { ++m_plays->count; }

private:
    std::shared_ptr<Plays> m_plays;
};

} // namespace tulvo::testing
