// load_all(): the submissions read and lexed on several threads.
//
// Each thread takes the next submission from one counter and writes only
// that submission and its own slot of the results, so the results are the
// same for any number of threads.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "classrun/submissions.h"

namespace codetwin::classrun {

Loaded load_all(std::vector<Submission>& submissions, const LexOptions& options, Keep keep,
                unsigned jobs, const std::function<bool(std::size_t)>& go_on) {
  Loaded loaded;
  loaded.skipped.resize(submissions.size());
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  // Loads the next submission not taken yet; false when none is left.
  const auto load_next = [&] {
    const std::size_t k = next.fetch_add(1);
    if (k >= submissions.size()) return false;
    loaded.skipped[k] = load(submissions[k], options, keep);
    done.fetch_add(1);
    return true;
  };
  std::vector<std::thread> helpers;
  const std::size_t threads = std::min<std::size_t>(std::max(jobs, 1U), submissions.size());
  try {
    for (std::size_t t = 1; t < threads; ++t) {
      helpers.emplace_back([&] {
        while (!stop.load() && load_next()) {
        }
      });
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked: those started and this one do the rest.
  }
  while (load_next()) {
    if (!go_on(done.load())) {
      stop.store(true);
      loaded.stopped = true;
      break;
    }
  }
  for (std::thread& helper : helpers) helper.join();
  return loaded;
}

}  // namespace codetwin::classrun
