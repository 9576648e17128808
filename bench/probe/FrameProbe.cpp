// Runs the game in-process as the game's own executable does, with two
// additions for measuring it: each frame's wall time written to a file, and,
// under callgrind, instructions collected only for a range of frames (start
// callgrind with --collect-atstart=no), so start-up and the first frames stay
// out of a steady-frame count.
#include <CLI/CLI.hpp>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "game/app/GameCommandLine.h"

int main(int argc, char** argv) {
  CLI::App app{"fartgame-probe: the game with per-frame timing and a callgrind frame window"};
  game::GameCommandLine run;
  run.AddTo(app);
  std::string frameTimes;
  app.add_option("--frame-times", frameTimes, "Write each frame's wall time in microseconds, one a line");
  long long collectFrom = -1, collectTo = -1;
  app.add_option("--collect-from", collectFrom, "Under callgrind: first frame (from 1) whose instructions are collected");
  app.add_option("--collect-to", collectTo, "Under callgrind: last frame collected");
  CLI11_PARSE(app, argc, argv);
  run.Apply();

  engine::Engine engine(run.config);
  run.Install(engine);

  std::vector<double> micros;
  auto last = std::chrono::steady_clock::now();
  bool collecting = false;
  // Counted here rather than read from the clock, so the probe does not rebuild with every change to it.
  long long framesDone = 0;
  auto toggleFor = [&](long long nextFrame) {
    bool want = collectFrom > 0 && nextFrame >= collectFrom && (collectTo < 0 || nextFrame <= collectTo);
    if (want != collecting) {
      CALLGRIND_TOGGLE_COLLECT;
      collecting = want;
    }
  };
  toggleFor(1);
  engine.AddFrameObserver([&] {
    auto now = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(now - last).count());
    toggleFor(++framesDone + 1);
    last = std::chrono::steady_clock::now();
  });
  int code = engine.Run();
  if (collecting) CALLGRIND_TOGGLE_COLLECT;
  if (!frameTimes.empty()) {
    std::ofstream out(frameTimes);
    for (double us : micros) out << us << "\n";
  }
  return code;
}
