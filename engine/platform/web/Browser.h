#pragma once

namespace engine::web {

/// Copies the persistent folder (emscripten's IndexedDB file system) to the
/// browser's storage. Called after every whole-file write: until then a write
/// lives only in memory and a reload loses it. Writes that arrive while a copy
/// is in flight are taken by one more copy after it.
void PersistStorage();

/// The page has a touch screen (the first touch may not have come yet).
bool HasTouchScreen();

}  // namespace engine::web
