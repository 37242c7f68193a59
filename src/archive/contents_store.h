// What the board's runs read of its archives, as the state directory keeps it: each file's
// contents (or that it is no archive) by the file's state, so that a file that did not change is
// never opened again. A header names the board; each record carries a check of the board and its
// bytes, and the first record that fails it, or does not parse, ends what is believed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/contents.h"
#include "digest/digest_store.h"

namespace travex {

inline constexpr const char* kContentsFile = "contents";

// In the order of the store, which is the order a run found the files in.
using KnownContents = std::vector<std::pair<host::FileState, Contents>>;

// The contents of the store `bytes` of the board `board`; `whole` says whether every byte was a
// sound part of such a store, so that records may be added to its end.
KnownContents read_contents_store(std::string_view bytes, std::uint64_t board, bool& whole);
std::string contents_store_header(std::uint64_t board);
std::string contents_store_record(std::uint64_t board, const host::FileState& state,
                                  const Contents& contents);

}  // namespace travex
