#pragma once
#include <CLI/CLI.hpp>
#include <charconv>
#include <string>
#include <vector>

#include "engine/core/OptionChecks.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace detail {
/// "1080x1920" -> width, height; false for anything else or sizes beyond 16384.
inline bool ParseSize(const std::string& text, int& width, int& height) {
  auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const char* begin = text.data();
  auto first = std::from_chars(begin, begin + x, width);
  auto second = std::from_chars(begin + x + 1, begin + text.size(), height);
  return first.ec == std::errc{} && first.ptr == begin + x && second.ec == std::errc{} &&
         second.ptr == begin + text.size() && width > 0 && height > 0 && width <= 16384 && height <= 16384;
}
/// "FRAME:FILE" with FRAME >= 1.
inline bool ParseScreenshot(const std::string& text, ScreenshotRequest& out) {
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
inline void AddRenderOptions(CLI::App& app, RenderConfig& config) {
  app.add_option_function<std::string>(
         "--screen",
         [&config](const std::string& text) {
           if (!detail::ParseSize(text, config.screenWidth, config.screenHeight)) {
             throw CLI::ValidationError("--screen", "expected WIDTHxHEIGHT in pixels, e.g. 1080x1920");
           }
         },
         "Screen resolution in pixels, WIDTHxHEIGHT (default 1080x1920, portrait)")
      ->type_name("WxH");
  app.add_option("--dpi", config.dpi, "Screen dots per inch (default 400)")->check(FiniteIn(10, 10000));
  app.add_option("--refresh-rate", config.refreshRate, "Display refresh rate in Hz (default: the display's, or 60)")
      ->check(CLI::PositiveNumber);
  app.add_flag("--fullscreen", config.fullScreen, "Open the window full screen");
  app.add_option_function<std::string>(
         "--window",
         [&config](const std::string& text) {
           if (!detail::ParseSize(text, config.windowWidth, config.windowHeight)) {
             throw CLI::ValidationError("--window", "expected WIDTHxHEIGHT in pixels");
           }
         },
         "Window size in pixels (default: the screen scaled to fit the desktop)")
      ->type_name("WxH");
  app.add_flag_callback("--no-vsync", [&config] { config.vsync = false; }, "Do not wait for the display's refresh");
  app.add_option("--quality", config.quality, "Quality level for the whole run: Low, Medium or High (default: resolution control adapts it to the frame time)");
  app.add_option_function<std::vector<std::string>>(
         "--screenshot",
         [&config](const std::vector<std::string>& specs) {
           for (auto& spec : specs) {
             ScreenshotRequest request;
             if (!detail::ParseScreenshot(spec, request)) {
               throw CLI::ValidationError("--screenshot", "expected FRAME:FILE with FRAME counted from 1, got " + spec);
             }
             config.screenshots.push_back(std::move(request));
           }
         },
         "Save frame FRAME (from 1) as a PNG; repeatable. Works headless, without a display")
      ->type_name("FRAME:FILE")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

}  // namespace engine
