#include "engine/render/gl/HeadlessContext.h"

namespace engine::gl {

// The page's canvas is the only place a browser lets WebGL draw.
HeadlessContext::~HeadlessContext() = default;

bool HeadlessContext::Create(std::string& error) {
  error = "the browser build draws only into the page's canvas";
  return false;
}

bool HeadlessContext::MakeCurrent() { return false; }

}  // namespace engine::gl
