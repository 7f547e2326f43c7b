# Every dependency comes from a Debian 12 package (scripts/setup-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(Freetype REQUIRED)

pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(OGGVORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile theoradec)
pkg_check_modules(LIBDW IMPORTED_TARGET libdw)

# Debian's MojoShader ships a static library and a header but no pkg-config file
# on every release; look for both directly.
find_path(MOJOSHADER_INCLUDE_DIR mojoshader.h PATH_SUFFIXES mojoshader)
find_library(MOJOSHADER_LIBRARY NAMES mojoshader)
if(MOJOSHADER_INCLUDE_DIR AND MOJOSHADER_LIBRARY)
  add_library(kv_mojoshader INTERFACE)
  target_include_directories(kv_mojoshader INTERFACE ${MOJOSHADER_INCLUDE_DIR})
  target_link_libraries(kv_mojoshader INTERFACE ${MOJOSHADER_LIBRARY})
endif()

if(KV_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(KV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
