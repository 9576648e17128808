#pragma once
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Reflection.h"

namespace engine {

/// A camera's view volume as six inward-facing planes, for culling on the CPU.
struct Frustum {
  Plane planes[6];
  /// From a view-projection matrix of OpenGL's clip convention.
  static Frustum FromMatrix(const Matrix4& viewProjection);
  bool Intersects(const Bounds& bounds) const;
};

/// A perspective (or orthographic) view of the world onto the whole screen.
/// It looks along its transform's forward (+z) axis, y up; screen points are
/// pixels with y from the bottom and z the distance in front of the camera
/// along its view axis (world units).
class Camera final : public Behaviour {
 public:
  Camera();
  ~Camera() override;

  /// Vertical, in degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.192f, 0.302f, 0.475f, 1.0f};
  bool orthographic = false;
  /// Half the view's height in world units, when orthographic.
  float orthographicSize = 5.0f;
  REFLECT(fieldOfView, nearClipPlane, farClipPlane, backgroundColor, orthographic, orthographicSize)

  /// The first enabled camera on an active object tagged "MainCamera", else
  /// the first enabled camera; null when there is none.
  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  /// The screen's size in pixels (Screen::width/height).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  /// World to view space: the camera at the origin looking along +z.
  Matrix4 worldToCameraMatrix() const;
  /// View to clip space (OpenGL's -1..1 depth).
  Matrix4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  /// Viewport points run 0..1 across the screen; z as for screen points.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  /// From the near plane through the screen point (z ignored).
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;
  /// Where the ray through a screen point meets the world plane z = planeZ
  /// (the pointer's world position for planeZ = 0); none when the ray runs
  /// parallel to the plane or meets it behind the camera.
  std::optional<Vector3> ScreenPointToPlaneZ(const Vector2& screen, float planeZ = 0.0f) const;

  Frustum frustum() const;

 private:
  /// The view-space point at depth z for a viewport point.
  Vector3 ViewportToView(const Vector2& viewport, float z) const;
};

}  // namespace engine
