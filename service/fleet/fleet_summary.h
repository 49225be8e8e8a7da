#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "service/fleet/fleet_filter.h"
#include "service/report_record.h"
#include "service/store/database.h"

// A note that decided a category for some machines.
struct NoteCount {
  std::string note;
  std::size_t machines = 0;
};

// What holds one category back across the machines.
struct CategoryBlocks {
  std::size_t notCompatible = 0;
  std::size_t undetermined = 0;
  std::vector<NoteCount> notes;  // the most frequent first, at most kNotesPerCategory
};

// Why the machines a search selects are held back, whatever the verdict filter: how many stand at
// each verdict, and per category how many are not compatible or undetermined in it and the
// notes that decided that most often. Also how many of them are stale, and how many machines
// are retired.
struct FleetSummary {
  std::array<std::size_t, 4> verdicts{};  // yes, next, unknown, no
  std::array<CategoryBlocks, kCategoryTags.size()> categories;
  std::size_t stale = 0;
  std::size_t retired = 0;
};

inline constexpr std::size_t kNotesPerCategory = 3;

// The summary of the machines `filter` selects but for its verdict, category and note.
FleetSummary fleetSummary(Database& database, const FleetFilter& filter);
