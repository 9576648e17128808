/*
 * Keeps typed key-value entries in memory and moves them to and from one JSON file. Open picks the
 * file and replaces the store with its contents; getters and setters then work on memory alone,
 * until Save writes the whole store through WriteFileAtomically. The path and the map share one
 * state object taken from the current Services, so Open has to come before a Save that is meant to
 * reach the disk. In the file, an entry pairs its value with a type tag: "i", "f" or "s".
 */
#include "engine/core/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Services.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/Browser.h"
#endif

namespace engine {
namespace fs = std::filesystem;
namespace {

struct PreferenceState {
  fs::path file;
  std::map<std::string, Preferences::Value> store;
};

PreferenceState& State() { return Services::Current().Get<PreferenceState>(); }
fs::path& FilePath() { return State().file; }

// A single write may accept fewer bytes than asked: if 4096 of 10000 go out, the loop carries on
// at offset 4096 with 5904 left. A signal that interrupts the call before any byte is written
// gives EINTR, which is retried.
bool WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Temporary files of writes that never finished (the process was killed)
// would pile up in the data folder: a process that still runs keeps its own.
void RemoveStaleTemporaries(const fs::path& file) {
  std::error_code ec;
  fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string prefix = file.filename().string() + ".tmp";
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    long long pid = 0;
    auto digits = std::string_view(name).substr(prefix.size());
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // Signal 0 delivers nothing and just tests whether the process exists; EPERM means it does,
    // under another user. The number must be positive because kill takes 0 and negative values as
    // process groups, and must fit pid_t or the cast would name a different process. A file with
    // this process's own number counts as a leftover, since numbers are reused.
    bool owned = error == std::errc{} && end == digits.data() + digits.size() && pid > 0 && pid != ::getpid() &&
                 pid <= std::numeric_limits<pid_t>::max() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    if (owned) continue;
    // Kept apart from ec, which the loop condition tests, so one file that can't be removed
    // doesn't end the scan.
    std::error_code removeError;
    fs::remove(it->path(), removeError);
  }
}

}  // namespace

bool WriteFileAtomically(const fs::path& file, const std::string& text) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path temp = file;
  // Sits beside the target because rename can't cross file systems, and ends in the process number
  // that RemoveStaleTemporaries parses: settings.json becomes settings.json.tmp4321 in process
  // 4321.
  temp += ".tmp" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The data must be on disk before the rename; otherwise a crash could leave the final name on an
  // incomplete file.
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // The close stands first so that && can't skip it after a failed write, which would leak the
  // descriptor.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk before we call the write done.
  int dir = ::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
#ifdef __EMSCRIPTEN__
  web::PersistStorage();
#endif
  return true;
}

std::map<std::string, Preferences::Value>& Preferences::Store() { return State().store; }

const fs::path& Preferences::File() { return FilePath(); }

void Preferences::Open(const fs::path& file) {
  FilePath() = file;
  auto& store = Store();
  // Clears before the early returns below, so nothing from a previously opened file survives when
  // the new one is missing or unreadable.
  store.clear();
  if (file.empty()) return;
  RemoveStaleTemporaries(file);
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // Keeps the file as it was for inspection before the next save replaces it.
  auto keepAside = [&file] {
    fs::path aside = file;
    aside += ".broken";
    std::error_code ec;
    fs::copy_file(file, aside, fs::copy_options::overwrite_existing, ec);
    return aside.string();
  };
  Json json;
  try {
    json = Json::parse(text.str());
    if (!json.is_object()) throw std::runtime_error("expected an object of entries");
  } catch (const std::exception& e) {
    std::string aside = keepAside();
    Log::Error("Preferences file " + file.string() + " is unreadable (" + e.what() + "); kept as " + aside +
               ", starting empty");
    return;
  }
  std::vector<std::string> dropped;
  for (auto& item : json.items()) {
    const Json& entry = item.value();
    const Json* type = entry.is_object() && entry.contains("t") ? &entry["t"] : nullptr;
    const Json* value = entry.is_object() && entry.contains("v") ? &entry["v"] : nullptr;
    bool read = false;
    if (type && value && type->is_string()) {
      const auto& t = type->get_ref<const std::string&>();
      // Tag and JSON type must agree: an "i" entry holding 2.5 is dropped, while an "f" entry
      // holding 3 loads as 3.0.
      if (t == "i" && value->is_number_integer()) {
        store[item.key()] = value->get<long long>();
        read = true;
      } else if (t == "f" && value->is_number()) {
        store[item.key()] = value->get<double>();
        read = true;
      } else if (t == "s" && value->is_string()) {
        store[item.key()] = value->get<std::string>();
        read = true;
      }
    }
    if (!read) dropped.push_back(item.key());
  }
  if (!dropped.empty()) {
    // One copy covers all dropped entries. It is made here because they are not in the store, so
    // the next Save writes a file without them.
    std::string aside = keepAside();
    for (auto& key : dropped) {
      Log::Warning("Preferences file " + file.string() + ": entry \"" + key +
                   "\" is not a typed value; it is left out (the file is kept as " + aside + ")");
    }
  }
}

void Preferences::SetInt(const std::string& key, long long value) { Store()[key] = value; }
void Preferences::SetFloat(const std::string& key, double value) { Store()[key] = value; }
void Preferences::SetString(const std::string& key, const std::string& value) { Store()[key] = value; }

// Does not convert between types: a key set with SetFloat gives defaultValue here, just like a
// missing key.
long long Preferences::GetInt(const std::string& key, long long defaultValue) {
  auto& store = Store();
  auto it = store.find(key);
  if (it == store.end()) return defaultValue;
  if (auto* v = std::get_if<long long>(&it->second)) return *v;
  return defaultValue;
}

double Preferences::GetFloat(const std::string& key, double defaultValue) {
  auto& store = Store();
  auto it = store.find(key);
  if (it == store.end()) return defaultValue;
  if (auto* v = std::get_if<double>(&it->second)) return *v;
  return defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
  auto& store = Store();
  auto it = store.find(key);
  if (it == store.end()) return defaultValue;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

bool Preferences::HasKey(const std::string& key) { return Store().count(key) != 0; }
void Preferences::DeleteKey(const std::string& key) { Store().erase(key); }
void Preferences::DeleteAll() { Store().clear(); }

bool Preferences::Save() {
  if (FilePath().empty()) return true;  // an in-memory store (tests) has nothing to flush
  Json json = Json::object();
  for (auto& [key, value] : Store()) {
    Json entry = Json::object();
    // The tags must match the ones Open tests, or the entry is dropped at the next load.
    if (auto* i = std::get_if<long long>(&value)) {
      entry["t"] = "i";
      entry["v"] = *i;
    } else if (auto* f = std::get_if<double>(&value)) {
      entry["t"] = "f";
      entry["v"] = *f;
    } else {
      entry["t"] = "s";
      entry["v"] = std::get<std::string>(value);
    }
    json[key] = std::move(entry);
  }
  if (!WriteFileAtomically(FilePath(), json.dump(1))) {
    Log::Error("Preferences could not be written to " + FilePath().string() + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace engine
