#pragma once

// Why a start-up step could not do its work, in words for people; the launch log's step lines show it.

#include <QString>

namespace tulvo {

struct StartupFailure {
    QString message;

    QString description() const { return message; }
};

} // namespace tulvo
