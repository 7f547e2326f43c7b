// The OpenGL entry points. The GL vendor-neutral dispatch library exports the
// whole 4.5 API, so the prototypes are used directly and no loader is needed;
// whichever context (EGL or SDL) is current receives the calls. Each entry
// point passes the gate of the device's call queue first (GlCallGate.h).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gfx/gl/GlCallGate.h"
#include "platform/gfx/gl/GlGatedEntryPoints.h"
