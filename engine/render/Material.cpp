/*
 * Holds the table of built-in shaders and the materials that override its defaults by property
 * name, and moves materials to and from JSON. A colour or float is looked up in the material's own
 * values first, then in the shader's declared defaults, and otherwise reads as zero. The value
 * setters, SetShader and assignment go through Touch(), so a new version() under the same id()
 * marks remembered state as stale. Materials named by path are loaded once and shared from a
 * cache; the field codec at the end chooses between that shared form and an inline one.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Services.h"

namespace engine {

namespace {

std::uint64_t NextMaterialId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

using P = Shader::Property;
using T = Shader::PropertyType;

// Built on the first call and not changed after, so the Shader pointers that Find hands out and
// materials keep stay valid. A float's default sits in x, where GetFloat reads it.
const std::vector<Shader>& BuiltinShaders() {
  static const std::vector<Shader> shaders = {
      Shader("Unlit", Shader::Kind::Unlit,
             {P{"_Color", T::Color, {1, 1, 1, 1}}, P{"_MainTex", T::Texture, {1, 1, 1, 1}},
              P{"_GradientColor", T::Color, {1, 1, 1, 0}}}),
      Shader("Lit", Shader::Kind::Lit,
             {P{"_Color", T::Color, {1, 1, 1, 1}}, P{"_MainTex", T::Texture, {1, 1, 1, 1}},
              P{"_EmissionColor", T::Color, {0, 0, 0, 1}}, P{"_GradientColor", T::Color, {1, 1, 1, 0}},
              P{"_PatternColor", T::Color, {0, 0, 0, 0}}, P{"_PatternScale", T::Float, {1, 0, 0, 0}}}),
      Shader("Toon", Shader::Kind::Toon,
             {P{"_Color", T::Color, {1, 1, 1, 1}}, P{"_MainTex", T::Texture, {1, 1, 1, 1}},
              // The shade side keeps most of the colour: toon art stays bright.
              P{"_ShadeColor", T::Color, {0.78f, 0.78f, 0.84f, 1}}, P{"_OutlineColor", T::Color, {0, 0, 0, 1}},
              P{"_OutlineWidth", T::Float, {1, 0, 0, 0}}, P{"_EmissionColor", T::Color, {0, 0, 0, 1}},
              P{"_GradientColor", T::Color, {1, 1, 1, 0}}, P{"_PatternColor", T::Color, {0, 0, 0, 0}},
              P{"_PatternScale", T::Float, {1, 0, 0, 0}}, P{"_RimColor", T::Color, {1, 1, 1, 0}},
              // 1: a coloured outline is drawn as moving bands of every hue.
              P{"_OutlineRainbow", T::Float, {0, 0, 0, 0}}}),
  };
  return shaders;
}

std::map<std::string, std::shared_ptr<Material>>& AssetCache() {
  struct MaterialAssets {
    std::map<std::string, std::shared_ptr<Material>> byPath;
  };
  return Services::Current().Get<MaterialAssets>().byPath;
}

}  // namespace

const Shader::Property* Shader::FindProperty(const std::string& name) const {
  for (auto& p : properties_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const Shader* Shader::Find(const std::string& name) {
  for (auto& s : BuiltinShaders()) {
    if (s.name() == name) return &s;
  }
  return nullptr;
}

Material::Material(const std::string& shaderName) : id_(NextMaterialId()) { SetShader(shaderName); }

// A copy gets its own id, and assetPath_ is left out: FieldCodec::Write then stores the copy as a
// full description, so edits to it are not lost behind the path of the asset it came from.
// Textures are still shared with the source, since values_ holds pointers to them.
Material::Material(const Material& other)
    : name(other.name),
      shaderName_(other.shaderName_),
      shader_(other.shader_),
      values_(other.values_),
      renderQueue_(other.renderQueue_),
      id_(NextMaterialId()) {}

// Keeps this object's id_ and raises version_ instead. Assigning a material to itself changes
// nothing, the version included.
Material& Material::operator=(const Material& other) {
  if (this == &other) return *this;
  name = other.name;
  shaderName_ = other.shaderName_;
  shader_ = other.shader_;
  values_ = other.values_;
  renderQueue_ = other.renderQueue_;
  Touch();
  return *this;
}

// Values already set stay, even those the new shader doesn't declare. An unknown name is kept in
// shaderName_ while shader_ becomes null, so ToJson still writes back the name that was asked for.
void Material::SetShader(const std::string& shaderName) {
  shaderName_ = shaderName;
  shader_ = Shader::Find(shaderName);
  Touch();
}

// The pointer aims into values_, so it must not be kept across a setter that may append and move
// the entries.
Material::Value* Material::Find(const std::string& property) {
  for (auto& v : values_) {
    if (v.name == property) return &v;
  }
  return nullptr;
}

const Material::Value* Material::Find(const std::string& property) const {
  for (auto& v : values_) {
    if (v.name == property) return &v;
  }
  return nullptr;
}

void Material::SetColor(const std::string& property, const Color& value) {
  Vector4 v = value.ToVector4();
  if (Value* existing = Find(property)) {
    // Retyping the entry in place keeps one entry per name, so ToJson writes a property once, by
    // its latest type.
    existing->type = T::Color;
    existing->value = v;
  } else {
    values_.push_back({property, T::Color, v, nullptr});
  }
  Touch();
}

Color Material::GetColor(const std::string& property) const {
  Vector4 v{0, 0, 0, 0};
  if (const Value* set = Find(property)) {
    v = set->value;
  } else if (const Shader::Property* p = shader_ ? shader_->FindProperty(property) : nullptr) {
    v = p->defaultValue;
  }
  return {v.x, v.y, v.z, v.w};
}

void Material::SetFloat(const std::string& property, float value) {
  if (Value* existing = Find(property)) {
    existing->type = T::Float;
    existing->value = Vector4(value, 0, 0, 0);
  } else {
    values_.push_back({property, T::Float, Vector4(value, 0, 0, 0), nullptr});
  }
  Touch();
}

float Material::GetFloat(const std::string& property) const {
  if (const Value* set = Find(property)) return set->value.x;
  if (const Shader::Property* p = shader_ ? shader_->FindProperty(property) : nullptr) return p->defaultValue.x;
  return 0.0f;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture2D> texture) {
  if (Value* existing = Find(property)) {
    existing->type = T::Texture;
    existing->texture = std::move(texture);
  } else {
    values_.push_back({property, T::Texture, Vector4(1.0f), std::move(texture)});
  }
  Touch();
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& property) const {
  const Value* set = Find(property);
  return set ? set->texture : nullptr;
}

bool Material::HasProperty(const std::string& property) const {
  return Find(property) || (shader_ && shader_->FindProperty(property));
}

// Problems are reported to ctx and reading goes on, so one bad member doesn't cost the others.
// Null comes back only when the input isn't an object at all.
std::shared_ptr<Material> Material::FromJson(const Json& in, ReadContext& ctx) {
  if (!in.is_object()) {
    ctx.Fail("expected a material: an asset path or an object with \"shader\" and properties");
    return nullptr;
  }
  std::string shaderName = "Lit";
  if (auto it = in.find("shader"); it != in.end()) {
    if (it->is_string()) shaderName = it->get<std::string>();
    else ctx.Fail("\"shader\" must be a shader name");
  }
  auto material = std::make_shared<Material>(shaderName);
  if (!material->shader()) {
    ctx.Fail("unknown shader \"" + shaderName + "\" (known: Unlit, Lit, Toon)");
  }
  for (auto& [key, value] : in.items()) {
    if (key == "shader") continue;
    // Paired with the Pop at the end of the loop body; a branch that left early in between would
    // put later errors under the wrong key.
    ctx.Push(key);
    if (key == "name") {
      if (value.is_string()) material->name = value.get<std::string>();
      else ctx.Fail("expected a string");
    } else if (key == "renderQueue") {
      if (value.is_number_integer()) material->SetRenderQueue(value.get<int>());
      else ctx.Fail("expected an integer");
    } else if (!key.empty() && key[0] == '_') {
      const Shader::Property* declared = material->shader() ? material->shader()->FindProperty(key) : nullptr;
      if (value.is_number()) {
        material->SetFloat(key, value.get<float>());
      } else if (value.is_string() || value.is_object()) {
        if (declared && declared->type == T::Texture) {
          ctx.Fail("texture properties are set from code (Material::SetTexture), not from text");
        } else {
          // Starts from the colour in force, such as the shader's default, so whatever ReadValue
          // leaves untouched keeps that value rather than zero.
          Color c = material->GetColor(key);
          ReadValue(value, c, ctx);
          material->SetColor(key, c);
        }
      } else {
        ctx.Fail("expected a number or a colour");
      }
    } else {
      ctx.Fail("unknown material member \"" + key + "\" (properties start with '_')");
    }
    ctx.Pop();
  }
  return material;
}

Json Material::ToJson() const {
  Json out = Json::object();
  out["shader"] = shaderName_;
  if (!name.empty()) out["name"] = name;
  if (renderQueue_ >= 0) out["renderQueue"] = renderQueue_;
  // Texture entries are skipped, as FromJson has no text form for them.
  for (auto& v : values_) {
    if (v.type == T::Float) {
      detail::WriteFloat(out[v.name], v.value.x, true);
    } else if (v.type == T::Color) {
      WriteValue(out[v.name], Color{v.value.x, v.value.y, v.value.z, v.value.w});
    }
  }
  return out;
}

std::shared_ptr<Material> Material::LoadAsset(const std::string& path) {
  auto& cache = AssetCache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  auto json = Resources::LoadJson(path);
  if (!json) {
    Log::Error("material asset \"" + path + "\" not found; drawing with the error colour");
    auto missing = std::make_shared<Material>("");
    missing->name = path;
    missing->assetPath_ = path;
    // Caching the substitute means the file isn't looked for, nor the error logged, again until
    // ClearAssetCache.
    cache[path] = missing;
    return missing;
  }
  ReadContext ctx(path + ".json");
  auto material = FromJson(*json, ctx);
  for (auto& error : ctx.errors()) Log::Error(error);
  if (!material) material = std::make_shared<Material>("");
  if (material->name.empty()) material->name = path;
  // FromJson knows nothing of the path, so it is set here; a non-empty assetPath_ is what makes
  // FieldCodec::Write store the path instead of the contents.
  material->assetPath_ = path;
  cache[path] = material;
  return material;
}

// Materials still held elsewhere live on through their shared pointers; a later LoadAsset of the
// same path makes a new object, separate from those.
void Material::ClearAssetCache() { AssetCache().clear(); }

void FieldCodec<std::shared_ptr<Material>>::Write(Json& out, const std::shared_ptr<Material>& material) {
  if (!material) {
    out = nullptr;
  } else if (!material->assetPath().empty()) {
    out = material->assetPath();
  } else {
    out = material->ToJson();
  }
}

// A string gives the shared asset, whose own errors go to the log rather than to ctx; an object
// gives a separate material. For other input, such as a number, FromJson reports the error and the
// old material stays.
void FieldCodec<std::shared_ptr<Material>>::Read(const Json& in, std::shared_ptr<Material>& material,
                                                 ReadContext& ctx) {
  if (in.is_null()) {
    material.reset();
  } else if (in.is_string()) {
    material = Material::LoadAsset(in.get<std::string>());
  } else if (auto read = Material::FromJson(in, ctx)) {
    material = std::move(read);
  }
}

}  // namespace engine
