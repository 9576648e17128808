/*
 * Converts C++ field values to and from JSON through a codec per type, on top of shared helpers
 * for floats, lists, references and named components. Writers fill the Json slot they are given.
 * Readers check the kind of the input first; a mismatch goes to ReadContext::Fail and the
 * mismatched value is not stored. References are not set on the spot: ReadReference queues their
 * lookup with Defer.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/core/Json.h"

namespace engine {

namespace json {
bool IsNull(const Json& value) { return value.is_null(); }
bool IsString(const Json& value) { return value.is_string(); }
bool IsObject(const Json& value) { return value.is_object(); }
std::string String(const Json& value) { return value.get<std::string>(); }
void SetNull(Json& out) { out = nullptr; }
void SetString(Json& out, const std::string& text) { out = text; }
void MakeObject(Json& out) { out = Json::object(); }
void MakeArray(Json& out) { out = Json::array(); }
// Returns a pointer into value, so it lasts only while value is left unchanged; a missing key, or
// a value that is not an object, gives null.
const Json* Find(const Json& value, const char* key) {
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}
Json& Member(Json& object, const std::string& key) { return object[key]; }
Json& Append(Json& list) {
  list.push_back(Json());
  return list.back();
}
void ForEachMember(const Json& object, const std::function<void(const std::string& key, const Json& value)>& visit) {
  for (auto& [key, value] : object.items()) visit(key, value);
}
void WritePathOrNull(Json& out, const std::string& path) { out = path.empty() ? Json(nullptr) : Json(path); }
}  // namespace json

FieldWriter::FieldWriter(Json& out) : out_(out) {
  // An existing object is kept, so its other members survive beside the ones written; anything
  // else is replaced by an empty object.
  if (!out_.is_object()) out_ = Json::object();
}

void FieldWriter::WriteMember(const char* name, const void* field, WriteFn write) { write(out_[name], field); }

void FieldCodec<bool>::Write(Json& out, bool v) { out = v; }
void FieldCodec<bool>::Read(const Json& in, bool& v, ReadContext& ctx) {
  // Integers are accepted too, 0 as false and any other as true; a float such as 1.0 is refused.
  if (in.is_boolean()) v = in.get<bool>();
  else if (in.is_number_integer()) v = in.get<long long>() != 0;
  else ctx.Fail("expected a boolean");
}

namespace {
/// Whether `value` converts to T exactly. Converting a double the type cannot
/// hold is undefined; 2^digits is exact in a double.
template <class T, class Source>
bool Fits(Source value) {
  if constexpr (std::is_integral_v<Source>) {
    return std::in_range<T>(value);
  } else {
    // The exclusive upper bound avoids T's maximum, which for 64-bit types rounds up when made a
    // double. For signed char, digits is 7 and the range is -128 up to but not including 128; a
    // NaN fails the comparisons.
    double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
    double lower = std::numeric_limits<T>::is_signed ? -upper : 0.0;
    return value >= lower && value < upper;
  }
}

template <class T, class Source>
void AssignInRange(Source value, T& v, ReadContext& ctx) {
  if (!Fits<T>(value)) {
    ctx.Fail("expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
             std::to_string(std::numeric_limits<T>::max()));
    return;
  }
  v = static_cast<T>(value);
}
}  // namespace

template <class T>
void FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>::Write(Json& out, T v) {
  out = v;
}
template <class T>
void FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>::Read(const Json& in, T& v,
                                                                                               ReadContext& ctx) {
  // Tested first because is_number_integer is also true of unsigned values, and one above the
  // signed 64-bit maximum would turn negative if read as int64_t.
  if (in.is_number_unsigned()) {
    AssignInRange(in.get<std::uint64_t>(), v, ctx);
  } else if (in.is_number_integer()) {
    AssignInRange(in.get<std::int64_t>(), v, ctx);
  } else if (in.is_number_float() && std::floor(in.get<double>()) == in.get<double>()) {
    // Whole-valued floats pass, so 3.0 reads as 3 while 3.5 falls to the error below.
    AssignInRange(in.get<double>(), v, ctx);
  } else {
    ctx.Fail("expected an integer");
  }
}
template struct FieldCodec<signed char>;
template struct FieldCodec<unsigned char>;
template struct FieldCodec<short>;
template struct FieldCodec<unsigned short>;
template struct FieldCodec<int>;
template struct FieldCodec<unsigned>;
template struct FieldCodec<long>;
template struct FieldCodec<unsigned long>;
template struct FieldCodec<long long>;
template struct FieldCodec<unsigned long long>;

namespace detail {
void WriteFloat(Json& out, double value, bool isFloat) {
  if (!std::isfinite(value)) {
    // JSON has no NaN or infinity; a stored record must still read back,
    // and an overflow keeps its sign and size as well as a number can.
    double largest = isFloat ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
    out = std::isnan(value) ? 0.0 : std::copysign(largest, value);
    return;
  }
  if (isFloat) {
    // The shortest text that reads back as the same float, so stored
    // records stay readable ("0.1", not "0.10000000149011612").
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    double shortest = 0;
    // The text is read back as a double, not a float: 0.1f gives "0.1" and then the double nearest
    // 0.1, which prints short again. to_chars writes no terminator, so result.ptr marks the end.
    std::from_chars(buffer, result.ptr, shortest);
    out = shortest;
  } else {
    out = value;
  }
}

std::string WriteText(const std::function<void(Json& out)>& write, bool pretty) {
  Json out;
  write(out);
  return out.dump(pretty ? 2 : -1);
}

// Text that is not a JSON object throws JsonFormatError and never reaches read. The call to read
// stands outside the try, so its own exceptions pass through with their types.
void ReadObjectText(const std::string& text, ReadContext& ctx,
                    const std::function<void(const Json& in, ReadContext& ctx)>& read) {
  Json in;
  try {
    in = Json::parse(text);
  } catch (const std::exception& e) {
    throw JsonFormatError(std::string("malformed JSON: ") + e.what());
  }
  if (!in.is_object()) throw JsonFormatError("malformed JSON: expected an object");
  read(in, ctx);
}

bool ReadEnumValue(const Json& in, long long& value, ReadContext& ctx) {
  // Stricter than the integer codecs: a float such as 2.0 is refused. On false, value is
  // untouched.
  if (!in.is_number_integer()) {
    ctx.Fail("expected an enumeration value (integer)");
    return false;
  }
  value = in.get<long long>();
  return true;
}

void ReadPath(const Json& in, std::string& path, ReadContext& ctx, const char* expected) {
  if (in.is_null()) path.clear();
  else if (in.is_string()) path = in.get<std::string>();
  else ctx.Fail(expected);
}

// Works on a list of unknown element type through two callbacks. The list is resized before the
// first readAt, so that each index exists when its item is read. Null empties it, and input of
// another kind leaves it as it was.
void ReadList(const Json& in, void* list, void (*resize)(void* list, std::size_t size),
              void (*readAt)(void* list, std::size_t index, const Json& item, ReadContext& ctx), ReadContext& ctx) {
  if (in.is_null()) {
    resize(list, 0);
    return;
  }
  if (!in.is_array()) {
    ctx.Fail("expected a list");
    return;
  }
  resize(list, in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Built in steps: GCC 12 mistakes "[" + to_string(i) for an overlapping copy (-Wrestrict).
    std::string part = "[";
    part += std::to_string(i);
    part += ']';
    ctx.Push(part);
    readAt(list, i, in[i], ctx);
    ctx.Pop();
  }
}

void ReadReference(const Json& in, void* ref, const ReferenceTarget& target, ReadContext& ctx) {
  if (in.is_null()) {
    target.reset(ref);
    return;
  }
  if (!in.is_string()) {
    ctx.Fail("expected a reference path (string)");
    return;
  }
  if (!ctx.canResolve()) return;
  std::string path = in.get<std::string>();
  // The lookup may run after this call returns, so ref must stay at its address and target must
  // live until then; path is captured by copy because the local ends here.
  ctx.Defer([ref, &target, path](ReadContext& c) {
    Object* hit = c.Resolve(path, target.pick);
    if (!hit) {
      c.Fail("reference \"" + path + "\" does not name an object or component of the wanted type in this tree");
      return;
    }
    target.assign(ref, hit);
  });
}
}  // namespace detail

template <class T>
void FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>>::Write(Json& out, T v) {
  detail::WriteFloat(out, v, std::is_same_v<T, float>);
}
template <class T>
void FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>>::Read(const Json& in, T& v, ReadContext& ctx) {
  if (!in.is_number()) {
    ctx.Fail("expected a number");
    return;
  }
  // Clamped because converting a double beyond the type's range is undefined: 1e300 read into a
  // float gives about 3.4e38.
  double d = in.get<double>();
  constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
  v = static_cast<T>(std::clamp(d, -kMax, kMax));
}
template struct FieldCodec<float>;
template struct FieldCodec<double>;
template struct FieldCodec<long double>;

void FieldCodec<std::string>::Write(Json& out, const std::string& v) { out = v; }
void FieldCodec<std::string>::Read(const Json& in, std::string& v, ReadContext& ctx) {
  if (in.is_string()) v = in.get<std::string>();
  else if (in.is_null()) v.clear();
  else ctx.Fail("expected a string");
}

namespace {
template <class V, int N>
void WriteComponents(Json& out, const V& v, const char* const (&names)[N]) {
  out = Json::object();
  for (int i = 0; i < N; ++i) detail::WriteFloat(out[names[i]], v[i], true);
}
// Absent members keep the value v came in with, so the caller must fill v first: {"y": 5} read
// onto (1, 2, 3) gives (1, 5, 3). A member of the wrong type is failed and skipped, and the rest
// are still read.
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
// Each name is paired with v[i] by position, so the order must follow the vector's.
constexpr const char* kXY[2] = {"x", "y"};
constexpr const char* kXYZ[3] = {"x", "y", "z"};
constexpr const char* kXYZW[4] = {"x", "y", "z", "w"};
constexpr const char* kRGBA[4] = {"r", "g", "b", "a"};
}  // namespace

void FieldCodec<Vector2>::Write(Json& out, const Vector2& v) { WriteComponents(out, v, kXY); }
void FieldCodec<Vector2>::Read(const Json& in, Vector2& v, ReadContext& ctx) { ReadComponents(in, v, ctx, kXY); }
void FieldCodec<Vector3>::Write(Json& out, const Vector3& v) { WriteComponents(out, v, kXYZ); }
void FieldCodec<Vector3>::Read(const Json& in, Vector3& v, ReadContext& ctx) { ReadComponents(in, v, ctx, kXYZ); }
void FieldCodec<Vector4>::Write(Json& out, const Vector4& v) { WriteComponents(out, v, kXYZW); }
void FieldCodec<Vector4>::Read(const Json& in, Vector4& v, ReadContext& ctx) { ReadComponents(in, v, ctx, kXYZW); }

void FieldCodec<Quaternion>::Write(Json& out, const Quaternion& q) {
  // Copied by name so the output does not depend on the order in which glm indexes a quaternion's
  // components.
  Vector4 v{q.x, q.y, q.z, q.w};
  WriteComponents(out, v, kXYZW);
}
void FieldCodec<Quaternion>::Read(const Json& in, Quaternion& q, ReadContext& ctx) {
  // An object without w is taken as Euler angles. They start from the current rotation, so {"y":
  // 90} replaces one angle and keeps the other two.
  if (in.is_object() && !in.contains("w")) {
    Vector3 euler = Math::EulerAngles(q);
    ReadComponents(in, euler, ctx, kXYZ);
    q = Math::Euler(euler);
    return;
  }
  Vector4 v{q.x, q.y, q.z, q.w};
  ReadComponents(in, v, ctx, kXYZW);
  // The constructor takes w first. Normalizing brings edited or rounded values back to unit
  // length, as a rotation needs.
  q = glm::normalize(Quaternion(v.w, v.x, v.y, v.z));
}

void FieldCodec<Color>::Write(Json& out, const Color& c) {
  Vector4 v{c.r, c.g, c.b, c.a};
  WriteComponents(out, v, kRGBA);
}
void FieldCodec<Color>::Read(const Json& in, Color& c, ReadContext& ctx) {
  if (in.is_string()) {
    auto s = in.get<std::string>();
    unsigned value = 0;
    bool ok = s.size() >= 7 && s[0] == '#';
    if (ok) ok = std::from_chars(s.data() + 1, s.data() + s.size(), value, 16).ec == std::errc{};
    if (!ok || (s.size() != 7 && s.size() != 9)) {
      ctx.Fail("expected a colour \"#rrggbb\" or an object with r, g, b, a");
      return;
    }
    // Six digits get an opaque alpha appended: "#ff8000" becomes 0xff8000ff, which splits into 1,
    // about 0.502, 0 and 1. Eight digits bring their own alpha.
    if (s.size() == 7) value = (value << 8) | 0xff;
    c = {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
         (value & 0xff) / 255.0f};
    return;
  }
  Vector4 v{c.r, c.g, c.b, c.a};
  ReadComponents(in, v, ctx, kRGBA);
  c = {v.x, v.y, v.z, v.w};
}

}  // namespace engine
