/*
 * Builds an OpenGL 4.5 compatibility context on EGL without a window or surface, and hands it out
 * already current. Creation goes from client extensions to display, display extensions, API
 * binding and context, and a failed step logs its reason and returns null. Binding and teardown
 * both settle the thread's queued GL calls first, since EGL calls don't pass the gate that would
 * do it.
 */
#include "platform/gfx/gl/EglSurfacelessContext.h"

#include "platform/process/GlDriverResidency.h"
#include "platform/gfx/gl/GlApi.h"
#include "platform/log/LogSink.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace kv::platform {

namespace {

// Finds a whole name in a space-separated list. A hit inside a longer name, such as one followed
// by "_foo", fails the check at its end and the search resumes one character on. A null list,
// which EGL returns when the query fails, holds nothing.
bool hasExtension(const char* list, const char* name)
{
    if (!list) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        // The first test guards the second: at[-1] is read only when the match is not at the start
        // of the list.
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<EglSurfacelessContext> EglSurfacelessContext::create()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        logError("Can't create headless GL context: %s", "EGL has no surfaceless platform");
        return nullptr;
    }
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        logError("Can't create headless GL context: %s", "eglGetPlatformDisplayEXT is missing");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        logError("Can't create headless GL context: eglInitialize failed (0x%X)",
            static_cast<unsigned>(eglGetError()));
        return nullptr;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // The API is bound before the context is created because EGL otherwise creates OpenGL ES
    // contexts.
    if (!hasExtension(extensions, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API)) {
        logError("Can't create headless GL context: %s", "no surfaceless OpenGL contexts");
        eglTerminate(display);
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        logError("Can't create headless GL context: no OpenGL 4.5 compatibility context (0x%X)",
            static_cast<unsigned>(eglGetError()));
        eglTerminate(display);
        return nullptr;
    }
    glKeepDriverLoaded();
    // From here the object owns the context, so a failed makeCurrent destroys it through the
    // destructor.
    std::unique_ptr<EglSurfacelessContext> result(new EglSurfacelessContext(display, context));
    if (!result->makeCurrent()) {
        logError("Can't create headless GL context: %s", "eglMakeCurrent failed");
        return nullptr;
    }
    return result;
}

EglSurfacelessContext::~EglSurfacelessContext()
{
    // Queued calls need this context, so they are made before it is unbound.
    glSettleQueuedCalls();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglReleaseThread();
    // The display is one per process and is not terminated: the driver stays
    // for later contexts (see glKeepDriverLoaded).
}

bool EglSurfacelessContext::makeCurrent()
{
    // Calls still queued belong to the context that was current until now; settled later, they
    // would land in this one.
    glSettleQueuedCalls();
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void EglSurfacelessContext::drawableSize(int32_t* width, int32_t* height) const
{
    *width = 0;
    *height = 0;
}

void EglSurfacelessContext::swapBuffers()
{
    // With no surface to swap, a flush sends the frame's work to the driver, queued calls first.
    glFlush();
}

} // namespace kv::platform
