/*
 * Keeps the program's paths in one array of texts, where some slots are given and others are built
 * from them. set, setf and setFromPath all end in one store followed by derive, so one changed
 * slot reaches each path that depends on it. initialize fills the given slots from the
 * executable's location, looks upward from there for the data root, and falls back to the
 * executable's folder for application data. expandEnvironment stands apart from the table and only
 * replaces %NAME% in a text.
 */
#include "core/path/PathTable.h"

#include "core/file/FilePath.h"
#include "platform/env/Environment.h"
#include "platform/fs/FileSystem.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

namespace kv {
namespace {

// get returns a reference, so the answer for an unknown slot must be an object that outlives the
// call.
const std::string EMPTY;

// The first part as it stands (absolute or relative), every further part
// appended as relative components: a title or language from data can never
// turn a derived path into another root.
std::string joinPath(std::initializer_list<std::string> parts)
{
    FilePath path;
    bool first = true;
    for (const std::string& part : parts) {
        if (first)
            path.parse(part);
        else
            path.append(FilePath(part));
        first = false;
    }
    return path.join();
}

// A text with no path components gives the bare extension, since there is no name whose extension
// could be replaced.
std::string withExtension(const std::string& text, const char* extension)
{
    FilePath path(text);
    if (path.empty())
        return extension;
    path.replaceExtension(extension);
    return path.join();
}

void createFolder(const std::string& folder)
{
    // createDirectories makes the folders of a path that names a file.
    // A folder that cannot be made is reported when a file in it fails to open.
    (void)FilePath(folder + "/-").createDirectories();
}

} // namespace

PathTable::PathTable()
{
    // Written straight into the slot, without derive: the derived slots stay empty until the first
    // set.
    slots_[PATH_DEBUG_LANGUAGE] = "ru";
}

// The reference is to the slot itself, not to a copy. A later set may change or reallocate its
// text, so a caller that needs the old value must copy it first.
const std::string& PathTable::get(int32_t slot) const
{
    if (slot < 0 || slot >= SLOT_COUNT)
        return EMPTY;
    return slots_[static_cast<size_t>(slot)];
}

void PathTable::store(int32_t slot, const std::string& text)
{
    std::string& target = slots_[static_cast<size_t>(slot)];
    // substr makes a new string before the assignment, so `text` may be a reference to this same
    // slot.
    target = text.substr(0, SLOT_CAPACITY);
}

void PathTable::set(int32_t slot, const std::string& text)
{
    if (slot < 0 || slot >= SLOT_COUNT) {
        logger().error("Path slot %i does not exist", slot);
        return;
    }
    store(slot, text);
    derive();
}

void PathTable::setf(int32_t slot, const char* format, ...)
{
    // The text is formatted in full before any slot changes, so an argument may point into the
    // slot being set. vsnprintf cuts at 2,047 characters, and store then cuts again at the slot's
    // own limit.
    char buffer[2048] = {};
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    set(slot, buffer);
}

void PathTable::setFromPath(int32_t slot, const FilePath& path)
{
    set(slot, path.join());
}

// Each rule may read only given slots or derived slots with a lower number, because the rules run
// once, from top to bottom: 61 needs 57, which needs 52, which needs 48. A rule placed before its
// source would use the text of the previous run. Results go through store, since set would call
// derive again without end.
void PathTable::derive()
{
    auto s = [this](int32_t slot) -> const std::string& { return slots_[static_cast<size_t>(slot)]; };
    auto d = [this](int32_t slot, const std::string& text) { store(slot, text); };

    d(41, s(1));
    d(42, s(2));
    d(43, joinPath({s(3), "Bellmoray", s(4)}));
    d(44, joinPath({s(41), "data.txt"}));
    d(45, joinPath({s(31), s(36)}));
    d(46, joinPath({s(29), s(35)}));
    d(47, joinPath({s(29), "data", s(34)}));
    d(48, joinPath({s(28), ".export"}));
    d(49, joinPath({s(28), ".particles"}));
    d(50, joinPath({s(49), "source"}));
    d(51, joinPath({s(49), "export"}));
    d(52, joinPath({s(48), "scenes"}));
    d(53, joinPath({s(48), "models"}));
    d(54, joinPath({s(48), "physics"}));
    d(55, joinPath({s(48), "textures"}));
    d(56, joinPath({s(48), "animations"}));
    d(57, joinPath({s(52), s(6)}));
    d(58, joinPath({s(53), s(6)}));
    d(59, joinPath({s(55), s(6)}));
    d(60, joinPath({s(56), s(6)}));
    d(61, withExtension(joinPath({s(57), s(11)}), ".ms4"));
    d(62, withExtension(joinPath({s(58), s(7)}), ".mx4"));
    d(63, withExtension(joinPath({s(60), s(10)}), ".ani4"));
    d(64, joinPath({s(28), ".texture/default"}));
    d(65, joinPath({s(28), ".texture/locales", s(22)}));
    d(66, joinPath({s(28), ".sound/effect"}));
    d(67, joinPath({s(28), ".sound/ambient"}));
    d(68, joinPath({s(28), ".sound/voice", s(22)}));
    d(69, joinPath({s(28), ".sound/music"}));
    d(70, joinPath({s(28), ".movie/default"}));
    d(71, joinPath({s(28), ".movie/locales", s(22)}));
    d(72, joinPath({s(28), ".script"}));
    d(73, joinPath({s(28), ".text"}));
    d(74, joinPath({s(73), "globals"}));
    d(75, joinPath({s(73), "locales", s(22)}));
    d(76, joinPath({s(73), "locales", s(23)}));
    d(77, joinPath({s(73), "quests"}));
    d(78, joinPath({s(73), "dialogs"}));
    d(79, joinPath({s(73), "animation/map"}));
    d(80, joinPath({s(73), "animation/rules"}));
    d(81, joinPath({s(28), ".data"}));
    d(82, joinPath({s(81), "lightset"}));
    d(83, joinPath({s(81), "sky"}));
    d(84, joinPath({s(81), "material"}));
    d(85, joinPath({s(81), "waypoint"}));
    d(86, joinPath({s(81), "actions"}));
    d(87, joinPath({s(73), "setup/rain"}));
    d(88, joinPath({s(43), "setup.ini"}));
    d(89, joinPath({s(28), "game.ini"}));
    d(90, joinPath({s(28), "user.ini"}));
    d(91, joinPath({s(28), "tools.ini"}));
    d(92, joinPath({s(28), "sf_surface.ini"}));
    d(93, joinPath({s(28), "font.ini"}));
    d(94, joinPath({s(28), "console.ini"}));
    d(95, joinPath({s(28), "save"}));
    // With slot 28 "/g" and slot 24 "old.sav", slot 95 is "/g/save" and this slot
    // "/g/save/old.jpg".
    d(96, withExtension(joinPath({s(95), s(24)}), SAVE_EXTENSION));
    d(97, joinPath({s(43), "save"}));
    d(98, withExtension(joinPath({s(97), s(24)}), SAVE_EXTENSION));
    d(99, withExtension(joinPath({s(83), s(11)}), ".rmap"));
    d(100, joinPath({s(42), s(0)}));
    d(101, joinPath({s(43), s(0)}));
    d(102, withExtension(joinPath({s(43), "log", s(0)}), ".log"));
    d(120, joinPath({s(42), s(12)}));
    d(121, joinPath({s(43), "device.xml"}));
    d(122, joinPath({s(43), "log.pak"}));
    d(123, joinPath({s(43), "video.dat"}));
    d(124, joinPath({s(43), ".log/shader", s(13)}));
    d(125, joinPath({s(43), ".log/var", s(21)}));
    d(126, joinPath({s(43), ".log/var", s(21) + "__value.xml"}));
    // Slots 6, 7 and 10 form a single file name: "game", "a" and "b" give "game_a_b.cam".
    d(127, joinPath({s(43), ".log", s(6) + "_" + s(7) + "_" + s(10) + ".cam"}));
    d(128, joinPath({s(42), ".shaders"}));
    d(129, joinPath({s(128), ".recompile.txt"}));
    d(130, joinPath({s(28), ".version"}));
    d(131, joinPath({s(1), ".version"}));
}

LaunchMode PathTable::initialize(const PathStartup& startup)
{
    const std::string modulePath =
        startup.executablePath.empty() ? platform::executablePath() : startup.executablePath;
    const FilePath module(modulePath);
    // Without an executable path nothing can be located, so the table is left as it was.
    if (module.empty()) {
        logger().error("Cant access to executable name");
        return LAUNCH_NO_EXECUTABLE;
    }
    set(PATH_EXECUTABLE_NAME, module.component(module.count() - 1));
    set(PATH_DRIVE, "");

    const std::string folder = module.join(module.count() - 1);
    // Each folder starts as the executable's own. Below, the data root is always set again, the
    // application-data folder only when a usable one is found.
    for (const int32_t slot : {PATH_DATA_ROOT, PATH_PACKAGE_FOLDER, PATH_WORK_FOLDER, PATH_RUNTIME_FOLDER,
                               PATH_EXECUTABLE_FOLDER, PATH_APPLICATION_DATA})
        set(slot, folder);
    set(PATH_GAME_TITLE, "Game");

    // The data root is the first folder holding data.txt, from the
    // executable's folder upward; a relative path stops at its first component.
    std::string dataRoot;
    // For "/opt/kv/game.exe" the count is 3, so "/opt/kv", "/opt" and the root are tried in turn,
    // and the nearest data.txt wins. A bare "game.exe" has no folder to try. When nothing is
    // found, the data root becomes "".
    for (int depth = module.count() - 1; depth >= (module.absolute() ? 0 : 1); --depth) {
        const std::string candidate = module.join(depth);
        if (fileExists(joinPath({candidate, "data.txt"}))) {
            dataRoot = candidate;
            break;
        }
    }
    set(PATH_DATA_ROOT, dataRoot);

    setf(PATH_PROJECT_FILE, "%s", "main.qpr");
    setf(PATH_LANGUAGE, "%s", "en");
    setf(PATH_SAVE_NAME, "%s", "quicksave");

    const std::string applicationData =
        startup.applicationData.empty() ? platform::userDataDirectory() : startup.applicationData;
    if (!applicationData.empty()) {
        createFolder(applicationData);
        // Checked after the attempt to create it: if the folder still does not exist, the slot
        // keeps the executable's folder.
        if (platform::directoryExists(applicationData))
            set(PATH_APPLICATION_DATA, applicationData);
    }

    logger().systemInfo("Enter to game mode");
    logger().systemInfo("Executable launched from [%s]", modulePath.c_str());
    if (startup.resourceLog)
        logger().systemInfo("setup run-time root at [%s]", get(PATH_EXECUTABLE_FOLDER).c_str());

    set(6, "game");
    set(5, "game");
    set(11, "game");
    // A missing data.txt does not change this result; it shows only as an empty data root.
    return LAUNCH_GAME;
}

std::string expandEnvironment(const std::string& text)
{
    return expandEnvironment(text, platform::environmentVariable);
}

// The '%' signs are paired strictly from left to right. In "a%T%b" with T as "xy", open is 1 and
// close 3, the result is "axyb" and the search goes on at 3. In "5% of %T%" the first pair
// encloses " of ", so with that name unset "5T%" remains.
std::string expandEnvironment(const std::string& text, const VariableLookup& lookup)
{
    std::string result = text;
    size_t from = 0;
    while (true) {
        const size_t open = result.find('%', from);
        if (open == std::string::npos)
            break;
        const size_t close = result.find('%', open + 1);
        // A lone '%' stays in the text, so "100%" comes back unchanged.
        if (close == std::string::npos)
            break;
        const std::string name = result.substr(open + 1, close - open - 1);
        const std::string value = lookup(name).value_or("");
        result.replace(open, close - open + 1, value);
        // Resume after the inserted value, so a value holding '%' is not
        // expanded again.
        from = open + value.size();
    }
    return result;
}

} // namespace kv
