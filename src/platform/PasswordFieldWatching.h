#pragma once

// Whether the field that has the keyboard focus now, in whichever application, is a password field.
// Shared by the features that must not show or keep what is typed there: the key pill of
// presentations and recordings hides the characters, text expansion stops listening.

namespace tulvo {

class PasswordFieldWatching {
public:
    virtual ~PasswordFieldWatching() = default;

    // Main thread; answers at once from what the watcher last learnt, never waiting on anyone.
    virtual bool passwordFieldFocused() const = 0;

protected:
    PasswordFieldWatching() = default;
    PasswordFieldWatching(const PasswordFieldWatching&) = default;
    PasswordFieldWatching& operator=(const PasswordFieldWatching&) = default;
};

} // namespace tulvo
