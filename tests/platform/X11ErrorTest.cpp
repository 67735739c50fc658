#include "platform/x11/X11Error.h"

#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(X11Error, EveryKindHasItsTextInTheLanguageTables)
{
    const auto texts = shippedLocalization();
    for (const X11Error::Kind kind : allCases<X11Error::Kind>()) {
        const X11Error error{kind, u":7"_qs};
        SCOPED_TRACE(error.description().toStdString());
        EXPECT_EQ(error.localizationKey(), u"error.x11."_qs + rawName(kind));
        const QString message = error.message(*texts);
        EXPECT_NE(message, error.localizationKey());
        EXPECT_FALSE(message.contains(u"%@"_qs)) << message.toStdString();
    }
}

TEST(X11Error, NamesTheDisplayWhereItMatters)
{
    const auto texts = shippedLocalization();
    const X11Error unreachable{X11Error::Kind::connect, u"no display here"_qs};
    EXPECT_EQ(unreachable.message(*texts), u"Cannot connect to the X display \"no display here\""_qs);
    EXPECT_EQ(unreachable.description(), u"connect (no display here)"_qs);
    EXPECT_EQ((X11Error{X11Error::Kind::noScreen, u":3"_qs}).message(*texts),
              u"The X display \":3\" has no such screen"_qs);
    const X11Error silent{X11Error::Kind::noAnswer, {}};
    EXPECT_EQ(silent.message(*texts), u"The X display did not answer"_qs);
    EXPECT_EQ(silent.description(), u"noAnswer"_qs);
}

} // namespace tulvo::testing
