#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

/// What an option's text must say beyond being of the option's type.
struct OptionCheck {
  enum class Kind { None, NonNegative, Positive, FiniteIn, IntegerIn, ExistingFile, Custom };
  Kind kind = Kind::None;
  double lowest = 0, highest = 0;
  /// Custom: the message for text it refuses, empty for text it takes.
  std::function<std::string(const std::string& text)> custom;

  static OptionCheck NonNegative() { return Of(Kind::NonNegative); }
  static OptionCheck Positive() { return Of(Kind::Positive); }
  /// A finite number from `lowest` to `highest`: a NaN frame time or screen
  /// density would freeze the game, and every comparison with NaN is false.
  static OptionCheck FiniteIn(double lowest, double highest) { return Of(Kind::FiniteIn, lowest, highest); }
  static OptionCheck IntegerIn(int lowest, int highest) { return Of(Kind::IntegerIn, lowest, highest); }
  static OptionCheck ExistingFile() { return Of(Kind::ExistingFile); }
  static OptionCheck Custom(std::function<std::string(const std::string&)> check) {
    OptionCheck c = Of(Kind::Custom);
    c.custom = std::move(check);
    return c;
  }

 private:
  static OptionCheck Of(Kind kind, double lowest = 0, double highest = 0) {
    OptionCheck c;
    c.kind = kind;
    c.lowest = lowest;
    c.highest = highest;
    return c;
  }
};

/// One command-line option, declared as data by the layer that owns the value
/// it sets, so that only an app's command line needs a parsing library.
struct Option {
  enum class Kind {
    Flag,      // no value: sets `target` (a bool) or calls `onFlag`
    Value,     // one value read as the target's type, then checked
    Text,      // one value handed to `read`
    EachText,  // one value each time it is given, each handed to `read`
    List,      // any number of values, none included, into `target` (a list)
    Choice,    // one of `choices`, by name in any case or by number, handed to `choose`
  };
  using Target = std::variant<std::monostate, bool*, int*, unsigned*, long long*, std::uint64_t*, float*, double*,
                              std::string*, std::filesystem::path*, std::vector<std::string>*>;
  /// Takes an option's text: the message when it is refused, empty when taken.
  using Reader = std::function<std::string(const std::string& text)>;

  Kind kind = Kind::Value;
  std::string name;
  std::string help;
  Target target;
  Reader read;
  std::function<void()> onFlag;
  std::map<std::string, int> choices;
  std::function<void(int)> choose;
  OptionCheck check;
  /// The value's name in the help; empty: the type's.
  std::string typeName;
  /// The heading the option is listed under in the help; empty: the general options.
  std::string group;

  Option& Check(OptionCheck c) {
    check = std::move(c);
    return *this;
  }
  Option& TypeName(std::string name) {
    typeName = std::move(name);
    return *this;
  }
  Option& Group(std::string name) {
    group = std::move(name);
    return *this;
  }
};

/// The options of one layer or of a whole app, in the order the help lists them.
class OptionList {
 public:
  Option& Flag(std::string name, bool& target, std::string help) {
    Option& option = Add(Option::Kind::Flag, std::move(name), std::move(help));
    option.target = &target;
    return option;
  }
  Option& Flag(std::string name, std::function<void()> onFlag, std::string help) {
    Option& option = Add(Option::Kind::Flag, std::move(name), std::move(help));
    option.onFlag = std::move(onFlag);
    return option;
  }
  template <class T>
  Option& Value(std::string name, T& target, std::string help) {
    Option& option = Add(Option::Kind::Value, std::move(name), std::move(help));
    option.target = &target;
    return option;
  }
  Option& Text(std::string name, Option::Reader read, std::string help) {
    Option& option = Add(Option::Kind::Text, std::move(name), std::move(help));
    option.read = std::move(read);
    return option;
  }
  Option& EachText(std::string name, Option::Reader read, std::string help) {
    Option& option = Add(Option::Kind::EachText, std::move(name), std::move(help));
    option.read = std::move(read);
    return option;
  }
  Option& List(std::string name, std::vector<std::string>& target, std::string help) {
    Option& option = Add(Option::Kind::List, std::move(name), std::move(help));
    option.target = &target;
    return option;
  }
  template <class E>
  Option& Choice(std::string name, E& target, const std::vector<std::pair<std::string, E>>& choices, std::string help) {
    Option& option = Add(Option::Kind::Choice, std::move(name), std::move(help));
    for (auto& [text, value] : choices) option.choices[text] = static_cast<int>(value);
    option.choose = [&target](int value) { target = static_cast<E>(value); };
    return option;
  }

  const std::vector<Option>& options() const { return options_; }

 private:
  Option& Add(Option::Kind kind, std::string name, std::string help) {
    Option& option = options_.emplace_back();
    option.kind = kind;
    option.name = std::move(name);
    option.help = std::move(help);
    return option;
  }

  std::vector<Option> options_;
};

}  // namespace engine
