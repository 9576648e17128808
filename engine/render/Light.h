#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

/// A light source. The renderer uses the main directional light: it lights
/// every surface along its transform's forward axis and casts the shadows.
class Light final : public Behaviour {
 public:
  enum class LightType { Spot = 0, Directional = 1, Point = 2 };
  enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

  Light();
  ~Light() override;

  /// Only directional lights light the scene for now.
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  /// 0 no darkening, 1 full shadow.
  float shadowStrength = 1.0f;
  /// Depth offset and push along the normal, in shadow-map texels.
  float shadowBias = 1.0f;
  float shadowNormalBias = 1.0f;
  REFLECT(type, color, intensity, shadows, shadowStrength, shadowBias, shadowNormalBias)

  /// The first enabled directional light on an active object, or null.
  static Light* mainLight();
};

}  // namespace engine
