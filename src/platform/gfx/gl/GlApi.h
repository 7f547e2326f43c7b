// The OpenGL entry points. The GL vendor-neutral dispatch library exports the
// whole 4.5 API, so the prototypes are used directly and no loader is needed;
// whichever context (EGL or SDL) is current receives the calls.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
