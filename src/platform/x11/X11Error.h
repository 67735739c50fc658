#pragma once

// Why the X server could not be used: the error of every opening of an X11 connection. The platform
// only names what went wrong; the caller words it for people, from the language tables (the key
// "error.x11.<raw name>", with the display where that matters).

#include "core/NameTable.h"

#include <QString>

namespace tulvo {

class Localizer;

struct X11Error {
    enum class Kind {
        noDisplay,     // no display was named and $DISPLAY is empty
        connect,       // the display could not be reached
        noScreen,      // the display has no such screen
        noXFixes,      // the server lacks the XFIXES extension
        oldXFixes,     // the server's XFIXES is older than version 1
        noAnswer,      // the server did not answer a request
        createWindow,  // the server refused a window of ours
        watchClipboard // the server refused to report clipboard changes
    };

    Kind kind = Kind::noAnswer;
    // The display asked for ($DISPLAY when none was named), for `connect` and `noScreen`.
    QString display;

    bool operator==(const X11Error&) const = default;

    // The key of the error's text in the language tables.
    QString localizationKey() const;
    // The error in words, from `texts`.
    QString message(const Localizer& texts) const;
    // For logs and test failures: the raw name, and the display where it matters.
    QString description() const;
};

inline constexpr auto kX11ErrorKindNames = makeNameTable<X11Error::Kind>({
    {X11Error::Kind::noDisplay, u"noDisplay"},
    {X11Error::Kind::connect, u"connect"},
    {X11Error::Kind::noScreen, u"noScreen"},
    {X11Error::Kind::noXFixes, u"noXFixes"},
    {X11Error::Kind::oldXFixes, u"oldXFixes"},
    {X11Error::Kind::noAnswer, u"noAnswer"},
    {X11Error::Kind::createWindow, u"createWindow"},
    {X11Error::Kind::watchClipboard, u"watchClipboard"},
});
constexpr const auto& nameTable(std::type_identity<X11Error::Kind>)
{
    return kX11ErrorKindNames;
}

} // namespace tulvo
