// Loading a class on several threads gives what loading it one submission
// after another gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/generate.h"
#include "classrun/submissions.h"

namespace codetwin::classrun {
namespace {

// Submissions whose files are bytes in memory (as from an archive), one in
// five with a file that could not be read, one in seven a file that does not
// exist, some of two files.
std::vector<Submission> a_class(std::size_t n) {
  std::vector<Submission> subs(n);
  for (std::size_t k = 0; k < n; ++k) {
    Submission& s = subs[k];
    s.name = std::string("s").append(std::to_string(k));
    const bench::ProgramPair pair = bench::generate_pair(7 + k, 200 + 40 * k);
    s.files.push_back({"class.zip", std::string(s.name).append("/a.c"),
                       std::make_shared<const std::string>(pair.first.source)});
    if (k % 3 == 0) {
      s.files.push_back({"class.zip", std::string(s.name).append("/b.c"),
                         std::make_shared<const std::string>("/* b */ int b;\n")});
    }
    if (k % 5 == 4)
      s.files.push_back({"class.zip", std::string(s.name).append("/c.c"), nullptr, "损坏"});
    if (k % 7 == 6) s.files.push_back({"no such folder/x.c", std::string(s.name).append("/x.c")});
  }
  return subs;
}

TEST(LoadAllTest, AnyNumberOfThreadsLoadsAsOneAfterAnother) {
  std::vector<Submission> expected = a_class(23);
  std::vector<std::optional<Skipped>> expected_skipped;
  for (Submission& s : expected) expected_skipped.push_back(load(s, LexOptions{}));
  for (const unsigned jobs : {1U, 2U, 3U, 8U, 40U}) {
    std::vector<Submission> subs = a_class(23);
    const Loaded loaded = load_all(subs, LexOptions{}, Keep::kTokens, jobs, [&](std::size_t done) {
      EXPECT_LE(done, subs.size());
      return true;
    });
    EXPECT_FALSE(loaded.stopped) << jobs;
    ASSERT_EQ(loaded.skipped.size(), subs.size());
    for (std::size_t k = 0; k < subs.size(); ++k) {
      EXPECT_EQ(subs[k].tokens, expected[k].tokens) << jobs << " " << k;
      EXPECT_EQ(subs[k].code(), expected[k].code()) << jobs << " " << k;
      EXPECT_EQ(subs[k].length, expected[k].length) << jobs << " " << k;
      ASSERT_EQ(loaded.skipped[k].has_value(), expected_skipped[k].has_value()) << jobs << " " << k;
      if (loaded.skipped[k]) {
        EXPECT_EQ(loaded.skipped[k]->file, expected_skipped[k]->file);
        EXPECT_EQ(loaded.skipped[k]->reason, expected_skipped[k]->reason);
      }
    }
  }
}

TEST(LoadAllTest, AskedToStopItStops) {
  std::vector<Submission> subs = a_class(6);
  const Loaded loaded =
      load_all(subs, LexOptions{}, Keep::kTokens, 1, [](std::size_t done) { return done < 2; });
  EXPECT_TRUE(loaded.stopped);
  // One thread: the first two are loaded, and nothing after them.
  EXPECT_FALSE(subs[1].tokens.empty());
  for (std::size_t k = 2; k < subs.size(); ++k) EXPECT_TRUE(subs[k].tokens.empty()) << k;
}

}  // namespace
}  // namespace codetwin::classrun
