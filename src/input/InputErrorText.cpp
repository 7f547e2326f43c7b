/*
 * Maps a device-set result code to a fixed English text for log messages. The texts are string
 * literals, so the caller may keep the pointer and must not free it.
 */
#include "input/InputErrorText.h"

#include "core/log/Logger.h"

namespace kv {

const char* directInputErrorText(platform::InputResult result)
{
    using namespace platform;
    // INPUT_SETTINGS_NOT_SAVED and INPUT_WRITE_PROTECT describe calls that went through, so a text
    // from here does not by itself mean failure; callers test the result with inputSucceeded()
    // first.
    switch (result) {
    case INPUT_SETTINGS_NOT_SAVED:
        return "The action map was applied to the device, but the settings could not be saved";
    case INPUT_WRITE_PROTECT: return "A SUCCESS code indicating that settings cannot be modified";
    case INPUT_ERR_NO_INTERFACE:
        return "The specified interface is not supported by the object. This value is equal to the E_NOINTERFACE "
               "standard COM return value";
    case INPUT_ERR_POINTER: return "An invalid pointer, usually NULL, was passed as a parameter.";
    case INPUT_ERR_DEVICE_NOT_REGISTERED:
        return "The device or device instance is not registered with Microsoft\u00ae DirectInput";
    case INPUT_ERR_NOT_BUFFERED:
        return "The device is not buffered. Set the DIPROP_BUFFERSIZE property to enable buffering.";
    case INPUT_ERR_OTHER_APP_HAS_PRIORITY:
        return "Another application has a higher priority level, preventing this call from succeeding";
    case INPUT_ERR_OUT_OF_MEMORY:
        return "The DirectInput subsystem couldn't allocate sufficient memory to complete the call.";
    case INPUT_ERR_NOT_INITIALIZED: return "The object has not been initialized";
    case INPUT_ERR_INVALID_PARAM:
        return "An invalid parameter was passed to the returning function, or the object was not in a state that "
               "permitted the function to be called";
    case INPUT_ERR_ACQUIRED: return "The operation cannot be performed while the device is acquired";
    // The version results log their explanation here and then leave the switch, so the caller's
    // own message reads "Unknown Error" right after it. Calling this function twice for such a
    // result logs the explanation twice.
    case INPUT_ERR_OLD_VERSION:
        logger().error("Cannot initialize DirectInput8: The application requires a newer version of DirectInput");
        break;
    case INPUT_ERR_BETA_VERSION:
        logger().error("Cannot initialize DirectInput8: The application was written for an unsupported prerelease "
                       "version of DirectInput");
        break;
    default: break;
    }
    // Reached by the version results and by codes without a case, so the answer is never null and
    // can go straight into a %s.
    return "Unknown Error";
}

} // namespace kv
