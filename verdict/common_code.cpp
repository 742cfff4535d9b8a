// profile_codes(): how many submissions hold each stretch, by buckets.
//
// The run's stretches are put into buckets by a hash of their bytes, each
// bucket sorted and counted on its own, and the places of the common ones
// marked in their submissions. A stretch of kStretch bytes is its own key
// (the hash only chooses a bucket), so two stretches are counted together
// only when they are the same bytes.
#include "verdict/common_code.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace codetwin::verdict {

namespace {

using Key = std::array<std::uint64_t, 2>;
static_assert(kStretch == 16, "a stretch is two words");

Key key_at(std::string_view code, std::size_t p) {
  Key key{};
  std::memcpy(key.data(), code.data() + p, kStretch);
  return key;
}

// The positions where a stretch starts: kStretch characters, none a blank.
template <typename F>
void for_each_stretch(std::string_view code, F&& f) {
  std::size_t clean = 0;  // characters before p that are not blanks, up to p
  for (std::size_t p = 0; p < code.size(); ++p) {
    clean = code[p] == ' ' ? 0 : clean + 1;
    if (clean >= kStretch) f(p + 1 - kStretch);
  }
}

// A stretch of one code: its bytes, which code holds it, and its number
// among the run's stretches (code by code, each in order).
struct Place {
  Key key;
  std::uint32_t holder;
  std::uint32_t number;
  // Word by word: the order only has to group equal stretches.
  bool same_stretch(const Place& o) const { return key[0] == o.key[0] && key[1] == o.key[1]; }
  bool operator<(const Place& o) const {
    if (key[0] != o.key[0]) return key[0] < o.key[0];
    if (key[1] != o.key[1]) return key[1] < o.key[1];
    return holder < o.holder;
  }
};

std::uint64_t hash_of(const Key& key) {
  std::uint64_t h = 0;
  for (std::uint64_t word : key) h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

// Runs share(t) for every t < shares, each on a thread of its own but the
// first, which the calling thread runs; returns when all are done. A thread
// that cannot be started leaves its share to the calling thread.
void run_shares(unsigned shares, const std::function<void(unsigned)>& share) {
  std::vector<std::thread> helpers;
  unsigned started = 1;
  try {
    for (; started < shares; ++started) helpers.emplace_back(share, started);
  } catch (const std::system_error&) {
  }
  share(0);
  for (unsigned t = started; t < shares; ++t) share(t);
  for (std::thread& helper : helpers) helper.join();
}

// Splits [0, n) into `shares` ranges of about equal weight (weight(i) of
// each i): range t is [cuts[t], cuts[t + 1]).
template <typename W>
std::vector<std::size_t> cut_ranges(std::size_t n, unsigned shares, W weight) {
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < n; ++i) total += weight(i);
  std::vector<std::size_t> cuts = {0};
  std::uint64_t so_far = 0;
  for (std::size_t i = 0; i < n && cuts.size() < shares; ++i) {
    so_far += weight(i);
    if (so_far * shares >= total * cuts.size()) cuts.push_back(i + 1);
  }
  while (cuts.size() <= shares) cuts.push_back(n);
  return cuts;
}

// Marks, for every code, the positions where a stretch starts that at least
// `common_at` codes hold: a bit each, in `starts`. Every stretch of the run
// goes into a bucket by a hash of its bytes, and each bucket (about a
// hundred stretches, which fit the first-level cache) is sorted by bytes
// and holder and counted on its own: equal stretches share a bucket, so its
// counts are the run's, without a sort of the whole run's stretches, which
// wandered through megabytes. The work is shared by `jobs` threads, codes
// or buckets each to one, so the marks are the same for any number.
std::vector<std::vector<std::uint64_t>> common_starts(const std::vector<std::string_view>& codes,
                                                      std::size_t common_at, unsigned jobs,
                                                      std::size_t places_at_once) {
  const std::size_t n = codes.size();
  // first_number[c]: the number of code c's first stretch.
  std::vector<std::uint32_t> first_number(n + 1, 0);
  for (std::size_t c = 0; c < n; ++c) {
    std::uint32_t count = 0;
    for_each_stretch(codes[c], [&](std::size_t) { ++count; });
    first_number[c + 1] = first_number[c] + count;
  }
  const std::size_t total = first_number[n];
  // A thread for every 16,384 stretches at most: fewer are not worth one.
  const auto shares =
      static_cast<unsigned>(std::clamp<std::size_t>(total / 16384, 1, std::max(jobs, 1U)));
  const std::vector<std::size_t> code_cuts =
      cut_ranges(n, shares, [&](std::size_t c) { return first_number[c + 1] - first_number[c]; });
  const auto bits = static_cast<unsigned>(std::bit_width(total / 128));
  const std::size_t buckets = std::size_t{1} << bits;
  const auto bucket_of = [bits](const Key& key) -> std::uint32_t {
    return bits == 0 ? 0 : static_cast<std::uint32_t>(hash_of(key) >> (64 - bits));
  };
  // Each stretch's bucket, and how many of each share's stretches each
  // bucket holds.
  std::vector<std::uint32_t> bucket(total);
  std::vector<std::vector<std::uint32_t>> held(shares, std::vector<std::uint32_t>(buckets, 0));
  run_shares(shares, [&](unsigned t) {
    for (std::size_t c = code_cuts[t]; c < code_cuts[t + 1]; ++c) {
      std::uint32_t k = first_number[c];
      for_each_stretch(codes[c], [&](std::size_t p) {
        bucket[k] = bucket_of(key_at(codes[c], p));
        ++held[t][bucket[k++]];
      });
    }
  });
  // first[b]..first[b + 1]: bucket b's places, share by share; held[t][b]
  // becomes where share t's places of bucket b go next.
  std::vector<std::uint32_t> first(buckets + 1, 0);
  for (std::size_t b = 0; b < buckets; ++b) {
    std::uint32_t at = first[b];
    for (unsigned t = 0; t < shares; ++t) at += std::exchange(held[t][b], at);
    first[b + 1] = at;
  }
  // common[k]: whether stretch k is held by enough codes.
  std::vector<std::uint8_t> common(total, 0);
  // The buckets a round at a time, each round's places at most
  // places_at_once (or one bucket), so that a large class's places are not
  // all held at once.
  std::size_t largest = 0;
  for (std::size_t b = 0; b < buckets; ++b)
    largest = std::max<std::size_t>(largest, first[b + 1] - first[b]);
  std::vector<Place> places(std::min(total, std::max(places_at_once, largest)));
  for (std::size_t low = 0, high = 0; low < buckets; low = high) {
    while (high < buckets && first[high + 1] - first[low] <= places.size()) ++high;
    run_shares(shares, [&](unsigned t) {
      for (std::size_t c = code_cuts[t]; c < code_cuts[t + 1]; ++c) {
        std::uint32_t k = first_number[c];
        for_each_stretch(codes[c], [&](std::size_t p) {
          const std::uint32_t b = bucket[k];
          if (low <= b && b < high) {
            places[held[t][b]++ - first[low]] = {key_at(codes[c], p), static_cast<std::uint32_t>(c),
                                                 k};
          }
          ++k;
        });
      }
    });
    const std::vector<std::size_t> bucket_cuts = cut_ranges(
        high - low, shares, [&](std::size_t b) { return first[low + b + 1] - first[low + b]; });
    run_shares(shares, [&](unsigned t) {
      for (std::size_t b = low + bucket_cuts[t]; b < low + bucket_cuts[t + 1]; ++b) {
        const auto end = places.begin() + (first[b + 1] - first[low]);
        const auto begin = places.begin() + (first[b] - first[low]);
        std::sort(begin, end);
        for (auto i = begin; i != end;) {
          // The places of one stretch, holder by holder.
          auto j = i + 1;
          std::size_t holders = 1;
          for (; j != end && j->same_stretch(*i); ++j) holders += j->holder != (j - 1)->holder;
          if (holders >= common_at) {
            for (; i != j; ++i) common[i->number] = 1;
          }
          i = j;
        }
      }
    });
  }
  std::vector<std::vector<std::uint64_t>> starts(n);
  run_shares(shares, [&](unsigned t) {
    for (std::size_t c = code_cuts[t]; c < code_cuts[t + 1]; ++c) {
      starts[c].assign(codes[c].size() / 64 + 1, 0);
      std::uint32_t k = first_number[c];
      for_each_stretch(codes[c], [&](std::size_t p) {
        if (common[k++] != 0) starts[c][p / 64] |= std::uint64_t{1} << (p % 64);
      });
    }
  });
  return starts;
}

// The characters that the stretches starting at the set bits of `starts`
// cover: each bit spread over the kStretch bits from it.
std::vector<std::uint64_t> covered_by(std::vector<std::uint64_t> bits) {
  static_assert(kStretch == 16, "spread in four doublings");
  for (unsigned shift = 1; shift < kStretch; shift *= 2) {
    // bits |= bits << shift, across words, from the last word down.
    for (std::size_t w = bits.size(); w-- > 0;) {
      const std::uint64_t carry = w == 0 ? 0 : bits[w - 1] >> (64 - shift);
      bits[w] |= (bits[w] << shift) | carry;
    }
  }
  return bits;
}

std::vector<std::uint64_t> as_bits(const std::vector<bool>& common) {
  std::vector<std::uint64_t> bits(common.size() / 64 + 1, 0);
  for (std::size_t p = 0; p < common.size(); ++p) {
    if (common[p]) bits[p / 64] |= std::uint64_t{1} << (p % 64);
  }
  return bits;
}

}  // namespace

CodeProfile::CodeProfile(std::string_view code, const std::vector<bool>& common)
    : CodeProfile(code, as_bits(common)) {}

CodeProfile::CodeProfile(std::string_view code, std::vector<std::uint64_t> common_bits)
    : size_(code.size()),
      distinctive_bits_((code.size() + 63) / 64 + 1, 0),
      common_bits_(std::move(common_bits)) {
  common_bits_.resize(distinctive_bits_.size(), 0);
  block_starts_.push_back(0);
  std::size_t depth = 0;
  for (std::size_t p = 0; p < code.size(); ++p) {
    const std::uint64_t bit = std::uint64_t{1} << (p % 64);
    if (code[p] == ' ') {
      common_bits_[p / 64] &= ~bit;
    } else if ((common_bits_[p / 64] & bit) != 0) {
      ++common_;
    } else {
      distinctive_bits_[p / 64] |= bit;
    }
    // A brace in a string or a stray one may shift a boundary; a block is
    // only where a part's code is counted, so that is harmless.
    if (code[p] == '{') ++depth;
    if (code[p] == '}' && depth > 0 && --depth == 0 && p + 1 < code.size()) {
      block_starts_.push_back(static_cast<std::uint32_t>(p + 1));
    }
  }
  // Nothing past the code.
  if (code.size() % 64 != 0)
    common_bits_[code.size() / 64] &= ~(~std::uint64_t{0} << (code.size() % 64));
  for (std::size_t w = (code.size() + 63) / 64; w < common_bits_.size(); ++w) common_bits_[w] = 0;
  before_word_.resize(distinctive_bits_.size() + 1, 0);
  for (std::size_t w = 0; w < distinctive_bits_.size(); ++w) {
    before_word_[w + 1] =
        before_word_[w] + static_cast<std::uint32_t>(std::popcount(distinctive_bits_[w]));
  }
}

std::int64_t CodeProfile::rank(std::size_t p) const {
  if (distinctive_bits_.empty()) return 0;  // not profiled: no code
  const std::uint64_t below = (std::uint64_t{1} << (p % 64)) - 1;
  return before_word_[p / 64] + std::popcount(distinctive_bits_[p / 64] & below);
}

std::int64_t CodeProfile::distinctive_in(std::int64_t begin, std::int64_t length) const {
  return rank(static_cast<std::size_t>(begin + length)) - rank(static_cast<std::size_t>(begin));
}

std::uint32_t CodeProfile::block_of(std::int64_t p) const {
  if (block_starts_.empty()) return 0;
  const auto after = std::upper_bound(block_starts_.begin(), block_starts_.end(),
                                      static_cast<std::uint32_t>(p));
  return static_cast<std::uint32_t>(after - block_starts_.begin() - 1);
}

std::int64_t CodeProfile::block_end(std::uint32_t k) const {
  return k + 1 < block_starts_.size() ? block_starts_[k + 1] : static_cast<std::int64_t>(size_);
}

std::int64_t CodeProfile::distinctive_in_block(std::uint32_t k) const {
  if (block_starts_.empty()) return 0;
  return distinctive_in(block_begin(k), block_end(k) - block_begin(k));
}


std::vector<CodeProfile> profile_codes(const std::vector<std::string_view>& codes,
                                       std::size_t common_at, unsigned jobs,
                                       std::size_t places_at_once) {
  std::vector<std::vector<std::uint64_t>> starts;
  if (common_at != 0) starts = common_starts(codes, common_at, jobs, places_at_once);
  std::vector<CodeProfile> profiles;
  profiles.reserve(codes.size());
  for (std::size_t c = 0; c < codes.size(); ++c) {
    profiles.emplace_back(codes[c], common_at == 0 ? std::vector<std::uint64_t>()
                                                   : covered_by(std::move(starts[c])));
  }
  return profiles;
}

}  // namespace codetwin::verdict
