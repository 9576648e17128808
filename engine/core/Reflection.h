#pragma once
#include <cmath>
#include <charconv>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ForEach.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

/// Declares a type's serialised fields once, in order. The same list serves
/// template loading, plain-record JSON and cloning.
///   struct Save { int level = 0; float money = 0; REFLECT(level, money) };
#define ENGINE_REFLECT_FIELD(f) visitor(#f, f);
#define REFLECT(...)                                        \
  template <class Visitor>                                  \
  void VisitFields(Visitor& visitor) {                      \
    ENGINE_FOR_EACH(ENGINE_REFLECT_FIELD, __VA_ARGS__)      \
  }
/// The same, after the fields of a reflected base class.
#define REFLECT_DERIVED(Base, ...)                          \
  template <class Visitor>                                  \
  void VisitFields(Visitor& visitor) {                      \
    Base::VisitFields(visitor);                             \
    ENGINE_FOR_EACH(ENGINE_REFLECT_FIELD, __VA_ARGS__)      \
  }
/// For a derived class that adds no fields of its own.
#define REFLECT_BASE_ONLY(Base)                             \
  template <class Visitor>                                  \
  void VisitFields(Visitor& visitor) {                      \
    Base::VisitFields(visitor);                             \
  }

namespace engine {

using Json = nlohmann::ordered_json;

struct FieldProbe {
  template <class F>
  void operator()(const char*, F&) {}
};
template <class T>
concept Reflected = requires(T& t, FieldProbe& probe) { t.VisitFields(probe); };

/// Where values are read from, for error messages, and what is left to do once
/// the whole tree exists (references between objects of a template).
class ReadContext {
 public:
  explicit ReadContext(std::string file = {}) : file_(std::move(file)) {}
  void Push(const std::string& part) { path_.push_back(part); }
  void Pop() { path_.pop_back(); }
  std::string Where() const;
  void Fail(const std::string& message);
  const std::vector<std::string>& errors() const { return errors_; }
  bool ok() const { return errors_.empty(); }
  const std::string& file() const { return file_; }

  /// Reference resolution. `resolver` maps (path, wanted type test) to an Object.
  using Resolver = std::function<Object*(const std::string& path, const std::function<Object*(Object&)>& pick)>;
  void SetResolver(Resolver resolver) { resolver_ = std::move(resolver); }
  bool canResolve() const { return static_cast<bool>(resolver_); }
  const Resolver& resolver() const { return resolver_; }
  /// Runs after the whole tree exists, with the resolver current at this call.
  void Defer(std::function<void(ReadContext&)> fixup) { fixups_.push_back({Where(), resolver_, std::move(fixup)}); }
  void RunFixups();
  Object* Resolve(const std::string& path, const std::function<Object*(Object&)>& pick) {
    return resolver_ ? resolver_(path, pick) : nullptr;
  }

 private:
  std::string file_;
  std::vector<std::string> path_;
  std::vector<std::string> errors_;
  Resolver resolver_;
  struct Fixup {
    std::string where;
    Resolver resolver;
    std::function<void(ReadContext&)> run;
  };
  std::vector<Fixup> fixups_;
  std::string overrideWhere_;
};

template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
template <class F>
struct IsSharedRecord : std::false_type {};
template <Reflected T>
struct IsSharedRecord<std::shared_ptr<T>> : std::true_type {};

void WriteFloat(Json& out, double value, bool isFloat);
/// While a tree is being cloned: how a reference to `target` is written so
/// that it resolves in the copy (null outside a clone).
Json DescribeReferenceForClone(const Object* target);
}

template <class T>
void WriteValue(Json& out, const T& value) {
  FieldCodec<T>::Write(out, value);
}
template <class T>
void ReadValue(const Json& in, T& value, ReadContext& ctx) {
  FieldCodec<T>::Read(in, value, ctx);
}

template <>
struct FieldCodec<bool> {
  static void Write(Json& out, bool v) { out = v; }
  static void Read(const Json& in, bool& v, ReadContext& ctx) {
    if (in.is_boolean()) v = in.get<bool>();
    else if (in.is_number_integer()) v = in.get<long long>() != 0;
    else ctx.Fail("expected a boolean");
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Write(Json& out, T v) { out = v; }
  static void Read(const Json& in, T& v, ReadContext& ctx) {
    using Limits = std::numeric_limits<T>;
    if (in.is_number_unsigned()) {
      auto u = in.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(Limits::max())) return OutOfRange(ctx);
      v = static_cast<T>(u);
    } else if (in.is_number_integer()) {
      auto i = in.get<std::int64_t>();
      if (!std::in_range<T>(i)) return OutOfRange(ctx);
      v = static_cast<T>(i);
    } else if (in.is_number_float() && std::floor(in.get<double>()) == in.get<double>()) {
      // Converting a double the type cannot hold is undefined; 2^digits is exact in a double.
      double d = in.get<double>();
      double upper = std::ldexp(1.0, Limits::digits);
      double lower = Limits::is_signed ? -upper : 0.0;
      if (!(d >= lower && d < upper)) return OutOfRange(ctx);
      v = static_cast<T>(d);
    } else {
      ctx.Fail("expected an integer");
    }
  }
  static void OutOfRange(ReadContext& ctx) {
    ctx.Fail("expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
             std::to_string(std::numeric_limits<T>::max()));
  }
};

/// A float field takes the nearest float to what is stored: beyond its range
/// that is the largest float, so the record reads back as it was written.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Write(Json& out, T v) { detail::WriteFloat(out, v, std::is_same_v<T, float>); }
  static void Read(const Json& in, T& v, ReadContext& ctx) {
    if (!in.is_number()) {
      ctx.Fail("expected a number");
      return;
    }
    double d = in.get<double>();
    constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
    v = static_cast<T>(std::clamp(d, -kMax, kMax));
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Write(Json& out, T v) { out = static_cast<long long>(v); }
  static void Read(const Json& in, T& v, ReadContext& ctx) {
    if (in.is_number_integer()) v = static_cast<T>(in.get<long long>());
    else ctx.Fail("expected an enumeration value (integer)");
  }
};

template <>
struct FieldCodec<std::string> {
  static void Write(Json& out, const std::string& v) { out = v; }
  static void Read(const Json& in, std::string& v, ReadContext& ctx) {
    if (in.is_string()) v = in.get<std::string>();
    else if (in.is_null()) v.clear();
    else ctx.Fail("expected a string");
  }
};

namespace detail {
template <class V, int N>
void WriteComponents(Json& out, const V& v, const char* const (&names)[N]) {
  out = Json::object();
  for (int i = 0; i < N; ++i) WriteFloat(out[names[i]], v[i], true);
}
template <class V, int N>
void ReadComponents(const Json& in, V& v, ReadContext& ctx, const char* const (&names)[N]) {
  if (!in.is_object()) {
    ctx.Fail("expected an object with members " + std::string(names[0]) + ", " + names[1] + "...");
    return;
  }
  for (int i = 0; i < N; ++i) {
    auto it = in.find(names[i]);
    if (it == in.end()) continue;
    if (!it->is_number()) {
      ctx.Fail(std::string("member ") + names[i] + " must be a number");
      continue;
    }
    constexpr double kMax = std::numeric_limits<float>::max();
    v[i] = static_cast<float>(std::clamp(it->template get<double>(), -kMax, kMax));
  }
}
inline constexpr const char* kXY[2] = {"x", "y"};
inline constexpr const char* kXYZ[3] = {"x", "y", "z"};
inline constexpr const char* kXYZW[4] = {"x", "y", "z", "w"};
inline constexpr const char* kRGBA[4] = {"r", "g", "b", "a"};
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
  static void Write(Json& out, const Vector2& v) { detail::WriteComponents(out, v, detail::kXY); }
  static void Read(const Json& in, Vector2& v, ReadContext& ctx) { detail::ReadComponents(in, v, ctx, detail::kXY); }
};
template <>
struct FieldCodec<Vector3> {
  static void Write(Json& out, const Vector3& v) { detail::WriteComponents(out, v, detail::kXYZ); }
  static void Read(const Json& in, Vector3& v, ReadContext& ctx) { detail::ReadComponents(in, v, ctx, detail::kXYZ); }
};
template <>
struct FieldCodec<Vector4> {
  static void Write(Json& out, const Vector4& v) { detail::WriteComponents(out, v, detail::kXYZW); }
  static void Read(const Json& in, Vector4& v, ReadContext& ctx) { detail::ReadComponents(in, v, ctx, detail::kXYZW); }
};
/// Rotations are written as quaternions (x, y, z, w); an object with only
/// x, y, z reads as Euler angles in degrees, which is what people author.
template <>
struct FieldCodec<Quaternion> {
  static void Write(Json& out, const Quaternion& q) {
    Vector4 v{q.x, q.y, q.z, q.w};
    detail::WriteComponents(out, v, detail::kXYZW);
  }
  static void Read(const Json& in, Quaternion& q, ReadContext& ctx) {
    if (in.is_object() && !in.contains("w")) {
      Vector3 euler = Math::EulerAngles(q);
      detail::ReadComponents(in, euler, ctx, detail::kXYZ);
      q = Math::Euler(euler);
      return;
    }
    Vector4 v{q.x, q.y, q.z, q.w};
    detail::ReadComponents(in, v, ctx, detail::kXYZW);
    q = glm::normalize(Quaternion(v.w, v.x, v.y, v.z));
  }
};
template <>
struct FieldCodec<Color> {
  static void Write(Json& out, const Color& c) {
    Vector4 v{c.r, c.g, c.b, c.a};
    detail::WriteComponents(out, v, detail::kRGBA);
  }
  static void Read(const Json& in, Color& c, ReadContext& ctx) {
    if (in.is_string()) {
      // "#rrggbb" or "#rrggbbaa"
      auto s = in.get<std::string>();
      unsigned value = 0;
      bool ok = s.size() >= 7 && s[0] == '#';
      if (ok) ok = std::from_chars(s.data() + 1, s.data() + s.size(), value, 16).ec == std::errc{};
      if (!ok || (s.size() != 7 && s.size() != 9)) {
        ctx.Fail("expected a colour \"#rrggbb\" or an object with r, g, b, a");
        return;
      }
      if (s.size() == 7) value = (value << 8) | 0xff;
      c = {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
           (value & 0xff) / 255.0f};
      return;
    }
    Vector4 v{c.r, c.g, c.b, c.a};
    detail::ReadComponents(in, v, ctx, detail::kRGBA);
    c = {v.x, v.y, v.z, v.w};
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Write(Json& out, const std::vector<T>& list) {
    out = Json::array();
    for (const T& item : list) {
      Json element;
      WriteValue(element, item);
      out.push_back(std::move(element));
    }
  }
  static void Read(const Json& in, std::vector<T>& list, ReadContext& ctx) {
    if (in.is_null()) {
      list.clear();
      return;
    }
    if (!in.is_array()) {
      ctx.Fail("expected a list");
      return;
    }
    list.clear();
    list.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      // Built in steps: GCC 12 mistakes "[" + to_string(i) for an overlapping copy (-Wrestrict).
      std::string part = "[";
      part += std::to_string(i);
      part += ']';
      ctx.Push(part);
      ReadValue(in[i], list[i], ctx);
      ctx.Pop();
    }
  }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
  static void Write(Json& out, const std::map<std::string, T>& map) {
    out = Json::object();
    for (auto& [key, value] : map) WriteValue(out[key], value);
  }
  static void Read(const Json& in, std::map<std::string, T>& map, ReadContext& ctx) {
    if (!in.is_object()) {
      ctx.Fail("expected an object");
      return;
    }
    map.clear();
    for (auto& [key, value] : in.items()) {
      ctx.Push(key);
      ReadValue(value, map[key], ctx);
      ctx.Pop();
    }
  }
};

/// Writes every reflected field, in declaration order.
class FieldWriter {
 public:
  explicit FieldWriter(Json& out) : out_(out) {
    if (!out_.is_object()) out_ = Json::object();
  }
  template <class F>
  void operator()(const char* name, F& field) {
    WriteValue(out_[name], field);
  }

 private:
  Json& out_;
};

/// Reads the reflected fields present in `in`; absent ones keep their values.
/// With `strict`, members that name no field are errors.
class FieldReader {
 public:
  FieldReader(const Json& in, ReadContext& ctx) : in_(in), ctx_(ctx) {}
  template <class F>
  void operator()(const char* name, F& field) {
    known_.push_back(name);
    auto it = in_.find(name);
    if (it == in_.end()) return;
    ctx_.Push(name);
    ReadKeepingOnFailure(*it, field);
    ctx_.Pop();
  }
  /// Members of `in` no field consumed, except those in `allowed`.
  std::vector<std::string> Unknown(std::initializer_list<const char*> allowed = {}) const;

 private:
  /// In a stored record, a member that does not read keeps the value it had,
  /// never half of a list; records inside records decide member by member
  /// themselves. Templates keep what did read, beside their errors.
  template <class F>
  void ReadKeepingOnFailure(const Json& in, F& field) {
    if constexpr (Reflected<F> || detail::IsSharedRecord<F>::value || !std::is_copy_assignable_v<F>) {
      ReadValue(in, field, ctx_);
    } else if (ctx_.canResolve()) {
      ReadValue(in, field, ctx_);
    } else {
      std::size_t errors = ctx_.errors().size();
      F before = field;
      ReadValue(in, field, ctx_);
      if (ctx_.errors().size() != errors) field = std::move(before);
    }
  }

  const Json& in_;
  ReadContext& ctx_;
  std::vector<std::string> known_;
};

template <Reflected T>
struct FieldCodec<T> {
  static void Write(Json& out, const T& record) {
    FieldWriter writer(out);
    const_cast<T&>(record).VisitFields(writer);
  }
  static void Read(const Json& in, T& record, ReadContext& ctx) {
    if (in.is_null()) return;
    if (!in.is_object()) {
      ctx.Fail("expected an object");
      return;
    }
    FieldReader reader(in, ctx);
    record.VisitFields(reader);
    // Records read from stored text ignore unknown members; templates are strict.
    if (ctx.canResolve()) {
      for (auto& name : reader.Unknown()) ctx.Fail("unknown field \"" + name + "\"");
    }
  }
};

/// An optional nested record: null when absent.
template <Reflected T>
struct FieldCodec<std::shared_ptr<T>> {
  static void Write(Json& out, const std::shared_ptr<T>& record) {
    if (record) WriteValue(out, *record);
    else out = nullptr;
  }
  static void Read(const Json& in, std::shared_ptr<T>& record, ReadContext& ctx) {
    if (in.is_null()) {
      record.reset();
      return;
    }
    if (!in.is_object()) {
      ctx.Fail("expected an object or null");
      return;
    }
    if (!record) record = std::make_shared<T>();
    ReadValue(in, *record, ctx);
  }
};

/// Handles to objects and components: in a template, a path within the tree
/// ("Body/Head", "." for the root, "Body/Head:Rigidbody" for a component of
/// a given type), resolved once the whole tree exists.
template <class T>
struct FieldCodec<Ref<T>> {
  static void Write(Json& out, const Ref<T>& ref) {
    const T* target = ref.Get();
    out = target ? detail::DescribeReferenceForClone(dynamic_cast<const Object*>(target)) : Json(nullptr);
  }
  static void Read(const Json& in, Ref<T>& ref, ReadContext& ctx) {
    if (in.is_null()) {
      ref.Reset();
      return;
    }
    if (!in.is_string()) {
      ctx.Fail("expected a reference path (string)");
      return;
    }
    if (!ctx.canResolve()) return;
    std::string path = in.get<std::string>();
    ctx.Defer([&ref, path](ReadContext& c) {
      Object* hit = c.Resolve(path, [](Object& candidate) -> Object* {
        return dynamic_cast<T*>(&candidate) ? &candidate : nullptr;
      });
      if (!hit) {
        c.Fail("reference \"" + path + "\" does not name an object or component of the wanted type in this tree");
        return;
      }
      ref = Ref<T>(dynamic_cast<T*>(hit));
    });
  }
};

/// Plain-record JSON: public fields as one object, members in field order.
template <Reflected T>
std::string ToJson(const T& record, bool pretty = false) {
  Json out;
  WriteValue(out, record);
  return out.dump(pretty ? 2 : -1);
}

class JsonFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads onto an existing record: members missing from the text keep the
/// record's values; unknown ones are ignored. Throws JsonFormatError for text
/// that is not JSON or a member of the wrong kind.
template <Reflected T>
void FromJsonOverwrite(const std::string& text, T& record) {
  Json in;
  try {
    in = Json::parse(text);
  } catch (const std::exception& e) {
    throw JsonFormatError(std::string("malformed JSON: ") + e.what());
  }
  if (!in.is_object()) throw JsonFormatError("malformed JSON: expected an object");
  ReadContext ctx;
  ReadValue(in, record, ctx);
  if (!ctx.ok()) throw JsonFormatError(ctx.errors().front());
}

/// Reads onto an existing record every member that reads; a member of the
/// wrong kind or out of range keeps the record's value. Returns one message
/// per member left so, naming it. Throws JsonFormatError for text that is
/// not a JSON object.
template <Reflected T>
std::vector<std::string> FromJsonKeepingValid(const std::string& text, T& record) {
  Json in;
  try {
    in = Json::parse(text);
  } catch (const std::exception& e) {
    throw JsonFormatError(std::string("malformed JSON: ") + e.what());
  }
  if (!in.is_object()) throw JsonFormatError("malformed JSON: expected an object");
  ReadContext ctx;
  ReadValue(in, record, ctx);
  return ctx.errors();
}

/// Starts from the record's default state, then reads as FromJsonOverwrite.
template <Reflected T>
T FromJson(const std::string& text) {
  T record{};
  FromJsonOverwrite(text, record);
  return record;
}

}  // namespace engine
