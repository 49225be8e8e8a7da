#include "platform/ending_signal_watch.h"

#include <csignal>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"
#include "tests/support/unprivileged_child.h"

namespace {

// When a signal reaches the process, and what happens after it.
enum class Arrival {
  kNone,                // the watch ends without one
  kWhileTheLoopRuns,    // the event loop acts on it
  kBeforeTheWatchEnds,  // caught, but the loop never runs: the watch's end acts on it
};

TEST(EndingSignalWatch, EndsTheProcessBySignalOnlyAfterTheCleanUp) {
  const struct {
    const char* name;
    int signal;
    bool ignored;  // by the process before the watch
    Arrival arrival;
    std::optional<int> endedBy;  // else the child ends normally
    bool cleanedUp;
  } cases[] = {
      {"SIGTERM while the loop runs", SIGTERM, false, Arrival::kWhileTheLoopRuns, SIGTERM, true},
      {"SIGINT while the loop runs", SIGINT, false, Arrival::kWhileTheLoopRuns, SIGINT, true},
      {"SIGHUP while the loop runs", SIGHUP, false, Arrival::kWhileTheLoopRuns, SIGHUP, true},
      {"SIGTERM as the watch ends", SIGTERM, false, Arrival::kBeforeTheWatchEnds, SIGTERM, true},
      {"no signal", SIGTERM, false, Arrival::kNone, std::nullopt, false},
      {"ignored SIGHUP", SIGHUP, true, Arrival::kWhileTheLoopRuns, std::nullopt, false},
  };
  constexpr int kRanThrough = 7;
  TemporaryDirectory folder;
  // The child may run as another user.
  boost::filesystem::permissions(folder.path(), boost::filesystem::all_all);
  const boost::filesystem::path mark = folder.path() / "cleaned";
  const boost::filesystem::path pastTheLoop = folder.path() / "past the loop";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boost::filesystem::remove(mark);
    boost::filesystem::remove(pastTheLoop);

    const ChildEnd end = waitForChild(startUnprivilegedChild([&] {
      std::signal(c.signal, c.ignored ? SIG_IGN : SIG_DFL);
      boost::asio::io_context eventLoop;
      {
        platform::EndingSignalWatch watch(eventLoop, [&] { boost::filesystem::ofstream{mark}; });
        if (c.arrival == Arrival::kBeforeTheWatchEnds) {
          std::raise(c.signal);
        } else {
          if (c.arrival == Arrival::kWhileTheLoopRuns) {
            boost::asio::post(eventLoop, [&] { std::raise(c.signal); });
          }
          // Runs the handlers that are ready, the watch's among them once a signal came.
          eventLoop.poll();
          boost::filesystem::ofstream{pastTheLoop};
        }
      }
      return kRanThrough;
    }));

    EXPECT_EQ(end.signal, c.endedBy);
    EXPECT_EQ(end.exitStatus, c.endedBy ? std::nullopt : std::optional(kRanThrough));
    EXPECT_EQ(boost::filesystem::exists(mark), c.cleanedUp);
    EXPECT_EQ(boost::filesystem::exists(pastTheLoop),
              c.arrival != Arrival::kBeforeTheWatchEnds && !c.endedBy);
  }
}

}  // namespace
