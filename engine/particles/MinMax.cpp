/*
 * Converts constant-or-range numbers and colours to JSON and back, and the numbers also to display
 * text. A single value is written in short form, as a bare number or colour, and a range as an
 * object with its mode and two ends. The readers accept both forms, and the number reader also
 * takes a pair. Faults go to the read context, and an object's remaining members are still read
 * after one.
 */
#include "engine/particles/MinMax.h"

#include <fmt/format.h>

#include "engine/core/Json.h"

namespace engine {

std::string MinMaxCurve::ToString() const {
  // A constant 0.5 gives "0.5", a range gives "0.5..1.5".
  if (mode == Mode::Constant) return fmt::format("{}", constant);
  return fmt::format("{}..{}", constantMin, constantMax);
}

void FieldCodec<MinMaxCurve>::Write(Json& out, const MinMaxCurve& v) {
  if (v.mode == MinMaxCurve::Mode::Constant) {
    WriteValue(out, v.constant);
    return;
  }
  // Only the two ends are stored, so a `constant` held beside them is not written.
  out = Json::object();
  out["mode"] = static_cast<int>(v.mode);
  WriteValue(out["constantMin"], v.constantMin);
  WriteValue(out["constantMax"], v.constantMax);
}

void FieldCodec<MinMaxCurve>::Read(const Json& in, MinMaxCurve& v, ReadContext& ctx) {
  if (in.is_number()) {
    v = MinMaxCurve(in.get<float>());
    return;
  }
  if (in.is_array()) {
    if (in.size() != 2 || !in[0].is_number() || !in[1].is_number()) {
      ctx.Fail("expected a pair of numbers [min, max]");
      return;
    }
    v = MinMaxCurve(in[0].get<float>(), in[1].get<float>());
    return;
  }
  if (!in.is_object()) {
    ctx.Fail("expected a number, a pair [min, max] or an object with mode, constant, constantMin, constantMax");
    return;
  }
  // Members are set one at a time on the existing value: {"constantMax": 3} changes that end and
  // leaves the mode and the other end as they were.
  for (auto& [key, value] : in.items()) {
    if (key != "mode" && key != "constant" && key != "constantMin" && key != "constantMax") {
      ctx.Fail("unknown field \"" + key + "\"");
      continue;
    }
    if (!value.is_number()) {
      ctx.Fail("member " + key + " must be a number");
      continue;
    }
    if (key == "mode") {
      int mode = value.get<int>();
      if (mode != 0 && mode != 1) {
        ctx.Fail("mode must be 0 (constant) or 1 (two constants)");
        continue;
      }
      v.mode = static_cast<MinMaxCurve::Mode>(mode);
    } else if (key == "constant") {
      v.constant = value.get<float>();
    } else if (key == "constantMin") {
      v.constantMin = value.get<float>();
    } else {
      v.constantMax = value.get<float>();
    }
  }
}

void FieldCodec<MinMaxGradient>::Write(Json& out, const MinMaxGradient& v) {
  if (v.mode == MinMaxGradient::Mode::Color) {
    WriteValue(out, v.color);
    return;
  }
  out = Json::object();
  out["mode"] = static_cast<int>(v.mode);
  WriteValue(out["colorMin"], v.colorMin);
  WriteValue(out["colorMax"], v.colorMax);
}

void FieldCodec<MinMaxGradient>::Read(const Json& in, MinMaxGradient& v, ReadContext& ctx) {
  // None of the three range members present means the object is itself a colour and goes to the
  // colour reader whole.
  if (in.is_string() || (in.is_object() && !in.contains("mode") && !in.contains("colorMin") && !in.contains("colorMax"))) {
    // Starts from the current colour, so whatever ReadValue does not set keeps its earlier value.
    Color c = v.color;
    ReadValue(in, c, ctx);
    v = MinMaxGradient(c);
    return;
  }
  if (!in.is_object()) {
    ctx.Fail("expected a colour or an object with mode, colorMin, colorMax");
    return;
  }
  for (auto& [key, value] : in.items()) {
    // Puts the member's name on the context's path while its value is read. Each branch must reach
    // the Pop below, so a `continue` in this loop would leave the path one level too deep.
    ctx.Push(key);
    if (key == "mode") {
      // The kind is tested first because get<int> throws on a text or an object; a fraction such
      // as 0.5 is refused too.
      if (!value.is_number_integer() || (value.get<int>() != 0 && value.get<int>() != 1)) {
        ctx.Fail("mode must be 0 (one colour) or 1 (two colours)");
      } else {
        v.mode = static_cast<MinMaxGradient::Mode>(value.get<int>());
      }
    } else if (key == "color") {
      ReadValue(value, v.color, ctx);
    } else if (key == "colorMin") {
      ReadValue(value, v.colorMin, ctx);
    } else if (key == "colorMax") {
      ReadValue(value, v.colorMax, ctx);
    } else {
      ctx.Fail("unknown field \"" + key + "\"");
    }
    ctx.Pop();
  }
}

}  // namespace engine
