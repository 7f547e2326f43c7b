# Every dependency comes from a Debian 12 package (scripts/setup-deps.sh). A
# missing one stops the configure with the package to install, rather than
# leaving the build to fail at a missing header or a link.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

# kv_require(<found variable> <what> <Debian package>...)
function(kv_require found what)
  if(NOT ${found})
    string(JOIN " " packages ${ARGN})
    message(FATAL_ERROR "${what} was not found. Install the Debian package(s): ${packages} "
      "(scripts/setup-deps.sh installs every dependency).")
  endif()
endfunction()

# Every executable links with lld: the test suites and the fuzz executable
# link in a fraction of the time GNU ld takes over their line tables.
find_program(KV_LLD ld.lld)
kv_require(KV_LLD "The lld linker" lld)
add_link_options(-fuse-ld=lld)

find_package(PkgConfig)
kv_require(PKG_CONFIG_FOUND "pkg-config" pkg-config)
find_package(Threads)
kv_require(Threads_FOUND "The threads library" build-essential)
find_package(ZLIB)
kv_require(ZLIB_FOUND "zlib" zlib1g-dev)
find_package(PNG)
kv_require(PNG_FOUND "libpng" libpng-dev)
find_package(JPEG)
kv_require(JPEG_FOUND "libjpeg" libjpeg62-turbo-dev)
find_package(SDL2 CONFIG)
kv_require(SDL2_FOUND "SDL2" libsdl2-dev)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL COMPONENTS OpenGL EGL)
kv_require(OpenGL_FOUND "OpenGL and EGL" libopengl-dev libegl-dev libgl-dev)
find_package(Freetype)
kv_require(Freetype_FOUND "FreeType" libfreetype-dev)
find_package(MojoShader)
kv_require(MojoShader_FOUND "MojoShader" libmojoshader-dev)

pkg_check_modules(LUA51 IMPORTED_TARGET lua5.1)
kv_require(LUA51_FOUND "Lua 5.1" liblua5.1-0-dev)
pkg_check_modules(TINYXML IMPORTED_TARGET tinyxml)
kv_require(TINYXML_FOUND "TinyXML" libtinyxml-dev)
# Sound decodes with vorbisfile; the sample's sounds and the tests' fixtures
# are encoded with vorbisenc.
pkg_check_modules(VORBISFILE IMPORTED_TARGET vorbisfile vorbis ogg)
kv_require(VORBISFILE_FOUND "vorbisfile" libvorbis-dev libogg-dev)
pkg_check_modules(VORBISENC IMPORTED_TARGET vorbisenc vorbis ogg)
kv_require(VORBISENC_FOUND "vorbisenc" libvorbis-dev libogg-dev)
# Movies decode through libtheora's legacy interface; the sample's movie and
# the tests' fixtures are encoded with theoraenc.
pkg_check_modules(THEORA IMPORTED_TARGET theora ogg)
kv_require(THEORA_FOUND "theora" libtheora-dev libogg-dev)
pkg_check_modules(THEORAENC IMPORTED_TARGET theoraenc theoradec ogg)
kv_require(THEORAENC_FOUND "theoraenc" libtheora-dev libogg-dev)
# kvimage compresses pictures into DXT blocks with libsquish. Its pkg-config
# file names no prefix, so the header and the library are looked up directly.
find_path(SQUISH_INCLUDE_DIR squish.h)
find_library(SQUISH_LIBRARY squish)
if(SQUISH_LIBRARY AND EXISTS "${SQUISH_INCLUDE_DIR}/squish.h")
  set(SQUISH_FOUND TRUE)
  add_library(Squish::Squish UNKNOWN IMPORTED)
  set_target_properties(Squish::Squish PROPERTIES IMPORTED_LOCATION ${SQUISH_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${SQUISH_INCLUDE_DIR})
endif()
kv_require(SQUISH_FOUND "libsquish" libsquish-dev)
# Optional: crash reports name their stack frames through it when it is there.
pkg_check_modules(LIBDW IMPORTED_TARGET libdw)
if(NOT LIBDW_FOUND)
  message(STATUS "libdw was not found: crash reports will not name their frames (Debian package libdw-dev)")
endif()

if(KV_BUILD_TESTS)
  find_package(GTest)
  kv_require(GTest_FOUND "GoogleTest" libgtest-dev libgmock-dev)
  include(GoogleTest)
endif()
if(KV_BUILD_BENCH)
  find_package(benchmark)
  kv_require(benchmark_FOUND "Google Benchmark" libbenchmark-dev)
endif()
