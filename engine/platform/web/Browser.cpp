#include "engine/platform/web/Browser.h"

#include <emscripten.h>

// The browser copies one whole snapshot of the folder per sync, so a write made
// during a copy needs a copy of its own after it, never a second one beside it.
EM_JS(void, SyncPersistentFolder, (), {
  if (typeof FS === "undefined" || !FS.syncfs) return;
  if (!Module.persistStorage) {
    const state = {running: false, again: false, done: 0, failed: 0};
    const run = function() {
      if (state.running) {
        state.again = true;
        return;
      }
      state.running = true;
      FS.syncfs(false, function(error) {
        state.running = false;
        if (error) {
          state.failed++;
          console.error("fartgame: could not store progress in the browser: " + error);
        } else {
          state.done++;
        }
        if (state.again) {
          state.again = false;
          run();
        }
      });
    };
    Module.persistStorage = run;
    Module.persistState = state;
  }
  Module.persistStorage();
});

EM_JS(int, PageHasTouch, (), { return ("ontouchstart" in window) || navigator.maxTouchPoints > 0 ? 1 : 0; });

namespace engine::web {

void PersistStorage() { SyncPersistentFolder(); }

bool HasTouchScreen() { return PageHasTouch() != 0; }

}  // namespace engine::web
