#pragma once

// Ending the program, as a feature's Quit command asks for it; the application answers by stopping
// every module in order.
//
// Main thread.

namespace tulvo {

class ApplicationQuitting {
public:
    virtual ~ApplicationQuitting() = default;
    virtual void quit() = 0;
};

} // namespace tulvo
