#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

/// The key-value preferences store: string, integer and float values in one
/// file in the data folder. Writes stay in memory until Save, which replaces
/// the file atomically, so a crash leaves the old store or the new one whole.
class Preferences {
 public:
  using Value = std::variant<long long, double, std::string>;

  /// Loads the store from `file` (a missing or unreadable file gives an empty
  /// store and, if it existed, a log line; the bad file is kept aside).
  static void Open(const std::filesystem::path& file);
  static const std::filesystem::path& File();

  static void SetInt(const std::string& key, long long value);
  static long long GetInt(const std::string& key, long long defaultValue = 0);
  static void SetFloat(const std::string& key, double value);
  static double GetFloat(const std::string& key, double defaultValue = 0);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  /// Flushes to disk; false (and a log line) when the file could not be written.
  static bool Save();

 private:
  static std::map<std::string, Value>& Store();
};

/// Writes `text` to `file` through a temporary file, fsync and rename.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text);

}  // namespace engine
