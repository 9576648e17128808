#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"

namespace engine {

/// A built-in surface shader and the properties it reads, with their defaults.
class Shader {
 public:
  enum class PropertyType { Color, Float, Texture };
  struct Property {
    std::string name;
    PropertyType type;
    Vector4 defaultValue;  // a colour as (r, g, b, a); a float in x
  };
  enum class Kind { Unlit, Lit, Toon };

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  const std::vector<Property>& properties() const { return properties_; }
  const Property* FindProperty(const std::string& name) const;
  /// Opaque queue 2000 unless the material says otherwise.
  int renderQueue() const { return 2000; }

  /// "Unlit" (colour times texture), "Lit" (diffuse with shadows), "Toon"
  /// (banded light and an outline shell of `_OutlineColor` and
  /// `_OutlineWidth`); null for any other name.
  static const Shader* Find(const std::string& name);

  Shader(std::string name, Kind kind, std::vector<Property> properties)
      : name_(std::move(name)), kind_(kind), properties_(std::move(properties)) {}

 private:
  std::string name_;
  Kind kind_;
  std::vector<Property> properties_;
};

/// A shader with named colour, float and texture values. Renderers share a
/// material until one asks for its own copy (Renderer::material()).
class Material {
 public:
  /// An unknown shader name leaves shader() null: such a material draws in
  /// the error colour, and callers that need a particular shader can tell.
  explicit Material(const std::string& shaderName = "Lit");
  Material(const Material& other);
  Material& operator=(const Material& other);

  std::string name;
  const Shader* shader() const { return shader_; }
  const std::string& shaderName() const { return shaderName_; }
  void SetShader(const std::string& shaderName);

  /// Values not set read as the shader's default (transparent black, 0 or no
  /// texture when the shader has no such property either).
  void SetColor(const std::string& property, const Color& value);
  Color GetColor(const std::string& property) const;
  void SetFloat(const std::string& property, float value);
  float GetFloat(const std::string& property) const;
  void SetInt(const std::string& property, int value) { SetFloat(property, static_cast<float>(value)); }
  int GetInt(const std::string& property) const { return static_cast<int>(GetFloat(property)); }
  void SetTexture(const std::string& property, std::shared_ptr<Texture2D> texture);
  std::shared_ptr<Texture2D> GetTexture(const std::string& property) const;
  /// Set on this material or declared by its shader.
  bool HasProperty(const std::string& property) const;

  /// "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& value) { SetColor("_Color", value); }
  std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture2D> texture) { SetTexture("_MainTex", std::move(texture)); }

  /// 2000 opaque; from 2500 drawn blended, back to front, after the opaque ones.
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : (shader_ ? shader_->renderQueue() : 2000); }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }
  bool transparent() const { return renderQueue() >= 2500; }

  /// Where the material came from when it is a shared asset ("Materials/Skin").
  const std::string& assetPath() const { return assetPath_; }

  std::uint64_t id() const { return id_; }
  std::uint64_t version() const { return version_; }

  struct Value {
    std::string name;
    Shader::PropertyType type;
    Vector4 value;
    std::shared_ptr<Texture2D> texture;
  };
  const std::vector<Value>& values() const { return values_; }

  /// A material asset under assets/ (JSON as in a template's inline form),
  /// loaded once and shared by every renderer that names it.
  static std::shared_ptr<Material> LoadAsset(const std::string& path);
  static void ClearAssetCache();

  /// Reads {"shader": "Toon", "name": ..., "renderQueue": ..., "_Color": "#rrggbb" or {r,g,b,a},
  /// "_OutlineWidth": 2, ...}: members starting with '_' are properties.
  static std::shared_ptr<Material> FromJson(const Json& in, ReadContext& ctx);
  Json ToJson() const;

 private:
  Value* Find(const std::string& property);
  const Value* Find(const std::string& property) const;
  void Touch() { ++version_; }

  std::string shaderName_;
  const Shader* shader_ = nullptr;
  std::vector<Value> values_;
  int renderQueue_ = -1;
  std::string assetPath_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

/// Template fields of type material: an asset path (shared) or an inline
/// description (a material of its own).
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static void Write(Json& out, const std::shared_ptr<Material>& material);
  static void Read(const Json& in, std::shared_ptr<Material>& material, ReadContext& ctx);
};

}  // namespace engine
