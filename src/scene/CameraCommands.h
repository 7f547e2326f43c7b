// The camera command language: a text of camera words, each
//     [["b"] blend [":" curve]] "[" [hold] ["!"]["."]name {modifier} "]"
// with the modifiers "*" target, "@" orbit centre, "r" rotation, "t" twist,
// "z" zoom, "f" field of view, "p" pan and "$" shake. Every word becomes one
// CameraCommand of a CameraStack.
#pragma once

#include "scene/CameraStack.h"

#include <string_view>

namespace kv {

// Appends one record per camera word to `stack`. Any error is logged with
// the text and a caret line under the place it was found, and frees the
// whole stack (also what it held before); the result is then false. A text
// without words ("Expected commands for camera. Found empty string") leaves
// the stack untouched.
[[nodiscard]] bool parseCameraCommands(CameraStack& stack, std::string_view text);

} // namespace kv
