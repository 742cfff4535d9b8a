// Common stretches, distinctive code and blocks.
#include "verdict/common_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace codetwin::verdict {
namespace {

// Two stretches of kStretch characters each, and their halves.
const std::string kS = "abcdefghijklmnop";
const std::string kT = "ABCDEFGHIJKLMNOP";

// Profiles the codes with the default single job and round size, and returns each code's
// distinctive count in input order, so a row can list its expectations code by code.
std::vector<std::int64_t> distinctive(const std::vector<std::string>& codes,
                                      std::size_t common_at) {
  // The views point into `codes`, which outlives the call, so the profiles are built over live
  // text.
  const std::vector<std::string_view> views(codes.begin(), codes.end());
  std::vector<std::int64_t> counts;
  for (const CodeProfile& profile : profile_codes(views, common_at)) {
    counts.push_back(profile.distinctive());
  }
  return counts;
}

TEST(CommonCodeTest, StretchesHeldByEnoughSubmissionsAreCommon) {
  // Every expected count below is a multiple of kStretch or a few single letters, so a different
  // stretch length would change every row.
  static_assert(kStretch == 16, "the cases below are written for stretches of 16");
  struct Row {
    const char* name;
    std::vector<std::string> codes;
    std::size_t common_at;
    std::vector<std::int64_t> distinctive;
  };
  // First row: kS is held by codes 0, 1 and 2, so at three it is common, while kT is held only by
  // codes 0 and 3; code 0 keeps 1 for "x" plus 16 for kT, giving 17. At four nothing is common, so
  // code 0 keeps all 33.
  const Row rows[] = {
      {"held by three, common at three",
       {kS + "x" + kT, kS + "y", "z" + kS, kT},
       3,
       {17, 1, 1, 16}},
      {"held by three, common at four", {kS + "x" + kT, kS + "y", "z" + kS, kT}, 4, {33, 17, 17, 16}},
      {"nothing is common at 0", {kS, kS, kS}, 0, {16, 16, 16}},
      {"held twice by one submission counts once", {kS + kS, "q"}, 2, {32, 1}},
      {"a blank splits a stretch", {kS, kS.substr(0, 8) + " " + kS.substr(8), kS}, 3, {16, 16, 16}},
      {"blanks are neither", {kS, kS, "  " + kS + "  "}, 3, {0, 0, 0}},
      {"shorter than a stretch", {"abc", "abc", "abc"}, 2, {3, 3, 3}},
      {"a stretch inside a longer run", {"12" + kS + "34", kS, "5" + kS}, 3, {4, 0, 1}},
  };
  // The row's name goes into the failure message, so a failing row is named.
  for (const Row& row : rows) {
    EXPECT_EQ(distinctive(row.codes, row.common_at), row.distinctive) << row.name;
  }
}

// Enough stretches that looking them up meets collisions: 500 blocks held
// by all three codes, and 500 of each code's own, every block a stretch of
// its own between blanks.
TEST(CommonCodeTest, ManyStretchesEachFoundExactly) {
  // Each block is kS with its first four letters replaced by the four 5-bit digits of k, so blocks
  // for different k below 2^20 differ; k = 33 gives "bb" followed by "aa".
  const auto block = [](int k) {
    std::string s = kS;
    for (std::size_t i = 0; i < 4; ++i) s[i] = static_cast<char>('a' + (k >> (5 * i)) % 32);
    return s;
  };
  std::vector<std::string> codes(3);
  for (int k = 0; k < 500; ++k) {
    // Blanks between blocks make each block exactly one stretch, so no window spans two blocks.
    for (std::string& code : codes) code += block(k) + " ";
  }
  for (std::size_t c = 0; c < codes.size(); ++c) {
    for (int k = 0; k < 500; ++k) codes[c] += block(500 * static_cast<int>(c + 1) + k) + " ";
  }
  // At three, the 500 shared blocks are common in every code and only the 500 own blocks stay
  // distinctive: 500 × 16 = 8000.
  EXPECT_EQ(distinctive(codes, 3), (std::vector<std::int64_t>{8000, 8000, 8000}));
  EXPECT_EQ(distinctive(codes, 4), (std::vector<std::int64_t>{16000, 16000, 16000}));
}

TEST(CommonCodeTest, TheOrderOfTheSubmissionsChangesNothing) {
  std::vector<std::string> codes = {kS + "x" + kT, kS + "y", "z" + kS, kT, kT + kS, "w"};
  const std::vector<std::int64_t> before = distinctive(codes, 3);
  std::vector<std::size_t> order = {0, 1, 2, 3, 4, 5};
  // The unpermuted order is measured first, then each of the remaining 719 orders.
  while (std::next_permutation(order.begin(), order.end())) {
    std::vector<std::string> shuffled;
    for (std::size_t k : order) shuffled.push_back(codes[k]);
    const std::vector<std::int64_t> after = distinctive(shuffled, 3);
    // shuffled[k] is codes[order[k]], so its count must equal that code's count in the first run.
    for (std::size_t k = 0; k < order.size(); ++k) ASSERT_EQ(after[k], before[order[k]]);
  }
}

// Every character's mark against a count made the plain way (a map from each
// stretch to the codes that hold it), on codes over two letters and a rare
// blank: many stretches are held by several codes, some several times by
// one, and there are enough of them for a few thousand buckets.
TEST(CommonCodeTest, MarksAgreeWithAPlainCount) {
  std::mt19937 random(17);
  std::vector<std::string> codes;
  for (int c = 0; c < 60; ++c) {
    // Lengths run up to 2999, and a few random codes may be shorter than a stretch.
    std::string code(random() % 3000, 'a');
    for (char& ch : code) ch = random() % 40 == 0 ? ' ' : static_cast<char>('a' + random() % 2);
    codes.push_back(code);
  }
  // A run of 300 letters has 285 windows, all the same stretch, which must still count as one
  // holder.
  codes.push_back(std::string(300, 'a'));  // one stretch, held 285 times
  // An empty code must give an empty profile without disturbing the others.
  codes.push_back("");
  const std::vector<std::string_view> views(codes.begin(), codes.end());
  std::map<std::string, std::set<std::size_t>> holders;
  for (std::size_t c = 0; c < codes.size(); ++c) {
    for (std::size_t p = 0; p + kStretch <= codes[c].size(); ++p) {
      const std::string stretch = codes[c].substr(p, kStretch);
      // The set counts each code once, however often it holds the stretch, just as common_at does.
      if (stretch.find(' ') == std::string::npos) holders[stretch].insert(c);
    }
  }
  for (const std::size_t common_at :
       {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{9}}) {
    // Some 60,000 stretches: up to 3 threads; in one round, in some 60, and
    // a bucket at a time.
    const struct {
      unsigned jobs;
      std::size_t places_at_once;
    } runs[] = {{1, kPlacesAtOnce},
                {2, kPlacesAtOnce},
                {3, kPlacesAtOnce},
                {8, kPlacesAtOnce},
                {1, 1000},
                {3, 1000},
                {2, 1}};
    // With places_at_once of 1, each round is sized to the largest bucket, so the rounds go a
    // bucket at a time; the marks must not change with either setting.
    for (const auto [jobs, places_at_once] : runs) {
      const std::vector<CodeProfile> profiles =
          profile_codes(views, common_at, jobs, places_at_once);
      for (std::size_t c = 0; c < codes.size(); ++c) {
        const std::string& code = codes[c];
        std::vector<bool> common(code.size(), false);
        for (std::size_t p = 0; p + kStretch <= code.size(); ++p) {
          const auto held = holders.find(code.substr(p, kStretch));
          if (held == holders.end() || held->second.size() < common_at) continue;
          for (std::size_t q = p; q < p + kStretch; ++q) common[q] = true;
        }
        std::int64_t distinctive = 0;
        for (std::size_t p = 0; p < code.size(); ++p) {
          ASSERT_EQ(profiles[c].is_common(p), static_cast<bool>(common[p]))
              << "code " << c << ", character " << p << ", common at " << common_at << ", jobs "
              << jobs << ", " << places_at_once << " at once";
          // Blanks are neither common nor distinctive, so they are left out of the count.
          distinctive += code[p] != ' ' && !common[p];
        }
        EXPECT_EQ(profiles[c].distinctive(), distinctive) << c;
        // A position past the end reports not common rather than reading beyond the bits.
        EXPECT_FALSE(profiles[c].is_common(code.size()));
      }
    }
  }
}

TEST(CommonCodeTest, CommonAndDistinctiveCharacters) {
  // The code is 19 characters: "x", kS at positions 1 to 16, two blanks, then "y" at 18.
  const std::vector<std::string> codes = {"x" + kS + "  y", kS, kS};
  const std::vector<std::string_view> views(codes.begin(), codes.end());
  const CodeProfile profile = profile_codes(views, 3)[0];
  // 19 characters less the two blanks gives 18.
  EXPECT_EQ(profile.length(), 18);
  EXPECT_EQ(profile.common(), 16);
  EXPECT_EQ(profile.distinctive(), 2);
  EXPECT_FALSE(profile.is_common(0));
  EXPECT_TRUE(profile.is_common(1));
  EXPECT_TRUE(profile.is_common(16));
  EXPECT_FALSE(profile.is_common(17));  // a blank
  // Positions 0 to 16 hold only "x" as distinctive; the range 17 to 19 runs one past the end and
  // holds only "y".
  EXPECT_EQ(profile.distinctive_in(0, 17), 1);
  EXPECT_EQ(profile.distinctive_in(17, 3), 1);
}

TEST(CommonCodeTest, BlocksEndAtOutermostClosingBraces) {
  // Two functions, a brace in the first one's body, and code after the last.
  const std::string code = "zhid(){if(id){id=0;}}zhid(){id;}id=1;";
  const std::vector<std::string_view> views = {code};
  const CodeProfile profile = profile_codes(views, 0)[0];
  struct Row {
    std::int64_t at;
    std::uint32_t block;
  };
  // The inner "}" at 19 leaves the depth at one, so block 0 ends only at 20; the outer braces at
  // 20 and 31 start blocks at 21 and 32.
  for (const Row& row : {Row{0, 0}, Row{20, 0}, Row{21, 1}, Row{31, 1}, Row{32, 2}, Row{36, 2}}) {
    EXPECT_EQ(profile.block_of(row.at), row.block) << row.at;
  }
  EXPECT_EQ(profile.block_begin(1), 21);
  EXPECT_EQ(profile.block_end(1), 32);
  EXPECT_EQ(profile.block_end(2), static_cast<std::int64_t>(code.size()));
  // With common_at 0 nothing is common and there are no blanks, so block 0's 21 characters and
  // block 2's 5 (32 to 36) are all distinctive.
  EXPECT_EQ(profile.distinctive_in_block(0), 21);
  EXPECT_EQ(profile.distinctive_in_block(2), 5);
}

TEST(CommonCodeTest, AnUnprofiledSubmissionHasNoCode) {
  // A default profile has no bit words and no block starts, so rank, block_of and
  // distinctive_in_block all return 0.
  const CodeProfile none;
  EXPECT_EQ(none.length(), 0);
  EXPECT_EQ(none.distinctive_in(0, 10), 0);
  EXPECT_EQ(none.distinctive_in_block(none.block_of(5)), 0);
}

}  // namespace
}  // namespace codetwin::verdict
