/*
 * Declares the command-line options for screen, window and rendering, and parses their text into a
 * RenderConfig. AddRenderOptions registers readers that write into the config when an option is
 * read, not when it is registered. The config is captured by reference, so it must outlive any use
 * of those readers. A text reader reports success with an empty string and a refusal with its
 * message.
 */
#pragma once
#include <charconv>
#include <string>
#include <vector>

#include "engine/core/Options.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace detail {
/// "1080x1920" -> width, height; false for anything else or sizes beyond 16384.
inline bool ParseSize(const std::string& text, int& width, int& height) {
  // Both numbers must fill their side of the first x exactly, so "1080x1920" passes while "1080
  // x1920" and "1x2x3" fail. The width is written before the height is parsed, so use the outputs
  // only after a true result.
  auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const char* begin = text.data();
  auto first = std::from_chars(begin, begin + x, width);
  auto second = std::from_chars(begin + x + 1, begin + text.size(), height);
  return first.ec == std::errc{} && first.ptr == begin + x && second.ec == std::errc{} &&
         second.ptr == begin + text.size() && width > 0 && height > 0 && width <= 16384 && height <= 16384;
}
/// Reads a size option into width and height; `refusal` is the message for anything else.
inline Option::Reader SizeReader(int& width, int& height, std::string refusal) {
  return [&width, &height, refusal](const std::string& text) {
    return ParseSize(text, width, height) ? std::string() : refusal;
  };
}
/// "FRAME:FILE" with FRAME >= 1.
inline bool ParseScreenshot(const std::string& text, ScreenshotRequest& out) {
  // Splits at the first colon, so the path may contain more of them: "3:C:/shots/a.png" gives
  // frame 3 and "C:/shots/a.png". An empty path is refused, and `out` is written only on success.
  auto colon = text.find(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  long long frame = 0;
  auto r = std::from_chars(text.data(), text.data() + colon, frame);
  if (r.ec != std::errc{} || r.ptr != text.data() + colon || frame < 1) return false;
  out.frame = frame;
  out.path = text.substr(colon + 1);
  return true;
}
}  // namespace detail

/// The screen, window and rendering options (each layer adds its own beside them).
inline void AddRenderOptions(OptionList& options, RenderConfig& config) {
  options
      .Text("--screen", detail::SizeReader(config.screenWidth, config.screenHeight, "expected WIDTHxHEIGHT in pixels, e.g. 1080x1920"),
            "Screen resolution in pixels, WIDTHxHEIGHT (default 1080x1920, portrait)")
      .TypeName("WxH");
  options.Value("--dpi", config.dpi, "Screen dots per inch (default 400)").Check(OptionCheck::FiniteIn(10, 10000));
  options.Value("--refresh-rate", config.refreshRate, "Display refresh rate in Hz (default: the display's, or 60)")
      .Check(OptionCheck::Positive());
  options.Flag("--fullscreen", config.fullScreen, "Open the window full screen");
  options
      .Text("--window", detail::SizeReader(config.windowWidth, config.windowHeight, "expected WIDTHxHEIGHT in pixels"),
            "Window size in pixels (default: the screen scaled to fit the desktop)")
      .TypeName("WxH");
  // The flag has the opposite sense of the field, so it needs a callback that stores false instead
  // of a direct binding.
  options.Flag("--no-vsync", [&config] { config.vsync = false; }, "Do not wait for the display's refresh");
  // The name is not checked here. InstallRendering looks it up, and an unknown one is logged and
  // leaves Medium active and unpinned.
  options.Value("--quality", config.quality, "Quality level for the whole run: Low, Medium or High (default: resolution control adapts it to the frame time)");
  options
      .EachText("--screenshot",
                [&config](const std::string& spec) {
                  ScreenshotRequest request;
                  if (!detail::ParseScreenshot(spec, request)) {
                    return "expected FRAME:FILE with FRAME counted from 1, got " + spec;
                  }
                  // Each use of the option appends one request, so several may name the same
                  // frame.
                  config.screenshots.push_back(std::move(request));
                  return std::string();
                },
                "Save frame FRAME (from 1) as a PNG; repeatable. Works headless, without a display")
      .TypeName("FRAME:FILE");
}

}  // namespace engine
