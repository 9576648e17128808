/*
 * Builds a game's table of A/B tests and decides which entry owns each index. CreateEntries
 * empties the list, lets the subclass refill it through OnCreateEntries, and hands it to
 * ExtractActiveEntries, whose result is a vector addressed by test index. A declaration that Set
 * cannot add is logged and skipped, while later ones still go in.
 */
#include "kit/abtest/AbTestsBase.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"

namespace Vexlo::HyperCasual {

bool AbTestEntries::Add(Entry entry) {
  // Refusing null here lets Find and the loops over the list dereference entries without checking.
  if (!entry || Find(entry->prefix)) return false;
  ordered_.push_back(std::move(entry));
  return true;
}

const AbTestEntry* AbTestEntries::Find(const std::string& prefix) const {
  for (auto& entry : ordered_) {
    if (entry->prefix == prefix) return entry.get();
  }
  return nullptr;
}

const AbTestEntry& AbTestEntries::At(const std::string& prefix) const {
  if (auto* entry = Find(prefix)) return *entry;
  throw std::out_of_range("The given key '" + prefix + "' was not present in the A/B test entries.");
}

void AbTestsBase::Add(std::shared_ptr<const AbTestEntry> entry) {
  std::string prefix = entry->prefix;
  if (!entries.Add(std::move(entry))) {
    throw std::invalid_argument("An item with the same key has already been added. Key: " + prefix);
  }
}

void AbTestsBase::ReportSetFailure() { engine::ReportCurrentException(nullptr, "AbTestsBase.Set"); }

AbTestsBase::ActiveEntries AbTestsBase::CreateEntries() {
  // Without this reset a second call would find the prefixes already taken and refuse them.
  entries = AbTestEntries();
  OnCreateEntries();
  return ExtractActiveEntries(entries);
}

AbTestsBase::ActiveEntries AbTestsBase::ExtractActiveEntries(const AbTestEntries& entries) {
  int largest = -1;
  for (auto& entry : entries) largest = std::max(largest, entry->index);
  if (largest > 99) {
    engine::Log::Exception("AB Test index over 100. BUG!", engine::CurrentStackText());
    // Makes the table empty, so one index of 100 or more drops all tests, not just its own.
    largest = -1;
  }
  ActiveEntries active(static_cast<std::size_t>(largest + 1));
  for (auto& entry : entries) {
    if (entry->index < 0 || entry->index >= static_cast<int>(active.size())) continue;
    auto& place = active[static_cast<std::size_t>(entry->index)];
    // With entries at index 3 declared as A (one value), B (two) and C (three), B replaces A, then
    // C is logged and B stays. Among single-valued entries alone, the last one wins.
    if (!place || place->values.size() < 2) {
      place = entry;
    } else if (entry->values.size() >= 2) {
      engine::Log::Exception(fmt::format("AB Test Index Duplication: {0}: {1} and {2} values:{3}", entry->index,
                                         place->prefix, entry->prefix, entry->values.size()),
                             engine::CurrentStackText());
    }
  }
  std::string listing = "[Active AB Tests]";
  for (std::size_t i = 0; i < active.size(); ++i) {
    listing += fmt::format("\n{}\t{}", i, active[i] ? active[i]->prefix : std::string());
  }
  engine::Log::Info(listing);
  return active;
}

}  // namespace Vexlo::HyperCasual
