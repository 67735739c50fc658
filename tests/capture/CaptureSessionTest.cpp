#include "capture/CaptureSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::capture_session_testing {

using Kind = CaptureSession::Kind;
using Source = CaptureSession::Source;
using State = CaptureSession::State;
using Chrome = CaptureSession::Chrome;
using Step = CaptureSession::Step;

enum class Op {
    beginGrab,
    endGrab,
    record,
    countDown,
    launch,
    pause,
    resume,
    finish,
    stop,
    complete,
    cancel
};

Step perform(CaptureSession& session, Op op)
{
    switch (op) {
    case Op::beginGrab: return session.beginGrab();
    case Op::endGrab: return session.endGrab();
    case Op::record: return session.record();
    case Op::countDown: return session.countDown();
    case Op::launch: return session.launch();
    case Op::pause: return session.pause();
    case Op::resume: return session.resume();
    case Op::finish: return session.finish();
    case Op::stop: return session.stop();
    case Op::complete: return session.complete();
    case Op::cancel: return session.cancel();
    }
    return {};
}

struct Move {
    Op op;
    Step step;
    State after;
};

constexpr Step kRefused{false, Chrome::keep};
constexpr Step kKeep{true, Chrome::keep};
constexpr Step kHide{true, Chrome::hide};
constexpr Step kShow{true, Chrome::show};

struct SessionCase {
    const char* name;
    Kind kind;
    Source source;
    std::vector<Move> moves;
    std::int64_t frames;
};

class CaptureSessionPathTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(CaptureSessionPathTest, EachStepMovesTheStateAndTheChromeAsTheKindAsks)
{
    const SessionCase& example = GetParam();
    CaptureSession session;
    ASSERT_EQ(session.start(example.kind, example.source), kKeep);
    EXPECT_EQ(session.state(), State::preparing);
    for (std::size_t index = 0; index < example.moves.size(); ++index) {
        const Move& move = example.moves[index];
        EXPECT_EQ(perform(session, move.op), move.step) << "move " << index;
        EXPECT_EQ(session.state(), move.after) << "move " << index;
    }
    // Whatever the path, an ended session has its chrome back and takes a new start.
    EXPECT_FALSE(session.isRunning());
    EXPECT_FALSE(session.isChromeHidden());
    EXPECT_EQ(session.frames(), example.frames);
    EXPECT_EQ(session.start(Kind::still, Source::region), kKeep);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CaptureSessionPathTest,
    ::testing::Values(
        // The picture is taken as the overlay opens; the chrome stays away while the user selects.
        SessionCase{"stillRegion",
                    Kind::still,
                    Source::region,
                    {{Op::beginGrab, kHide, State::selecting},
                     {Op::endGrab, kKeep, State::selecting},
                     {Op::record, kRefused, State::selecting},
                     {Op::pause, kRefused, State::selecting},
                     {Op::stop, kRefused, State::selecting},
                     {Op::finish, kShow, State::finishing},
                     {Op::complete, kKeep, State::done}},
                    0},
        SessionCase{"stillDisplay",
                    Kind::still,
                    Source::display,
                    {{Op::beginGrab, kHide, State::capturing},
                     {Op::beginGrab, kRefused, State::capturing},
                     {Op::finish, kShow, State::finishing},
                     {Op::finish, kRefused, State::finishing},
                     {Op::complete, kKeep, State::done}},
                    0},
        SessionCase{"cancelledWhileSelecting",
                    Kind::still,
                    Source::window,
                    {{Op::beginGrab, kHide, State::selecting}, {Op::cancel, kShow, State::cancelled}},
                    0},
        // A countdown given up: nothing was hidden, nothing comes back.
        SessionCase{"cancelledWhilePreparing",
                    Kind::still,
                    Source::region,
                    {{Op::complete, kRefused, State::preparing}, {Op::cancel, kKeep, State::cancelled}},
                    0},
        // A recording hides the chrome while its target is picked, then stays on screen with it
        // through the countdown, the engine's start and the recording.
        SessionCase{"recording",
                    Kind::recording,
                    Source::region,
                    {{Op::beginGrab, kHide, State::selecting},
                     {Op::record, kRefused, State::selecting},
                     {Op::countDown, kShow, State::countingDown},
                     {Op::stop, kRefused, State::countingDown},
                     {Op::pause, kRefused, State::countingDown},
                     {Op::launch, kKeep, State::starting},
                     {Op::beginGrab, kRefused, State::starting},
                     {Op::pause, kRefused, State::starting},
                     {Op::record, kKeep, State::capturing},
                     {Op::countDown, kRefused, State::capturing},
                     {Op::launch, kRefused, State::capturing},
                     {Op::beginGrab, kHide, State::capturing},
                     {Op::endGrab, kShow, State::capturing},
                     {Op::pause, kKeep, State::paused},
                     {Op::beginGrab, kRefused, State::paused},
                     {Op::resume, kKeep, State::capturing},
                     {Op::resume, kRefused, State::capturing},
                     {Op::stop, kKeep, State::finishing},
                     {Op::complete, kKeep, State::done}},
                    1},
        // A whole display is recorded without an overlay: nothing was hidden. Stopped while its
        // engine starts, it finishes.
        SessionCase{"recordingOfADisplayStoppedWhileStarting",
                    Kind::recording,
                    Source::display,
                    {{Op::launch, kKeep, State::starting},
                     {Op::launch, kRefused, State::starting},
                     {Op::stop, kKeep, State::finishing},
                     {Op::complete, kKeep, State::done}},
                    0},
        // The user switched the record overlay to a still mode and finished there.
        SessionCase{"recordingOverlayFinishedAsAStill",
                    Kind::recording,
                    Source::region,
                    {{Op::beginGrab, kHide, State::selecting},
                     {Op::finish, kShow, State::finishing},
                     {Op::complete, kKeep, State::done}},
                    0},
        SessionCase{"countdownAborted",
                    Kind::recording,
                    Source::display,
                    {{Op::countDown, kKeep, State::countingDown}, {Op::cancel, kKeep, State::cancelled}},
                    0},
        // Scrolling runs once its target is picked: in its overlay, or before the session opened.
        SessionCase{"scrollingPickedInItsOverlay",
                    Kind::scrolling,
                    Source::region,
                    {{Op::beginGrab, kHide, State::selecting},
                     {Op::countDown, kRefused, State::selecting},
                     {Op::launch, kRefused, State::selecting},
                     {Op::record, kShow, State::capturing},
                     {Op::stop, kKeep, State::finishing},
                     {Op::complete, kKeep, State::done}},
                    0},
        SessionCase{"scrollingPickedBeforeItOpened",
                    Kind::scrolling,
                    Source::window,
                    {{Op::record, kKeep, State::capturing}, {Op::cancel, kKeep, State::cancelled}},
                    0},
        // A frame in flight when the user pauses is kept; one in flight at the stop is not.
        SessionCase{"scrollingPausedAndStoppedMidFrame",
                    Kind::scrolling,
                    Source::display,
                    {{Op::beginGrab, kHide, State::capturing},
                     {Op::pause, kKeep, State::paused},
                     {Op::endGrab, kShow, State::paused},
                     {Op::resume, kKeep, State::capturing},
                     {Op::beginGrab, kHide, State::capturing},
                     {Op::stop, kShow, State::finishing},
                     {Op::endGrab, kRefused, State::finishing},
                     {Op::complete, kKeep, State::done}},
                    1},
        SessionCase{"recordingCancelledWhilePaused",
                    Kind::recording,
                    Source::window,
                    {{Op::beginGrab, kHide, State::selecting},
                     {Op::launch, kShow, State::starting},
                     {Op::record, kKeep, State::capturing},
                     {Op::pause, kKeep, State::paused},
                     {Op::cancel, kKeep, State::cancelled},
                     {Op::cancel, kRefused, State::cancelled}},
                    0}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

TEST(CaptureSessionTest, AStartWhileASessionRunsIsRefusedAndChangesNothing)
{
    CaptureSession session;
    ASSERT_TRUE(session.start(Kind::recording, Source::region).taken);
    session.beginGrab();
    session.launch();
    session.record();
    for (const auto& [kind, source] :
         {std::pair{Kind::still, Source::display}, {Kind::recording, Source::region}})
        EXPECT_EQ(session.start(kind, source), kRefused);
    EXPECT_EQ(session.kind(), Kind::recording);
    EXPECT_EQ(session.source(), Source::region);
    EXPECT_EQ(session.state(), State::capturing);

    session.stop();
    // Finishing still runs: the result has not been handed on yet.
    EXPECT_EQ(session.start(Kind::still, Source::region), kRefused);
    session.complete();
    EXPECT_TRUE(session.start(Kind::still, Source::display).taken);
    EXPECT_EQ(session.kind(), Kind::still);
    EXPECT_EQ(session.frames(), 0);
}

TEST(CaptureSessionTest, NothingButAStartMovesASessionThatIsNotRunning)
{
    CaptureSession session;
    for (Op op : {Op::beginGrab, Op::endGrab, Op::record, Op::countDown, Op::launch, Op::pause, Op::resume,
                  Op::finish, Op::stop, Op::complete, Op::cancel}) {
        EXPECT_EQ(perform(session, op), kRefused);
        EXPECT_EQ(session.state(), State::idle);
    }
}

} // namespace tulvo::capture_session_testing
