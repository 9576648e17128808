#pragma once
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ForEach.h"
#include "engine/core/JsonFwd.h"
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

/// A codec whose Read leaves the value as it was whenever it reports an
/// error says so with `static constexpr bool kUnchangedOnFailure = true`;
/// its fields are then read without a copy to fall back on.
template <class T>
concept UnchangedOnFailure = FieldCodec<T>::kUnchangedOnFailure;

/// What the codecs need of a JSON value, out of line, so that declaring
/// fields or registering a component never compiles the JSON library. Code
/// that builds or walks JSON values itself includes Json.h.
namespace json {
bool IsNull(const Json& value);
bool IsString(const Json& value);
bool IsObject(const Json& value);
std::string String(const Json& value);
void SetNull(Json& out);
void SetString(Json& out, const std::string& text);
/// Makes `out` an empty object or list, dropping what it held.
void MakeObject(Json& out);
void MakeArray(Json& out);
/// The member named `key` of an object, or null when there is none (or
/// `value` is no object).
const Json* Find(const Json& value, const char* key);
/// The member named `key`, added as null when missing.
Json& Member(Json& object, const std::string& key);
/// Appends a null element and returns it.
Json& Append(Json& list);
void ForEachMember(const Json& object, const std::function<void(const std::string& key, const Json& value)>& visit);
/// A resource named by its path, or null for none.
void WritePathOrNull(Json& out, const std::string& path);
}  // namespace json

namespace detail {
template <class F>
struct IsSharedRecord : std::false_type {};
template <Reflected T>
struct IsSharedRecord<std::shared_ptr<T>> : std::true_type {};

/// While a tree is being cloned: how a reference to the object `id` names
/// is written so that it resolves in the copy (null outside a clone or for
/// no live object).
void WriteReference(Json& out, ObjectId id);
/// Reads a list into `list` through `resize` (which empties it first) and
/// `readAt`; null reads as the empty list.
void ReadList(const Json& in, void* list, void (*resize)(void* list, std::size_t size),
              void (*readAt)(void* list, std::size_t index, const Json& item, ReadContext& ctx), ReadContext& ctx);
/// What reading a reference needs of its Ref<T>, so that the reading itself
/// (and its deferred resolution) is compiled once.
struct ReferenceTarget {
  void (*reset)(void* ref);
  /// The candidate when it is of the wanted type, else null.
  Object* (*pick)(Object& candidate);
  void (*assign)(void* ref, Object* hit);
};
void ReadReference(const Json& in, void* ref, const ReferenceTarget& target, ReadContext& ctx);
/// Reads a resource path (null: none) into `path`; any other kind is the
/// error `expected`, and `path` keeps its value.
void ReadPath(const Json& in, std::string& path, ReadContext& ctx, const char* expected);
/// Reads an enumeration's stored integer; false (and an error) for any other kind.
bool ReadEnumValue(const Json& in, long long& value, ReadContext& ctx);
/// The text of the value `write` builds (indented by two with `pretty`).
std::string WriteText(const std::function<void(Json& out)>& write, bool pretty);
/// Parses `text` and hands the object to `read`; throws JsonFormatError when
/// the text is not JSON or not an object.
void ReadObjectText(const std::string& text, ReadContext& ctx,
                    const std::function<void(const Json& in, ReadContext& ctx)>& read);
}  // namespace detail

template <class T>
void WriteValue(Json& out, const T& value) {
  FieldCodec<T>::Write(out, value);
}
template <class T>
void ReadValue(const Json& in, T& value, ReadContext& ctx) {
  FieldCodec<T>::Read(in, value, ctx);
}

// The codecs of single values are compiled once, in FieldCodecs.cpp.
template <>
struct FieldCodec<bool> {
  static void Write(Json& out, bool v);
  static void Read(const Json& in, bool& v, ReadContext& ctx);
};

/// Out-of-range values are errors, never wrapped or truncated.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Write(Json& out, T v);
  static void Read(const Json& in, T& v, ReadContext& ctx);
};

/// A float field takes the nearest float to what is stored: beyond its range
/// that is the largest float, so the record reads back as it was written.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Write(Json& out, T v);
  static void Read(const Json& in, T& v, ReadContext& ctx);
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Write(Json& out, T v) { WriteValue(out, static_cast<long long>(v)); }
  static void Read(const Json& in, T& v, ReadContext& ctx) {
    long long value = 0;
    if (detail::ReadEnumValue(in, value, ctx)) v = static_cast<T>(value);
  }
};

template <>
struct FieldCodec<std::string> {
  static void Write(Json& out, const std::string& v);
  static void Read(const Json& in, std::string& v, ReadContext& ctx);
};

template <>
struct FieldCodec<Vector2> {
  static void Write(Json& out, const Vector2& v);
  static void Read(const Json& in, Vector2& v, ReadContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
  static void Write(Json& out, const Vector3& v);
  static void Read(const Json& in, Vector3& v, ReadContext& ctx);
};
template <>
struct FieldCodec<Vector4> {
  static void Write(Json& out, const Vector4& v);
  static void Read(const Json& in, Vector4& v, ReadContext& ctx);
};
/// Rotations are written as quaternions (x, y, z, w); an object with only
/// x, y, z reads as Euler angles in degrees, which is what people author.
template <>
struct FieldCodec<Quaternion> {
  static void Write(Json& out, const Quaternion& q);
  static void Read(const Json& in, Quaternion& q, ReadContext& ctx);
};
/// "#rrggbb", "#rrggbbaa" or an object with r, g, b, a.
template <>
struct FieldCodec<Color> {
  static void Write(Json& out, const Color& c);
  static void Read(const Json& in, Color& c, ReadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Write(Json& out, const std::vector<T>& list) {
    json::MakeArray(out);
    for (const T& item : list) WriteValue(json::Append(out), item);
  }
  static void Read(const Json& in, std::vector<T>& list, ReadContext& ctx) {
    detail::ReadList(
        in, &list,
        [](void* l, std::size_t size) {
          auto& items = *static_cast<std::vector<T>*>(l);
          items.clear();
          items.resize(size);
        },
        [](void* l, std::size_t index, const Json& item, ReadContext& c) {
          ReadValue(item, (*static_cast<std::vector<T>*>(l))[index], c);
        },
        ctx);
  }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
  static void Write(Json& out, const std::map<std::string, T>& map) {
    json::MakeObject(out);
    for (auto& [key, value] : map) WriteValue(json::Member(out, key), value);
  }
  static void Read(const Json& in, std::map<std::string, T>& map, ReadContext& ctx) {
    if (!json::IsObject(in)) {
      ctx.Fail("expected an object");
      return;
    }
    map.clear();
    json::ForEachMember(in, [&](const std::string& key, const Json& value) {
      ctx.Push(key);
      ReadValue(value, map[key], ctx);
      ctx.Pop();
    });
  }
};

/// Writes every reflected field, in declaration order.
/// Each field is one out-of-line call with the writer of its type, so that a
/// record's field list compiles to a list of calls, not to every codec inlined.
class FieldWriter {
 public:
  explicit FieldWriter(Json& out);
  template <class F>
  void operator()(const char* name, F& field) {
    WriteMember(name, &field, &WriteErased<F>);
  }

 private:
  using WriteFn = void (*)(Json& out, const void* field);
  template <class F>
  static void WriteErased(Json& out, const void* field) {
    WriteValue(out, *static_cast<const F*>(field));
  }
  void WriteMember(const char* name, const void* field, WriteFn write);

  Json& out_;
};

/// Reads the reflected fields present in `in`; absent ones keep their values.
/// Like the writer, one out-of-line call per field.
class FieldReader {
 public:
  FieldReader(const Json& in, ReadContext& ctx) : in_(in), ctx_(ctx) {}
  template <class F>
  void operator()(const char* name, F& field) {
    ReadMember(name, &field, &ReadErased<F>);
  }
  /// Members of `in` no field consumed, except those in `allowed`.
  std::vector<std::string> Unknown(std::initializer_list<const char*> allowed = {}) const;
  /// An "unknown field" error for each of them.
  void FailOnUnknown(std::initializer_list<const char*> allowed = {});

 private:
  using ReadFn = void (*)(FieldReader& reader, const Json& in, void* field);
  template <class F>
  static void ReadErased(FieldReader& reader, const Json& in, void* field) {
    reader.ReadKeepingOnFailure(in, *static_cast<F*>(field));
  }
  void ReadMember(const char* name, void* field, ReadFn read);

  /// In a stored record, a member that does not read keeps the value it had,
  /// never half of a list; records inside records decide member by member
  /// themselves. Templates keep what did read, beside their errors.
  template <class F>
  void ReadKeepingOnFailure(const Json& in, F& field) {
    if constexpr (Reflected<F> || detail::IsSharedRecord<F>::value || !std::is_copy_assignable_v<F> ||
                  UnchangedOnFailure<F>) {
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
    if (json::IsNull(in)) return;
    if (!json::IsObject(in)) {
      ctx.Fail("expected an object");
      return;
    }
    FieldReader reader(in, ctx);
    record.VisitFields(reader);
    // Records read from stored text ignore unknown members; templates are strict.
    if (ctx.canResolve()) reader.FailOnUnknown();
  }
};

/// An optional nested record: null when absent.
template <Reflected T>
struct FieldCodec<std::shared_ptr<T>> {
  static void Write(Json& out, const std::shared_ptr<T>& record) {
    if (record) WriteValue(out, *record);
    else json::SetNull(out);
  }
  static void Read(const Json& in, std::shared_ptr<T>& record, ReadContext& ctx) {
    if (json::IsNull(in)) {
      record.reset();
      return;
    }
    if (!json::IsObject(in)) {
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
  static constexpr bool kUnchangedOnFailure = true;
  static void Write(Json& out, const Ref<T>& ref) { detail::WriteReference(out, ref.Id()); }
  static void Read(const Json& in, Ref<T>& ref, ReadContext& ctx) {
    static constexpr detail::ReferenceTarget target{
        [](void* r) { static_cast<Ref<T>*>(r)->Reset(); },
        [](Object& candidate) -> Object* { return dynamic_cast<T*>(&candidate) ? &candidate : nullptr; },
        [](void* r, Object* hit) { *static_cast<Ref<T>*>(r) = Ref<T>(dynamic_cast<T*>(hit)); }};
    detail::ReadReference(in, &ref, target, ctx);
  }
};

/// Plain-record JSON: public fields as one object, members in field order.
template <Reflected T>
std::string ToJson(const T& record, bool pretty = false) {
  return detail::WriteText([&record](Json& out) { WriteValue(out, record); }, pretty);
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
  ReadContext ctx;
  detail::ReadObjectText(text, ctx, [&record](const Json& in, ReadContext& c) { ReadValue(in, record, c); });
  if (!ctx.ok()) throw JsonFormatError(ctx.errors().front());
}

/// Reads onto an existing record every member that reads; a member of the
/// wrong kind or out of range keeps the record's value. Returns one message
/// per member left so, naming it. Throws JsonFormatError for text that is
/// not a JSON object.
template <Reflected T>
std::vector<std::string> FromJsonKeepingValid(const std::string& text, T& record) {
  ReadContext ctx;
  detail::ReadObjectText(text, ctx, [&record](const Json& in, ReadContext& c) { ReadValue(in, record, c); });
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
