/*
 * Writes the game state as one run of records and reads it back in the same order, with no tags
 * between them, so a change to the order or size of a record on one side needs the same change on
 * the other. StepTotal adds up the bytes moved and carries the first failure out. Loading resets
 * the running game before it reads, and goes on to enter the saved scene once the objects exist.
 */
#include "app/GameSaveState.h"

#include "core/log/Logger.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveGame.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/variables/VariablesCore.h"
#include "input/InputCore.h"
#include "render/frame/RenderCore.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "story/QuestLogic.h"

namespace kv {
namespace {

// Sums byte counts until the first negative result, which it keeps.
class StepTotal {
public:
    // Callers must stop at the first false, as the && chains do; that is what keeps the first
    // failure. Results 4, 2 and -1 make result() return -1, not 5.
    bool add(int32_t result)
    {
        if (result < 0) {
            failure_ = result;
            return false;
        }
        total_ += result;
        return true;
    }
    int32_t result() const { return failure_ < 0 ? failure_ : total_; }

private:
    int32_t total_ = 0;
    int32_t failure_ = 0;
};

} // namespace

int32_t GameSaveState::save_all(DataStream& out)
{
    // Checked before the first write, so a refused save puts nothing in the stream; load_all
    // refuses a longer mask by the same limit.
    if (state_.cameraMask.size() > CAMERA_MASK_CAPACITY) {
        logger().error("Camera mask of %i characters can't be saved", static_cast<int32_t>(state_.cameraMask.size()));
        return -1;
    }
    StepTotal total;
    const uint16_t maskLength = static_cast<uint16_t>(state_.cameraMask.size());
    const int32_t flags = static_cast<int32_t>(state_.stateFlags);
    const int32_t emptyBlock = 0;
    total.add(writeExactValue(out, flags)) && total.add(writeExactValue(out, maskLength)) &&
        total.add(writeExact(out, state_.cameraMask.data(), maskLength)) && total.add(cores_.session.write(out)) &&
        total.add(cores_.quests.write(out)) && total.add(cores_.scripts.saveState(out)) && total.add(cores_.input.write(out)) &&
        total.add(cores_.clocks.write(out)) && total.add(cores_.variables.write(out)) &&
        total.add(writeExactValue(out, emptyBlock)) && total.add(cores_.objects.write(out));
    return total.result();
}

int32_t GameSaveState::load_all(DataStream& in)
{
    // A failure here returns before the report below exists, so its message about a broken record
    // is not logged.
    if (!cores_.session.newGame()) {
        logger().error("---------Fail to release current scenes data---------");
        logger().flush(false);
        return -1;
    }
    // From here on a failure leaves the game reset: no scene, the globals as
    // the game starts with them. The log says so once, naming the record.
    struct RestoreReport {
        const char* record = "game state";
        bool done = false;
        ~RestoreReport()
        {
            if (!done)
                logger().error("Saved game NOT restored: its %s record is broken, and the running game was already "
                               "reset (no scene, the first globals): load another save or start a new game",
                               record);
        }
    } report;
    if (!cores_.variables.resetGlobals(cores_.resources))
        logger().systemInfo("Can't reset globals data");
    // Set before the first read, so that every later failure leaves the camera in this mode.
    state_.cameraMode = CAMERA_STILLFRAME;

    StepTotal total;
    // The read has already run when its name is stored, and && skips the rest after a failure. If
    // the quests fail, the record stays "quests" and the script state is never read.
    const auto step = [&total, &report](const char* record, int32_t result) {
        report.record = record;
        return total.add(result);
    };
    int32_t flags = 0;
    uint16_t maskLength = 0;
    if (!total.add(readExactValue(in, flags)) || !total.add(readExactValue(in, maskLength)))
        return total.result();
    if (maskLength > CAMERA_MASK_CAPACITY) {
        logger().error("Saved camera mask of %i characters is broken", maskLength);
        return -1;
    }
    std::string mask(maskLength, '\0');
    if (!total.add(readExact(in, mask.data(), maskLength)))
        return total.result();
    // Flags and mask are taken over together, once both are read whole; a stream that ends inside
    // the mask changes neither.
    state_.stateFlags = static_cast<uint32_t>(flags);
    state_.cameraMask = std::move(mask);

    if (!(step("game progress", cores_.session.read(in)) && step("quests", cores_.quests.read(in)) &&
          step("script state", cores_.scripts.loadState(in)) && step("input", cores_.input.read(in)) &&
          step("clocks", cores_.clocks.read(in)) && step("global variables", cores_.variables.read(in))))
        return total.result();

    cores_.session.startProgress();
    int32_t blockLength = 0;
    if (!step("reserved block", readExactValue(in, blockLength)))
        return total.result();
    // The length is compared with what remains in the stream: at position 90 of 100, a block of 10
    // passes and one of 11 is refused.
    if (blockLength < 0 || blockLength > in.size() - in.tell()) {
        logger().error("Saved block of %i bytes is broken", blockLength);
        return -1;
    }
    // The block carries nothing this version reads: skip it.
    if (in.setPosition(in.tell() + blockLength) < 0) {
        logger().error("Saved block of %i bytes is broken", blockLength);
        return -1;
    }
    // Skipped bytes count as moved, so the total still matches the distance travelled in the
    // stream.
    total.add(blockLength);

    if (!step("objects", cores_.objects.read(in, cores_.factory)))
        return total.result();
    report.record = "current scene";
    // The link came with the session record, but it can be resolved to a scene only now that the
    // objects are read.
    const int32_t scene = cores_.session.currentSceneLink();
    if (!scene) {
        logger().error("Current scene not selected");
        return -1;
    }
    Scene* loaded = cores_.objects.scene(scene);
    if (!loaded || !loaded->push()) {
        logger().error("Fail to push loaded scene");
        logger().flush(false);
        return -1;
    }
    if (!cores_.render.allocateRenderData(false)) {
        logger().error("Fail to re-allocate model textures");
        return -1;
    }
    if (!cores_.session.afterLoad(CurrentTime(cores_.clocks, -1.0))) {
        logger().error("---------Fail to initialize new scenes data---------");
        return -1;
    }
    // Each return above leaves this false, and the report's destructor then logs the failed
    // restore.
    report.done = true;
    return total.result();
}

} // namespace kv
