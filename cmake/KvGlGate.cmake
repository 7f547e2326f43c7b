# kv_gl_gate_header(<output>): writes a header that puts the call gate of
# platform/gfx/gl/GlCallGate.h in front of every entry point the system's GL
# headers declare, so that no GL call can overtake the calls the device
# queued. A macro is not expanded again inside its own expansion, so each
# still calls the real entry point; a name in parentheses, as the queue
# itself writes it, passes the gate by. Written only when it changes.
function(kv_gl_gate_header output)
  find_path(KV_GL_HEADERS GL/glext.h HINTS ${OPENGL_INCLUDE_DIR} REQUIRED)
  set(names)
  foreach(header GL/gl.h GL/glext.h)
    file(STRINGS ${KV_GL_HEADERS}/${header} prototypes REGEX "^GLAPI .*[ *]gl[A-Za-z0-9_]+ *\\(")
    foreach(prototype IN LISTS prototypes)
      if(prototype MATCHES "[ *](gl[A-Za-z0-9_]+) *\\(")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  list(LENGTH names count)
  if(count LESS 500)
    message(FATAL_ERROR "Found only ${count} GL entry points in ${KV_GL_HEADERS}/GL")
  endif()
  set(text "// Made by cmake/KvGlGate.cmake from the system's GL headers: do not edit.\n#pragma once\n")
  foreach(name IN LISTS names)
    string(APPEND text "#define ${name}(...) (::kv::platform::glSettleQueuedCalls(), ${name}(__VA_ARGS__))\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
endfunction()
