#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"

namespace game {

/// Plays each level of the table to its first playable frame (loaded, the
/// camera settled into its start view), keeps a thumbnail of it, and writes
/// them all, labelled, into one PNG; then ends the run (exit code 1 when a
/// level did not start or the picture could not be written).
class ContactSheet : public engine::Behaviour {
 public:
  std::filesystem::path path;
  void Start() override;

 private:
  engine::Routine CoShoot();

  std::vector<engine::Texture2D> tiles_;
  std::vector<std::string> labels_;
};

/// The sheet itself: `tiles` (all the same size) in rows of `columns`, each
/// with its label written below it.
engine::Texture2D ComposeContactSheet(const std::vector<engine::Texture2D>& tiles,
                                      const std::vector<std::string>& labels, int columns);

/// `picture` shrunk by averaging to `width` (the height keeps the shape).
engine::Texture2D Shrink(const engine::Texture2D& picture, int width);

}  // namespace game
