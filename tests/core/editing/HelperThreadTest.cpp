#include "HelperThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tekpal {
namespace {

// Every task runs on one thread beside the owner's, one after another, and
// what it wrote is the owner's to read once Finish returns.
TEST(HelperThreadTest, TasksRunInTurnOnOneOtherThread) {
  HelperThread helper;
  std::vector<std::thread::id> ranOn;
  std::vector<int> written;
  for (int task = 0; task < 50; ++task) {
    helper.Start([&, task] {
      ranOn.push_back(std::this_thread::get_id());
      written.insert(written.end(), 1000, task);
    });
    helper.Finish();
    ASSERT_EQ(static_cast<std::size_t>(1000 * (task + 1)), written.size());
    EXPECT_EQ(task, written.back());
  }
  EXPECT_NE(std::this_thread::get_id(), ranOn.front());
  EXPECT_EQ(std::vector<std::thread::id>(ranOn.size(), ranOn.front()), ranOn);
}

// A task's exception comes out of Finish once, and the helper goes on with
// the next task.
TEST(HelperThreadTest, FinishThrowsWhatTheTaskThrewOnce) {
  HelperThread helper;
  helper.Start([] { throw std::runtime_error("task failed"); });
  EXPECT_THROW(helper.Finish(), std::runtime_error);
  EXPECT_NO_THROW(helper.Finish());
  bool ran = false;
  helper.Start([&] { ran = true; });
  EXPECT_NO_THROW(helper.Finish());
  EXPECT_TRUE(ran);
}

// A helper ended right after a Start still runs that task, and one never
// started ends at once.
TEST(HelperThreadTest, EndingWaitsForTheTaskStarted) {
  int ran = 0;
  for (int i = 0; i < 200; ++i) {
    HelperThread helper;
    helper.Start([&] { ++ran; });
  }
  EXPECT_EQ(200, ran);
  HelperThread unused;
  EXPECT_NO_THROW(unused.Finish());
}

// A task started while one runs is refused, and the one running goes on.
TEST(HelperThreadTest, ATaskStartedWhileOneRunsIsRefused) {
  HelperThread helper;
  std::atomic<bool> release{false};
  int runs = 0;
  helper.Start([&] {
    while (!release) std::this_thread::yield();
    ++runs;
  });
  EXPECT_THROW(helper.Start([&] { runs += 10; }), std::logic_error);
  release = true;
  helper.Finish();
  EXPECT_EQ(1, runs);
}

}  // namespace
}  // namespace tekpal
