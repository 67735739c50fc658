#pragma once

// A table of values stored under one key each, the way an earlier version or a hand edit may have left
// them, and what an area's record loads from each: the checks of a record's fallbacks and clamps.

#include "fakes/SettingsRig.h"
#include "settings/SettingsRecord.h"
#include "settings/UserDefaults.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace tulvo::settings_testing {

template <SettingsRecord R> struct StoredValueCase {
    const char* name;
    const char* key;
    UserDefaults::Value value;
    // How the loaded record differs from one loaded from an untouched file; none: it does not.
    std::function<void(R&)> expect;
};

// Loads the record from a file that holds only each case's value, as a relaunch does, and compares it
// with the record of an untouched file changed as the case expects.
template <SettingsRecord R> void expectStoredValuesLoad(std::span<const StoredValueCase<R>> cases)
{
    for (const StoredValueCase<R>& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig untouched;
        R expected = untouched.reloaded<R>();
        if (c.expect) c.expect(expected);
        SettingsRig rig;
        rig.defaults->setObject(QString::fromLatin1(c.key), c.value);
        rig.reopen();
        EXPECT_EQ(rig.service->current<R>(), expected);
    }
}

} // namespace tulvo::settings_testing
