#pragma once

// Whether the user may be typing a password now, for the features that show what is typed (the key
// pill of presentations and recordings): they then show shortcuts and special keys only, never
// characters. The X11 layer answers yes while another client holds the keyboard grab (pinentry and
// polkit agents grab it for their passphrase) or the focused accessible is a password field.

namespace tulvo {

class PasswordEntryProbing {
public:
    virtual ~PasswordEntryProbing() = default;

    // Main thread; answers at once. Errs towards yes when it cannot tell.
    virtual bool passwordMayBeTyped() = 0;

protected:
    PasswordEntryProbing() = default;
    PasswordEntryProbing(const PasswordEntryProbing&) = default;
    PasswordEntryProbing& operator=(const PasswordEntryProbing&) = default;
};

} // namespace tulvo
