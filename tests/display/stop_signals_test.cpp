// SIGINT and SIGTERM on the real platform: caught, acted on between frames with the exit actions
// run (they give the desktop its mode back), and the process then ends by the signal. Each case
// runs in a child process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/stop_signals.h"
#include "support/exit_actions.h"

namespace {

TEST(StopSignals, CaughtThenEndedByTheSignalAfterTheExitActions) {
  for (int signal : {SIGTERM, SIGINT}) {
    EXPECT_EXIT(
        {
          std::signal(signal, SIG_DFL);
          CatchStopSignals();
          AddExitAction([] { std::fprintf(stderr, "desktop mode restored\n"); });
          std::raise(signal);
          // Still alive: the signal waits for the next poll.
          if (PendingStopSignal() != signal) std::_Exit(3);
          EndBySignal(PendingStopSignal());
        },
        ::testing::KilledBySignal(signal), "desktop mode restored")
        << signal;
  }
}

TEST(StopSignals, SecondSignalEndsAtOnce) {
  EXPECT_EXIT(
      {
        std::signal(SIGTERM, SIG_DFL);
        CatchStopSignals();
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        std::_Exit(3);  // reached only if the second one was swallowed too
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// A program started with SIGINT ignored (in the background of a script, under nohup) keeps it so.
TEST(StopSignals, IgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGINT, SIG_IGN);
        CatchStopSignals();
        std::raise(SIGINT);
        std::_Exit(PendingStopSignal() == 0 ? 0 : 3);  // no exit-time leak report from the parent's state
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
