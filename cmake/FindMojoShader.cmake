# Finds MojoShader, the shader bytecode translator. Debian ships a library and
# a header but no pkg-config file on every release, so both are looked for
# directly. Defines MojoShader_FOUND and the target MojoShader::MojoShader.
find_path(MOJOSHADER_INCLUDE_DIR mojoshader.h PATH_SUFFIXES mojoshader)
find_library(MOJOSHADER_LIBRARY NAMES mojoshader)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(MojoShader REQUIRED_VARS MOJOSHADER_LIBRARY MOJOSHADER_INCLUDE_DIR)

if(MojoShader_FOUND AND NOT TARGET MojoShader::MojoShader)
  add_library(MojoShader::MojoShader UNKNOWN IMPORTED)
  set_target_properties(MojoShader::MojoShader PROPERTIES IMPORTED_LOCATION ${MOJOSHADER_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${MOJOSHADER_INCLUDE_DIR})
endif()
