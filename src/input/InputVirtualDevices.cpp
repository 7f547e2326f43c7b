/*
 * Scales pointer and wheel movement by the tuning values and adds it up; movement that arrives
 * while disabled is dropped.
 */
#include "input/InputVirtualDevices.h"

namespace kv {

void PointerMotion::addMove(float x, float y)
{
    if (!enabled)
        return;
    dx += x * setup.cameraSensitivity[0];
    const float sign = setup.invertCamera ? -1.0f : 1.0f;
    dy += sign * setup.cameraSensitivity[1] * y;
}

void PointerMotion::addWheel(float w)
{
    if (!enabled)
        return;
    wheel += w * setup.wheelScale;
}

void InputVirtualDevices::setSensitivities(float mouse, float camera, bool invertCamera)
{
    // The motion holds a reference to this setup, so its next move already uses these scales.
    setup_.mouseSensitivity = {mouse, mouse};
    setup_.cameraSensitivity = {camera, camera};
    setup_.invertCamera = invertCamera;
}

} // namespace kv
