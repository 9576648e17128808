# The browser build: the same engine, kit and game compiled by emscripten to
# one WebAssembly module with its page and packed assets. Bullet and SDL come
# from Debian's sources built for emscripten under FARTGAME_WEB_DEPS (./dev web
# builds them once); the header-only libraries are the system's own headers.
set(FARTGAME_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Bullet and SDL built for emscripten")
if(NOT EXISTS "${FARTGAME_WEB_DEPS}/lib/libBulletDynamics.a" OR NOT EXISTS "${FARTGAME_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No Bullet or SDL built for emscripten in ${FARTGAME_WEB_DEPS}: run ./dev web")
endif()

# Static libraries: the module is one file, and every component's registration
# is kept by linking the layers whole.
set(BUILD_SHARED_LIBS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
add_compile_options(-Wall -Wextra -fexceptions)
add_link_options(-fexceptions)

# Only these system headers are seen: the rest of /usr/include is the host's C library.
set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
foreach(dir nlohmann fmt CLI glm)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: ./dev installs its package")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${host_headers}/${dir}" SYMBOLIC)
endforeach()
# The browser's stand-ins for <coroutine> and libepoxy come first.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
# Coroutines resume each other by tail calls (Chrome 112, Firefox 121, Safari 18.2 and later).
add_compile_options(-Wno-deprecated-experimental-coroutine -mtail-call)
add_link_options(-mtail-call)
set(GLM_INCLUDE_DIR "${host_headers}")
set(STB_INCLUDE_DIR /usr/include/stb)

function(web_interface name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${arg_LIBS}" INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()
web_interface(nlohmann_json::nlohmann_json INCLUDES "${host_headers}")
web_interface(fmt::fmt INCLUDES "${host_headers}" DEFINES FMT_HEADER_ONLY)
web_interface(CLI11::CLI11 INCLUDES "${host_headers}")
web_interface(Threads::Threads)
web_interface(PkgConfig::BULLET INCLUDES "${FARTGAME_WEB_DEPS}/include/bullet"
  LIBS "${FARTGAME_WEB_DEPS}/lib/libBulletDynamics.a;${FARTGAME_WEB_DEPS}/lib/libBulletCollision.a;${FARTGAME_WEB_DEPS}/lib/libLinearMath.a")
web_interface(PkgConfig::SDL2 INCLUDES "${FARTGAME_WEB_DEPS}/include" LIBS "${FARTGAME_WEB_DEPS}/lib/libSDL2.a;-lEGL")
web_interface(PkgConfig::OPENAL LIBS -lopenal)
# Desktop-only: GL through WebGL 2 directly, sound files through the WAV reader.
web_interface(PkgConfig::EPOXY)
web_interface(PkgConfig::EGL)
web_interface(PkgConfig::SNDFILE)

set(FARTGAME_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)
add_subdirectory(engine)
add_subdirectory(kit)
add_subdirectory(game)

set(FARTGAME_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the page, the module and the packed assets go")
set(web_out "${FARTGAME_WEB_OUT}")
add_executable(fartgame ${CMAKE_SOURCE_DIR}/app/fartgame/main.cpp)
set_target_properties(fartgame PROPERTIES OUTPUT_NAME fartgame SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${web_out}")
target_link_libraries(fartgame PRIVATE -Wl,--whole-archive engine kit game -Wl,--no-whole-archive CLI11::CLI11)
# The fonts are where the desktop finds them; the large CJK fallback face stays out of the download.
set(fonts /usr/share/fonts/truetype/dejavu)
target_link_options(fartgame PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS
  "--preload-file=${FARTGAME_ASSETS_DIR}@/assets"
  "--preload-file=${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "--preload-file=${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
# The page beside the module.
add_custom_command(OUTPUT "${web_out}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/shell/index.html" "${web_out}/index.html"
  DEPENDS "${CMAKE_SOURCE_DIR}/web/shell/index.html")
add_custom_target(web_page ALL DEPENDS "${web_out}/index.html")
