#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vexlo::HyperCasual {

/// The app's ad unit ids and attribution tokens. Absent means "off"; an app
/// supplies its keys by deriving one class and registering it with
/// REGISTER_AD_KEYS in its source file.
class AdKeys {
 public:
  using Key = std::optional<std::string>;
  virtual ~AdKeys() = default;

  virtual Key InterstitialAdUnitId() const { return std::nullopt; }
  virtual Key RewardedAdUnitId() const { return std::nullopt; }
  virtual Key BannerAdUnitId() const { return std::nullopt; }
  virtual Key AttributionAppToken() const { return std::nullopt; }
  virtual Key AttributionEngagementEventToken() const { return std::nullopt; }
  virtual Key AttributionLevelEndEventToken() const { return std::nullopt; }
  virtual Key AttributionLevelLoopEventToken() const { return std::nullopt; }
  virtual Key AttributionLevelStartEventToken() const { return std::nullopt; }
  virtual Key AttributionSessionStartEventToken() const { return std::nullopt; }

  /// The app's key class (the registered one first by name), or a plain
  /// AdKeys with everything off and an error line when the app has none.
  static std::unique_ptr<AdKeys> Instantiate();

  struct Registration {
    std::string name;
    std::function<std::unique_ptr<AdKeys>()> create;
  };
  static void Register(Registration registration);
  static std::vector<Registration>& Registered();
};

template <class T>
struct AdKeysRegistrar {
  explicit AdKeysRegistrar(const char* name) {
    AdKeys::Register({name, [] { return std::unique_ptr<AdKeys>(new T()); }});
  }
};

}  // namespace Vexlo::HyperCasual

#define REGISTER_AD_KEYS(Type) \
  static const ::Vexlo::HyperCasual::AdKeysRegistrar<Type> vexloAdKeysRegistrar_##Type{#Type};
