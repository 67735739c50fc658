#include "annotation/UndoStack.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::annotation {
namespace undo_stack_test {

// A snapshot told apart by its one point element's x.
AnnotationSnapshot state(double x, std::optional<Rect> crop = std::nullopt)
{
    static const QUuid id = QUuid::createUuid();
    return {{AnnotationElement{id, AnnotationKind::text("t"), Geometry::point({x, 0}), AnnotationStyle()}},
            crop};
}

double xOf(const AnnotationSnapshot& snapshot)
{
    return snapshot.elements.front().geometry.asPoint()->x;
}

TEST(AnnotationSnapshotTest, EqualityTakesElementsAndCrop)
{
    EXPECT_EQ(state(1), state(1));
    EXPECT_NE(state(1), state(2));
    EXPECT_NE(state(1), state(1, Rect(0, 0, 10, 10)));
    EXPECT_EQ(state(1, Rect(10, 10, -10, -10)), state(1, Rect(0, 0, 10, 10)));
    EXPECT_EQ(hashValue(state(1, Rect(10, 10, -10, -10))), hashValue(state(1, Rect(0, 0, 10, 10))));
    AnnotationSnapshot restyled = state(1);
    restyled.elements.front().style.opacity = 0.5;
    EXPECT_NE(restyled, state(1));
}

TEST(UndoStackTest, ALimitBelowOneKeepsOneSnapshot)
{
    for (const int limit : {0, -5, 1}) {
        UndoStack stack(limit);
        stack.record(state(1));
        stack.record(state(2));
        const auto undone = stack.undo(state(3));
        ASSERT_TRUE(undone.has_value()) << limit;
        EXPECT_EQ(xOf(*undone), 2) << limit;
        EXPECT_FALSE(stack.undo(*undone).has_value()) << limit;
    }
}

TEST(UndoStackTest, AfterOneMoreRecordThanTheLimitExactlyTheLimitUndoes)
{
    UndoStack stack(100);
    for (int i = 0; i <= 100; ++i)
        stack.record(state(i));
    AnnotationSnapshot current = state(101);
    int undos = 0;
    while (auto undone = stack.undo(current)) {
        ++undos;
        current = *undone;
    }
    EXPECT_EQ(undos, 100);
    EXPECT_EQ(xOf(current), 1) << "the oldest, 0, was dropped";
    EXPECT_FALSE(stack.canUndo());
}

TEST(UndoStackTest, UndoAndRedoSwapTheCurrentState)
{
    UndoStack stack(10);
    EXPECT_FALSE(stack.undo(state(9)).has_value()) << "nothing to undo";
    EXPECT_FALSE(stack.canRedo()) << "a failed undo stores nothing";

    stack.record(state(1));
    const auto undone = stack.undo(state(2));
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(xOf(*undone), 1);
    EXPECT_TRUE(stack.canRedo());
    EXPECT_FALSE(stack.canUndo());

    const auto redone = stack.redo(*undone);
    ASSERT_TRUE(redone.has_value());
    EXPECT_EQ(xOf(*redone), 2) << "the state from before the undo";
    EXPECT_TRUE(stack.canUndo());
    EXPECT_FALSE(stack.redo(*redone).has_value());

    ASSERT_TRUE(stack.undo(*redone).has_value());
    ASSERT_TRUE(stack.canRedo());
    stack.record(state(5));
    EXPECT_FALSE(stack.canRedo()) << "a new edit discards the redo history";
}

TEST(UndoStackTest, TransformAllReachesBothHistories)
{
    UndoStack stack(10);
    int calls = 0;
    stack.transformAll([&](AnnotationSnapshot&) { ++calls; });
    EXPECT_EQ(calls, 0);

    stack.record(state(1));
    stack.record(state(2));
    stack.record(state(3));
    const auto undone = stack.undo(state(4)); // past: 1, 2; future: 4
    ASSERT_TRUE(undone.has_value());
    std::vector<double> seen;
    stack.transformAll([&](AnnotationSnapshot& s) {
        seen.push_back(xOf(s));
        for (AnnotationElement& e : s.elements)
            e.geometry = e.geometry.translated({100, 0});
    });
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 4}));
    const auto redone = stack.redo(*undone);
    ASSERT_TRUE(redone.has_value());
    EXPECT_EQ(xOf(*redone), 104);
    const auto back = stack.undo(*redone);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(xOf(*back), 3);
    ASSERT_TRUE(stack.undo(*back).has_value());
    EXPECT_EQ(xOf(*stack.undo(state(0))), 101);
}

} // namespace undo_stack_test
} // namespace tulvo::annotation
