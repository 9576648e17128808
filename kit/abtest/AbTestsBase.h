#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kit/abtest/AbTestEntry.h"
#include "kit/abtest/AbTestValueList.h"

namespace Vexlo::HyperCasual {

/// One member of a game's test enumeration, by name. C++ cannot list an
/// enumeration's members, so the game hands them over with a function found
/// by argument-dependent lookup, next to the enumeration:
///   enum class Test { Se = 0, ... };
///   friend constexpr auto AbTestEnumMembers(Test) {
///     return std::array{AbTestEnumMember<Test>{"Se", Test::Se}, ...};
///   }
template <class TEnum>
struct AbTestEnumMember {
  std::string_view name;
  TEnum value;
};

/// Entries by prefix, in the order they were declared.
class AbTestEntries {
 public:
  using Entry = std::shared_ptr<const AbTestEntry>;
  /// False (and nothing added) when the prefix is already there.
  bool Add(Entry entry);
  /// Null when no entry has the prefix.
  const AbTestEntry* Find(const std::string& prefix) const;
  /// Throws std::out_of_range naming the prefix when no entry has it.
  const AbTestEntry& At(const std::string& prefix) const;
  std::size_t size() const { return ordered_.size(); }
  bool empty() const { return ordered_.empty(); }
  auto begin() const { return ordered_.begin(); }
  auto end() const { return ordered_.end(); }

 private:
  std::vector<Entry> ordered_;
};

/// A game's A/B tests: the subclass declares them with Set and reads the
/// values drawn for the install in FetchAssigned.
class AbTestsBase {
 public:
  /// One place per index up to the largest in use; null where no test is active.
  using ActiveEntries = std::vector<std::shared_ptr<const AbTestEntry>>;

  virtual ~AbTestsBase() = default;

  /// Declares the tests afresh and returns the active ones by index.
  ActiveEntries CreateEntries();
  virtual void FetchAssigned(const AbTestValueList& values) = 0;

  /// Which entry owns each index: a multi-valued entry beats a single-valued
  /// one (the latter is a switched-off test), the first multi-valued one wins.
  static ActiveEntries ExtractActiveEntries(const AbTestEntries& entries);

  AbTestEntries entries;

 protected:
  virtual void OnCreateEntries() = 0;

  /// Adds the test named `prefix`, whose index is the value of the member of
  /// TEnum with that name. An unknown name or a prefix declared twice is
  /// logged as an exception and adds nothing.
  template <class TEnum>
    requires std::is_enum_v<TEnum>
  void Set(const std::string& prefix, std::vector<std::string> values) {
    try {
      Add(std::make_shared<const AbTestEntry>(IndexOf<TEnum>(prefix), prefix, std::move(values)));
    } catch (const std::exception&) {
      ReportSetFailure();
    }
  }

 private:
  template <class TEnum>
  static int IndexOf(const std::string& name) {
    for (const auto& member : AbTestEnumMembers(TEnum{})) {
      if (member.name == name) return static_cast<int>(member.value);
    }
    throw std::invalid_argument("Requested value '" + name + "' was not found in the test enumeration.");
  }
  void Add(std::shared_ptr<const AbTestEntry> entry);
  static void ReportSetFailure();
};

}  // namespace Vexlo::HyperCasual
