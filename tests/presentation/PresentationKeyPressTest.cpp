#include "presentation/PresentationKeyPress.h"

#include "platform/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace tulvo::presentation_key_press_testing {

TEST(PresentationKeyPress, KeysOfEitherSourceReadTheSame)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        PresentationKeyPress expected;
    };
    const Case cases[] = {
        {Qt::Key_P, Qt::NoModifier, {35, 0, u"p"_qs}},
        {Qt::Key_E, Qt::ShiftModifier, {14, KeyFlags::shift, u"E"_qs}},
        {Qt::Key_S,
         Qt::ControlModifier | Qt::ShiftModifier,
         {1, KeyFlags::command | KeyFlags::shift, u"S"_qs}},
        {Qt::Key_BraceRight,
         Qt::ControlModifier | Qt::ShiftModifier,
         {30, KeyFlags::command | KeyFlags::shift, u"}"_qs}},
        {Qt::Key_BracketLeft, Qt::ControlModifier, {33, KeyFlags::command, u"["_qs}},
        {Qt::Key_4, Qt::NoModifier, {21, 0, u"4"_qs}},
        {Qt::Key_Z, Qt::MetaModifier | Qt::AltModifier, {6, KeyFlags::control | KeyFlags::option, u"z"_qs}},
        {Qt::Key_Escape, Qt::NoModifier, {KeyCodes::escape, 0, {}}},
        {Qt::Key_Backtab, Qt::ShiftModifier, {KeyCodes::tab, KeyFlags::shift, {}}},
        {Qt::Key_Delete, Qt::NoModifier, {117, 0, {}}},
        {Qt::Key_Up, Qt::KeypadModifier, {KeyCodes::upArrow, PresentationKeyPress::kNumericPad, {}}},
        {Qt::Key_F5, Qt::NoModifier, {0, 0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qtKey);
        const PresentationKeyPress press = PresentationKeyPress::fromQtKey(c.qtKey, c.modifiers);
        EXPECT_EQ(press, c.expected);
        // The desktop-wide watcher reports the same key by its code.
        if (press.keyCode != 0 || !press.characters.isEmpty()) {
            EXPECT_EQ(PresentationKeyPress::fromKeyCode(press.keyCode, press.flags), c.expected);
        }
    }
}

} // namespace tulvo::presentation_key_press_testing
