#pragma once
#include <memory>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"

namespace engine {

/// Sprites by resource path: "UI/Finger" is assets/UI/Finger.png, loaded once
/// and shared. Sprites made at run time can be registered under a name so
/// templates and clones find them too.
class SpriteAssets {
 public:
  /// Null (and a log line) when there is no such image or it cannot be read.
  static std::shared_ptr<Sprite> Load(const std::string& path);
  static void Register(const std::string& name, std::shared_ptr<Sprite> sprite);
  /// A decoded PNG (or any image stb_image reads) as a texture, rows bottom to top.
  static std::shared_ptr<Texture2D> DecodeImage(const std::string& file, std::string& error);
  static void ClearCache();
};

/// In templates a sprite is written as its resource path.
template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
  static void Write(Json& out, const std::shared_ptr<Sprite>& sprite) {
    json::WritePathOrNull(out, sprite ? sprite->name : std::string());
  }
  static void Read(const Json& in, std::shared_ptr<Sprite>& sprite, ReadContext& ctx) {
    if (json::IsNull(in)) {
      sprite.reset();
      return;
    }
    if (!json::IsString(in)) {
      ctx.Fail("expected a sprite path (string)");
      return;
    }
    std::string path = json::String(in);
    sprite = SpriteAssets::Load(path);
    if (!sprite) ctx.Fail("no sprite \"" + path + "\"");
  }
};

}  // namespace engine
