// The whole game state inside a saved game, in its fixed order: state flags,
// camera mask, session, quests, script state, input, clocks, persistent
// globals, an empty block and the live objects.
#include "app/GameCore.h"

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
#include "story/QuestLogic.h"


namespace kv {
namespace {

// Sums byte counts until the first negative result, which it keeps.
class StepTotal {
public:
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

int32_t GameCore::save_all(DataStream& out)
{
    if (cameraMask_.size() > CAMERA_MASK_CAPACITY) {
        logger().error("Camera mask of %i characters can't be saved", static_cast<int32_t>(cameraMask_.size()));
        return -1;
    }
    StepTotal total;
    const uint16_t maskLength = static_cast<uint16_t>(cameraMask_.size());
    const int32_t flags = static_cast<int32_t>(stateFlags_);
    const int32_t emptyBlock = 0;
    total.add(writeExactValue(out, flags)) && total.add(writeExactValue(out, maskLength)) &&
        total.add(writeExact(out, cameraMask_.data(), maskLength)) && total.add(session_->write(out)) &&
        total.add(quests_->write(out)) && total.add(scriptEngine().saveState(out)) && total.add(input_->write(out)) &&
        total.add(clocks_->write(out)) && total.add(variables_->write(out)) &&
        total.add(writeExactValue(out, emptyBlock)) && total.add(objects_->write(out));
    return total.result();
}

int32_t GameCore::load_all(DataStream& in)
{
    if (!session_->newGame()) {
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
    if (!variables_->resetGlobals(*resources_))
        logger().systemInfo("Can't reset globals data");
    cameraMode_ = CAMERA_STILLFRAME;

    StepTotal total;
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
    stateFlags_ = static_cast<uint32_t>(flags);
    cameraMask_ = std::move(mask);

    if (!(step("game progress", session_->read(in)) && step("quests", quests_->read(in)) &&
          step("script state", scriptEngine().loadState(in)) && step("input", input_->read(in)) &&
          step("clocks", clocks_->read(in)) && step("global variables", variables_->read(in))))
        return total.result();

    session_->startProgress();
    int32_t blockLength = 0;
    if (!step("reserved block", readExactValue(in, blockLength)))
        return total.result();
    if (blockLength < 0 || blockLength > in.size() - in.tell()) {
        logger().error("Saved block of %i bytes is broken", blockLength);
        return -1;
    }
    // The block carries nothing this version reads: skip it.
    if (in.setPosition(in.tell() + blockLength) < 0) {
        logger().error("Saved block of %i bytes is broken", blockLength);
        return -1;
    }
    total.add(blockLength);

    if (!step("objects", objects_->read(in, *this)))
        return total.result();
    report.record = "current scene";
    const int32_t scene = session_->currentSceneLink();
    if (!scene) {
        logger().error("Current scene not selected");
        return -1;
    }
    if (!pushScene(scene)) {
        logger().error("Fail to push loaded scene");
        logger().flush(false);
        return -1;
    }
    if (!render_->allocateRenderData(false)) {
        logger().error("Fail to re-allocate model textures");
        return -1;
    }
    if (!session_->afterLoad(CurrentTime(*clocks_, -1.0))) {
        logger().error("---------Fail to initialize new scenes data---------");
        return -1;
    }
    report.done = true;
    return total.result();
}

} // namespace kv
