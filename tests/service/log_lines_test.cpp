// The service's log written from every thread that serves connections at once.
#include "service/log_lines.h"

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

namespace {

TEST(LogLines, LinesFromManyThreadsAtOnceComeOutEachWholeAndOnce) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 2000;
  boost::asio::io_context loop;
  std::ostringstream out;
  LogLines log(loop.get_executor(), &out);
  auto running = boost::asio::make_work_guard(loop);
  std::thread putting([&] { loop.run(); });

  std::vector<std::thread> writers;
  for (int thread = 0; thread < kThreads; ++thread) {
    writers.emplace_back([&log, thread] {
      for (int line = 0; line < kLinesEach; ++line) {
        log.write("POST /qdppost.php -> 200 from writer " + std::to_string(thread) + " line " +
                  std::to_string(line));
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  running.reset();
  putting.join();

  std::set<std::string> expected;
  for (int thread = 0; thread < kThreads; ++thread) {
    for (int line = 0; line < kLinesEach; ++line) {
      expected.insert("POST /qdppost.php -> 200 from writer " + std::to_string(thread) + " line " +
                      std::to_string(line));
    }
  }
  std::istringstream written(out.str());
  std::multiset<std::string> lines;
  for (std::string line; std::getline(written, line);) lines.insert(line);
  EXPECT_EQ(lines.size(), expected.size());
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
}

}  // namespace
