/*
 * Keeps a list of the living cameras, picks the main one and converts points between world, view,
 * viewport and screen space. Screen pixels are divided by the screen size into viewport points,
 * ViewportToView turns those into view space, and the transform's rotation and position carry them
 * into the world. WorldToViewportPoint runs the same steps backwards, and neither direction uses
 * the matrices, which here serve only the culling frustum. A change to the projection therefore
 * has to be made in both places. The z of a point stays its view depth in world units throughout.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"

namespace engine {

REGISTER_COMPONENT(Camera)

namespace {
struct Cameras {
  std::vector<Camera*> all;
};
std::vector<Camera*>& Registry() { return Services::Current().Get<Cameras>().all; }
}  // namespace

// A clip-space point is inside when -w <= x, y, z <= w, so each plane is the w row plus or minus
// another row. GLM indexes by column first, hence the lambda that gathers a row.
Frustum Frustum::FromMatrix(const Matrix4& m) {
  auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    Vector3 n(raw[i]);
    // Dividing normal and distance by the same length keeps the plane and makes its distances
    // world units; a zero normal is left alone to avoid dividing by zero.
    float len = glm::length(n);
    f.planes[i].normal = len > 0 ? n / len : n;
    f.planes[i].distance = len > 0 ? raw[i].w / len : raw[i].w;
  }
  return f;
}

bool Frustum::Intersects(const Bounds& b) const {
  for (const Plane& p : planes) {
    // The box's half-size along the plane normal. With normal (0.6, 0, 0.8) and extents (1, 1, 1)
    // it is 1.4, so a centre 1 behind the plane still reaches inside, while one 2 behind is
    // rejected.
    float reach = glm::dot(glm::abs(p.normal), b.extents);
    if (p.GetDistanceToPoint(b.center) + reach < 0.0f) return false;
  }
  // Conservative: a box beyond a corner of the volume can pass without lying wholly behind a
  // single plane.
  return true;
}

// Disabled cameras are listed too, so main() has to filter them; its "first" means construction
// order.
Camera::Camera() { Registry().push_back(this); }

Camera::~Camera() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

Camera* Camera::main() {
  Camera* fallback = nullptr;
  for (Camera* c : Registry()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    if (!fallback) fallback = c;
  }
  return fallback;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const {
  return pixelHeight() > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()) : 1.0f;
}

Matrix4 Camera::worldToCameraMatrix() const {
  // Scale is left out: a scaled camera object still sees the world at its true size.
  Matrix4 rotation = glm::mat4_cast(glm::conjugate(transform().rotation()));
  // The inverse of the camera's pose: move the camera to the origin first, then undo its rotation.
  // The conjugate is the inverse only for a unit quaternion.
  return rotation * glm::translate(Matrix4(1.0f), -transform().position());
}

Matrix4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic) {
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                           nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad, a, nearClipPlane, farClipPlane);
}

Frustum Camera::frustum() const { return Frustum::FromMatrix(projectionMatrix() * worldToCameraMatrix()); }

Vector3 Camera::ViewportToView(const Vector2& viewport, float z) const {
  Vector2 ndc = viewport * 2.0f - Vector2(1.0f);
  if (orthographic) return {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, z};
  float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  // The view widens with depth: at 90 degrees and aspect 2, viewport (1, 0.5) at z = 10 gives (20,
  // 0, 10). At z = 0 every point falls on the camera itself.
  return {ndc.x * tanHalf * aspect() * z, ndc.y * tanHalf * z, z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  return transform().position() + transform().rotation() * ViewportToView(Vector2(viewport), viewport.z);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector3 view = glm::conjugate(transform().rotation()) * (world - transform().position());
  Vector2 ndc;
  if (orthographic) {
    ndc = {view.x / (orthographicSize * aspect()), view.y / orthographicSize};
  } else {
    float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // A point in the camera's own plane has no projection; keep it finite and on its side.
    float z = std::fabs(view.z) > 1e-7f ? view.z : std::copysign(1e-7f, view.z);
    ndc = {view.x / (z * tanHalf * aspect()), view.y / (z * tanHalf)};
  }
  // Behind the camera the division by a negative z mirrors x and y, so callers must check that the
  // returned z is positive.
  return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  return {screen.x / static_cast<float>(std::max(1, pixelWidth())), screen.y / static_cast<float>(std::max(1, pixelHeight())),
          screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  Vector2 v(viewport);
  Vector3 origin = ViewportToWorldPoint({v, nearClipPlane});
  // The offset to the point at depth 1, so it is longer than 1 away from the screen's centre.
  Vector3 direction = orthographic ? transform().forward() : transform().rotation() * ViewportToView(v, 1.0f);
  return Ray(origin, direction);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

std::optional<Vector3> Camera::ScreenPointToPlaneZ(const Vector2& screen, float planeZ) const {
  Vector2 v(ScreenToViewportPoint({screen, 0.0f}));
  // From the camera itself (or its image plane when orthographic), so a plane
  // nearer than the near clip plane is still found.
  Vector3 origin = orthographic ? ViewportToWorldPoint({v, 0.0f}) : transform().position();
  Vector3 direction = orthographic ? transform().forward() : transform().rotation() * ViewportToView(v, 1.0f);
  if (std::fabs(direction.z) < 1e-7f) return std::nullopt;
  float s = (planeZ - origin.z) / direction.z;
  if (s < 0.0f) return std::nullopt;
  Vector3 hit = origin + direction * s;
  // Set exactly, as the sum above can miss the plane by rounding.
  hit.z = planeZ;
  return hit;
}

}  // namespace engine
