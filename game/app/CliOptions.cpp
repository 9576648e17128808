/*
 * Turns a list of declared engine options into options of a CLI11 app. For each declaration,
 * AddOptions has AddOne pick the CLI11 call that fits its kind, then adds the check, type name and
 * group to the option that comes back. Flags and values are parsed straight into the pointers the
 * declarations hold, so those targets must outlive the parse. A declaration with nothing to set
 * throws std::invalid_argument while the options are still being added.
 */
#include "game/app/CliOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

namespace game {

namespace {

// CLI11's own range checks let "nan" through (every comparison with it is false).
CLI::Validator FiniteIn(double lowest, double highest) {
  std::string range = fmt::format("from {} to {}", lowest, highest);
  return CLI::Validator(
      [lowest, highest, range](std::string& text) -> std::string {
        double value = 0;
        // With bounds 0 and 1, "abc", "nan" and "inf" all end here; "2" gets past and is refused
        // by the next line, which also quotes it.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value)) return "expected a number " + range;
        if (value < lowest || value > highest) return "expected a number " + range + ", got " + text;
        // An empty string tells CLI11 that the text passed.
        return {};
      },
      "FLOAT " + range);
}

void AddCheck(CLI::Option& option, const engine::OptionCheck& check) {
  using Kind = engine::OptionCheck::Kind;
  switch (check.kind) {
    case Kind::None: break;
    case Kind::NonNegative: option.check(CLI::NonNegativeNumber); break;
    case Kind::Positive: option.check(CLI::PositiveNumber); break;
    case Kind::FiniteIn: option.check(FiniteIn(check.lowest, check.highest)); break;
    case Kind::IntegerIn:
      // The int arguments make Range parse the text as an integer, so "2.5" is refused; a fraction
      // in the bounds is cut off.
      option.check(CLI::Range(static_cast<int>(check.lowest), static_cast<int>(check.highest)));
      break;
    case Kind::ExistingFile: option.check(CLI::ExistingFile); break;
    case Kind::Custom: option.check(check.custom); break;
  }
}

CLI::Option* AddOne(CLI::App& app, const engine::Option& declared) {
  using Kind = engine::Option::Kind;
  const std::string& name = declared.name;
  switch (declared.kind) {
    case Kind::Flag:
      // A bool target takes precedence over a callback; a flag with neither is an error.
      if (auto* target = std::get_if<bool*>(&declared.target)) return app.add_flag(name, **target, declared.help);
      if (!declared.onFlag) throw std::invalid_argument("the flag " + name + " sets nothing");
      return app.add_flag_callback(name, declared.onFlag, declared.help);
    case Kind::Value:
    case Kind::List:
      return std::visit(
          [&](auto target) -> CLI::Option* {
            if constexpr (std::is_same_v<decltype(target), std::monostate>) {
              throw std::invalid_argument("the option " + name + " has no value to set");
            } else {
              return app.add_option(name, *target, declared.help);
            }
          },
          declared.target);
    case Kind::Text:
      return app.add_option_function<std::string>(
          name,
          [name, read = declared.read](const std::string& text) {
            if (auto error = read(text); !error.empty()) throw CLI::ValidationError(name, error);
          },
          declared.help);
    case Kind::EachText:
      // One argument per occurrence, with all occurrences kept: "--x a --x b" reads a and then b,
      // while "--x a b" does not take b.
      return app
          .add_option_function<std::vector<std::string>>(
              name,
              [name, read = declared.read](const std::vector<std::string>& texts) {
                for (auto& text : texts) {
                  if (auto error = read(text); !error.empty()) throw CLI::ValidationError(name, error);
                }
              },
              declared.help)
          ->expected(1)
          ->allow_extra_args(false)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    case Kind::Choice:
      // The transformer replaces the typed name, in any letter case, with its number before the
      // text is converted to int for the callback.
      return app.add_option_function<int>(name, declared.choose, declared.help)
          ->type_name("ENUM")
          ->transform(CLI::CheckedTransformer(declared.choices, CLI::ignore_case));
  }
  throw std::invalid_argument("the option " + name + " is of no known kind");
}

}  // namespace

void AddOptions(CLI::App& app, const engine::OptionList& options) {
  for (const engine::Option& declared : options.options()) {
    CLI::Option* option = AddOne(app, declared);
    // A list may be given with no arguments at all or with any number of them.
    if (declared.kind == engine::Option::Kind::List) option->expected(0, -1);
    AddCheck(*option, declared.check);
    // Set after AddOne so that a declared name replaces a default such as "ENUM".
    if (!declared.typeName.empty()) option->type_name(declared.typeName);
    if (!declared.group.empty()) option->group(declared.group);
  }
}

}  // namespace game
