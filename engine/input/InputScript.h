#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

/// Timed input for headless runs: JSON events addressed by frame,
///   {"positions": "screen",
///    "events": [{"frame": 10, "type": "press", "x": 540, "y": 900},
///               {"frame": 20, "type": "move", "x": 600, "y": 1000},
///               {"frame": 30, "type": "release"},
///               {"frame": 5, "type": "key", "key": "space", "down": true}]}
/// Types: press, move, release, cancel (a finger, "id" optional, default 0;
/// with "button" or "source": "mouse" the mouse alone), key ("key", "down"),
/// scroll ("dx", "dy"), focus ("down").
/// Positions have y up and are measured as "positions" says:
///   "screen"      pixels of the simulated physical screen; with
///                 "screen": {"width": W, "height": H} they were taken on a
///                 screen of that size and are scaled to the one running;
///   "normalized"  0 to 1 of the screen;
///   "render"      pixels of the render resolution in force when the event
///                 applies (which resolution control changes).
/// A bare list of events is the older form and reads as "render".
/// Frame N is the run's N-th frame (the first is 1); its events apply at that
/// frame's start, in file order, so the same script gives the same run.
class InputScript {
 public:
  struct Entry {
    long long frame = 0;
    /// The position as the script gives it, in the script's position space.
    InputEvent event;
  };

  /// How a script's positions are measured (see above).
  struct Positions {
    enum class Space { Render, Screen, Normalized };
    Space space = Space::Render;
    /// Screen only: the physical screen the positions were taken on; 0 for the running one.
    int width = 0, height = 0;

    /// The running physical screen, named by its size: what recordings use.
    static Positions CurrentScreen();
    /// A position of this space in the render resolution in force now.
    Vector2 ToRender(Vector2 position) const;
    /// A position in the render resolution in force now, in this space.
    Vector2 FromRender(Vector2 position) const;
  };

  /// Faulty entries are reported in `errors` (each naming its index, its
  /// frame when known, and the member at fault) and skipped; the rest is
  /// kept. Text that is neither form gives no entries.
  static InputScript Parse(const std::string& text, std::vector<std::string>& errors);
  static InputScript Load(const std::filesystem::path& file, std::vector<std::string>& errors);

  /// The script as JSON text, one event a line, positions already in
  /// `positions`; Parse reads it back.
  static std::string Write(const std::vector<Entry>& entries, const Positions& positions);

  const std::vector<Entry>& entries() const { return entries_; }
  const Positions& positions() const { return positions_; }
  bool empty() const { return entries_.empty(); }
  /// Queues the events due up to and including `frame` that were not queued
  /// yet, their positions turned into the render resolution of that moment.
  void QueueDue(long long frame);
  long long lastFrame() const { return entries_.empty() ? 0 : entries_.back().frame; }

 private:
  std::vector<Entry> entries_;  // sorted by frame, file order within a frame
  Positions positions_;
  std::size_t next_ = 0;
};

}  // namespace engine
