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

// Steps recorded with merge ids, each a move from the state on top to `x`.
struct MergingStacks {
    UndoStack stack{10};
    AnnotationSnapshot current = state(0);

    void step(double x, int id, double now, double window = 1)
    {
        AnnotationSnapshot after = state(x);
        stack.recordMerging(current, after, id, now, window);
        current = std::move(after);
    }
    void plain(double x)
    {
        stack.record(current);
        current = state(x);
    }
    // The x of every state undo walks back through, newest first.
    std::vector<double> undoAll()
    {
        std::vector<double> seen;
        while (auto undone = stack.undo(current)) {
            current = *undone;
            seen.push_back(xOf(current));
        }
        return seen;
    }
};

TEST(UndoStackMergeTest, WhatMergesIntoTheStepOnTop)
{
    enum Between { nothing, otherStep, undoRedo, closed };
    struct Row {
        const char* label;
        int secondId;
        double secondTime;
        Between between;
        std::vector<double> undoPath;
    };
    const std::vector<Row> rows{
        {"same id, within the window", 1, 0.5, nothing, {0}},
        {"another id", 2, 0.5, nothing, {1, 0}},
        {"at the window's end", 1, 1.0, nothing, {1, 0}},
        {"closed in between", 1, 0.5, closed, {1, 0}},
        {"undone and redone in between", 1, 0.5, undoRedo, {1, 0}},
    };
    for (const Row& row : rows) {
        MergingStacks s;
        s.step(1, 1, 0);
        if (row.between == closed) s.stack.closeMerging();
        if (row.between == undoRedo) {
            s.current = *s.stack.undo(s.current);
            s.current = *s.stack.redo(s.current);
        }
        s.step(2, row.secondId, row.secondTime);
        EXPECT_EQ(s.undoAll(), row.undoPath) << row.label;
    }

    // A plain step in between: the later merging step is one of its own.
    MergingStacks s;
    s.step(1, 1, 0);
    s.plain(2);
    s.step(3, 1, 0.1);
    EXPECT_EQ(s.undoAll(), (std::vector<double>{2, 1, 0}));
}

TEST(UndoStackMergeTest, EachMergedStepRestartsTheWindow)
{
    MergingStacks s;
    for (int i = 1; i <= 5; ++i)
        s.step(i, 1, 0.8 * i);
    EXPECT_EQ(s.undoAll(), (std::vector<double>{0})) << "steps 0.8 apart, each within 1 of the last";
}

TEST(UndoStackMergeTest, AMergedStepUndoesAndRedoesWhole)
{
    MergingStacks s;
    s.plain(1);
    s.step(2, 7, 0);
    s.step(3, 7, 0.1);
    s.step(4, 7, 0.2);
    s.current = *s.stack.undo(s.current);
    EXPECT_EQ(xOf(s.current), 1);
    ASSERT_TRUE(s.stack.canRedo());
    s.current = *s.stack.redo(s.current);
    EXPECT_EQ(xOf(s.current), 4);
    EXPECT_EQ(s.undoAll(), (std::vector<double>{1, 0}));
}

TEST(UndoStackMergeTest, StepsThatChangeNothingRecordNothing)
{
    MergingStacks s;
    s.step(0, 1, 0);
    EXPECT_FALSE(s.stack.canUndo()) << "a first step that changes nothing";

    // A burst that comes back where it started leaves no step, and the redo history it cleared stays
    // cleared.
    s.plain(1);
    s.current = *s.stack.undo(s.current);
    ASSERT_TRUE(s.stack.canRedo());
    s.step(5, 1, 0);
    s.step(0, 1, 0.1);
    EXPECT_FALSE(s.stack.canUndo());
    EXPECT_FALSE(s.stack.canRedo());

    // After that a step of the same id is a new step again.
    s.step(6, 1, 0.2);
    EXPECT_EQ(s.undoAll(), (std::vector<double>{0}));
}

} // namespace undo_stack_test
} // namespace tulvo::annotation
