#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

/// Timed input for headless runs: a JSON list of events addressed by frame,
///   [{"frame": 10, "type": "press", "x": 540, "y": 900},
///    {"frame": 20, "type": "move", "x": 600, "y": 1000},
///    {"frame": 30, "type": "release"},
///    {"frame": 5, "type": "key", "key": "space", "down": true}]
/// Types: press, move, release, cancel (a finger, "id" optional, default 0;
/// with "button" or "source": "mouse" the mouse alone), key ("key", "down"),
/// scroll ("dx", "dy"), focus ("down"). Positions are screen pixels, y up.
/// Frame N is the run's N-th frame (the first is 1); its events apply at that
/// frame's start, in file order, so the same script gives the same run.
class InputScript {
 public:
  struct Entry {
    long long frame = 0;
    InputEvent event;
  };

  /// Faulty entries are reported in `errors` (each naming its index) and
  /// skipped; the rest is kept. Text that is not a JSON list gives no entries.
  static InputScript Parse(const std::string& text, std::vector<std::string>& errors);
  static InputScript Load(const std::filesystem::path& file, std::vector<std::string>& errors);

  /// The script as JSON text, one event a line; Parse reads it back.
  static std::string Write(const std::vector<Entry>& entries);

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  /// Queues the events due up to and including `frame` that were not queued yet.
  void QueueDue(long long frame);
  long long lastFrame() const { return entries_.empty() ? 0 : entries_.back().frame; }

 private:
  std::vector<Entry> entries_;  // sorted by frame, file order within a frame
  std::size_t next_ = 0;
};

}  // namespace engine
