// The progress line on a terminal: each stage says what it is doing from its first update, and
// a shorter line leaves nothing of a longer one behind it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tools/capture/progress.h"

namespace {
struct Terminal {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};
  std::string Text() const {
    std::fflush(file.get());
    std::rewind(file.get());
    std::string text;
    for (int c; (c = std::fgetc(file.get())) != EOF;) text += char(c);
    return text;
  }
  // What is left on the screen: each '\r' goes back to the start of the line.
  std::string Shown() const {
    std::string line;
    size_t at = 0;
    for (const char c : Text()) {
      if (c == '\r') {
        at = 0;
        continue;
      }
      if (at < line.size()) line[at] = c; else line += c;
      ++at;
    }
    return line;
  }
};
std::string Trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }
}  // namespace

TEST(Progress, TheRunUpToTheSpanShowsFromTheStartThenTheSpanReplacesIt) {
  Terminal t;
  ASSERT_TRUE(t.file);
  Progress progress(t.file.get(), true);
  progress.Begin("reaching frame 1000000: ");
  progress.Update(0, 999999);
  EXPECT_NE(t.Shown().find("reaching frame 1000000: [..."), std::string::npos) << t.Shown();
  EXPECT_NE(t.Shown().find(" 0/999999 frames"), std::string::npos) << t.Shown();

  // The span starts a stage of its own, drawn at once, over the whole of the longer line.
  progress.Begin();
  progress.Update(1, 2);
  const std::string shown = t.Shown();
  EXPECT_EQ(shown.rfind("[###############...............] 1/2 frames", 0), 0u) << shown;
  EXPECT_EQ(shown.find("reaching"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("999999"), std::string::npos) << shown;

  progress.Done();
  EXPECT_EQ(Trimmed(t.Shown()), "");
}

TEST(Progress, NothingOnTheWayWhenNotATerminal) {
  Terminal t;
  ASSERT_TRUE(t.file);
  Progress progress(t.file.get(), false);
  progress.Begin("reaching frame 500: ");
  progress.Update(0, 499);
  progress.Done();
  EXPECT_EQ(t.Text(), "");
}
