#pragma once

// Asks before capture files go to the trash: a warning box with the trash button as the default, a
// cancel button and the check box that stops further confirmations. It does not block: the answer
// comes back when the user closes the box.
//
// Main thread.

#include "capture/CaptureDeletion.h"

namespace tulvo {

class QtCaptureDeletionConfirmation final : public CaptureDeletion::Confirming {
public:
    void confirm(const CaptureDeletion::Confirmation& confirmation,
                 std::function<void(CaptureDeletion::Reply)> answer) override;
};

} // namespace tulvo
