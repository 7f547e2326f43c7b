/*
 * Keeps the actor records, joint handles and state flags of a physics body that has no engine
 * behind it. The records come either from read, out of a saved game, or from initialize, which
 * sizes them from the description entry and so succeeds only for a description without actors.
 * push and pop register the model as an owner of that entry; release pops before it drops the
 * records and lets the entry unload.
 */
#include "character/PhysicsModel.h"

#include "character/PhysicsModelEntry.h"
#include "core/log/Logger.h"

namespace kv {
namespace {

const std::string UNLINKED = "Unlinked physics model";
const std::string LOOP_OBJECT = "LOOP OBJ LINK";
const std::string LOOP_SCENE = "LOOP SCENE LINK";

} // namespace

// The base is built before entry_ takes the pointer, so entry can still be asked for its name
// here; entryName serves only when entry is null.
PhysicsModel::PhysicsModel(const std::string& entryName, std::unique_ptr<PhysicsModelEntry> entry)
    : GameObject(entry ? entry->resourceName() : entryName), entry_(std::move(entry))
{
}

// The lists are checked before release, which would empty them and hide what was still held.
PhysicsModel::~PhysicsModel()
{
    if (!actors_.empty())
        logger().error(" Unreleased physics model [%s]: Not all actors released", name().c_str());
    if (!joints_.empty())
        logger().error(" Unreleased physics model [%s]: Not all joints released", name().c_str());
    (void)release();
}

GameObject* PhysicsModel::resolveLink(GameObjectLink link) const
{
    return link.objectIn(table() ? table() : objectTable());
}

const std::string& PhysicsModel::name() const
{
    // Loops are told by the link's index, before anything is resolved.
    const auto names = [this](GameObjectLink link, const std::string& loop) -> const std::string& {
        // An object that links to itself would otherwise call its own name() without end. A
        // selfLink() of 0 must not match a link whose index is 0.
        if (selfLink() != 0 && link.index() == selfLink())
            return loop;
        const GameObject* object = resolveLink(link);
        if (!object)
            return UNLINKED;
        // The copy lets the returned reference outlive the linked object, but the next call that
        // resolves a link overwrites it.
        shownName_ = object->name();
        return shownName_;
    };
    if (sourceModel_.word() != 0)
        return names(sourceModel_, LOOP_OBJECT);
    if (physicsScene_.word() != 0)
        return names(physicsScene_, LOOP_SCENE);
    return UNLINKED;
}

bool PhysicsModel::initialize(const Vector3& scale)
{
    flags_ |= FLAG_INITIALIZING;
    if (flags_ & FLAG_INITIALIZED)
        return logger().error("Can't initialize physics model [%s] twice: Release first", name().c_str());
    scale_ = scale;
    if (!entry_ || entry_->invalid() || !entry_->loadHeader())
        return false;
    // No engine can make the actors a description asks for.
    actors_.assign(static_cast<size_t>(entry_->actorCount() > 0 ? entry_->actorCount() : 0), PhysicsActor{});
    if (!actors_.empty()) {
        actors_.clear();
        return false;
    }
    // INITIALIZE_CLEARS is 0xF8, so flags of 0x229 become 0x201 here and 0x600 after the two
    // changes below. The controller bit is among those lost, and move refuses until it is set
    // again.
    flags_ &= ~INITIALIZE_CLEARS;
    joints_.assign(static_cast<size_t>(entry_->jointCount() > 0 ? entry_->jointCount() : 0), 0u);
    for (size_t joint = 0; joint < joints_.size(); ++joint)
        createJoint(joint);
    flags_ &= ~FLAG_INITIALIZING;
    flags_ |= FLAG_INITIALIZED;
    return true;
}

void PhysicsModel::createJoint(size_t joint)
{
    // Every joint needs the physics scene's engine scene, which never
    // exists: the handle stays empty and the next joint is tried.
    if (!entry_ || !entry_->allocated()) {
        logger().error(" Can't create physics joint: Actor source data not allocated");
        return;
    }
    logger().error(" Can't create physics actor: Model physics scene not initialized");
    joints_[joint] = 0u;
}

bool PhysicsModel::release()
{
    // pop comes before the lists go and before unloadUnowned, which would otherwise still find
    // this model among the owners.
    if (flags_ & FLAG_INITIALIZED) {
        if (flags_ & FLAG_PUSHED)
            (void)pop();
        rootActor_ = -1;
        joints_.clear();
        actors_.clear();
        flags_ &= ~FLAG_INITIALIZED;
    }
    // Outside the test above, so a model that was not initialized lets its description go as well.
    if (entry_)
        entry_->unloadUnowned();
    return true;
}

bool PhysicsModel::push()
{
    if (flags_ & FLAG_PUSHED)
        return logger().error("Can't push physics model [%s] twice", name().c_str());
    // The flag is set only once addOwner has succeeded, since pop takes it as the sign that there
    // is an owner to remove.
    if (entry_ && !entry_->addOwner(*this))
        return false;
    flags_ |= FLAG_PUSHED;
    return true;
}

bool PhysicsModel::pop()
{
    if (!(flags_ & FLAG_PUSHED))
        return logger().error("Can't pop physics model [%s]: push first", name().c_str());
    if (entry_)
        entry_->removeOwner(*this);
    flags_ &= ~FLAG_PUSHED;
    return true;
}

bool PhysicsModel::setScale(const Vector3& scale)
{
    scale_ = scale;
    // Only an engine actor could take the scaled dimensions.
    for (const PhysicsActor& actor : actors_)
        if (!actor.engineActor)
            return false;
    return true;
}

bool PhysicsModel::setPose(const PoseMatrix& pose)
{
    (void)pose;
    if (rootActor_ >= 0 && static_cast<size_t>(rootActor_) < actors_.size())
        return false;
    // Every actor is visited; a disabled one ends the visit, and with no
    // body to place an enabled one is no success either.
    return actors_.empty();
}

bool PhysicsModel::move(const Vector3& displacement)
{
    if (!(flags_ & FLAG_CONTROLLER))
        return logger().error("Fail to move physics model [%s]: Model must be CONTROLLER", name().c_str());
    // Displacements add up: two calls with x = 1 leave 2. Without a valid root actor nothing is
    // stored, yet the result is still true.
    if (rootActor_ >= 0 && static_cast<size_t>(rootActor_) < actors_.size())
        actors_[static_cast<size_t>(rootActor_)].displacement += displacement;
    return true;
}

bool PhysicsModel::setVisible(bool visible, const char* element)
{
    if (visible && !(entry_ && entry_->allocated()) && !(entry_ && entry_->allocate()))
        return logger().error("Visible: Cannot allocate physics model [%s] data", GameObject::name().c_str());
    const auto apply = [visible](PhysicsActor& actor) {
        if (visible)
            actor.flags |= PhysicsActor::FLAG_ENABLED;
        else
            actor.flags &= ~PhysicsActor::FLAG_ENABLED;
    };
    if (!element) {
        for (PhysicsActor& actor : actors_)
            apply(actor);
        return true;
    }
    // The description's index is used as a position in actors_, whose size may come from a saved
    // game and differ, hence the range test.
    const int32_t index = entry_ ? entry_->findActor(element) : -1;
    if (index < 0 || static_cast<size_t>(index) >= actors_.size())
        return logger().error("Can't find physics element [%s] in model [%s]", element, name().c_str());
    apply(actors_[static_cast<size_t>(index)]);
    return true;
}

bool PhysicsModel::beginUpdate()
{
    if (!(flags_ & FLAG_CONTROLLER) || rootActor_ < 0 || static_cast<size_t>(rootActor_) >= actors_.size())
        return false;
    const bool enabled = (actors_[static_cast<size_t>(rootActor_)].flags & PhysicsActor::FLAG_ENABLED) != 0;
    if (enabled && entry_ && entry_->loadHeader())
        flags_ |= FLAG_INITIALIZING;
    return false;
}

void PhysicsModel::updateBoneActors(bool always)
{
    if (!(flags_ & (FLAG_BONE_UPDATE | FLAG_BONE_UPDATE_ALT)) || !resolveLink(sourceModel_))
        return;
    // Saved actors beyond the description's count are left alone; with no entry the count is 0 and
    // no actor is touched.
    const size_t described = entry_ && entry_->actorCount() > 0 ? static_cast<size_t>(entry_->actorCount()) : 0;
    for (size_t i = 0; i < actors_.size() && i < described; ++i) {
        PhysicsActor& actor = actors_[i];
        // With always set, flags 0x100180 (pending, enabled, asked) become 0x180; without it they
        // stay as they are. FLAG_NO_BONE_UPDATE wins over both ways of following.
        const bool follows = (actor.flags & PhysicsActor::FLAG_FOLLOWS_BONE) ||
            (always && (actor.flags & PhysicsActor::FLAG_FOLLOWS_BONE_ASKED));
        if (!(actor.flags & PhysicsActor::FLAG_ENABLED) || !follows || (actor.flags & PhysicsActor::FLAG_NO_BONE_UPDATE))
            continue;
        // No engine body to move to the bone: only the mark goes.
        actor.flags &= ~PhysicsActor::FLAG_BONE_UPDATE_PENDING;
    }
}

} // namespace kv
