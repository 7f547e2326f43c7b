// The dialog's aliases and the look settings they carry.
#include "core/log/Logger.h"
#include "story/Dialog.h"
#include "story/DialogHost.h"

namespace kv {

namespace {

// Look targets name an object only; the point looked at is this bone of it.
constexpr const char* LOOK_HEAD_BONE = "bip01 head";

// Cuts the text to the alias length, then lowers A to Z only; other bytes, such as accented
// letters, stay as they are.
std::string lookTextLowered(const std::string& text)
{
    std::string lowered = text.substr(0, DialogAlias::MAX_TEXT);
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lowered;
}

std::string aliasText(const std::string& text)
{
    return text.substr(0, DialogAlias::MAX_TEXT);
}

// The record of `name` standing for `target`: a particle effect of that
// name, else a model (looking about on its own when it has an interest
// distance), else nothing, which is kept as link 0.
DialogAlias aliasRecord(DialogHost& host, const std::string& name, const std::string& target, bool report)
{
    // Both texts are cut before use, so the scene is searched for the shortened target. A particle
    // effect returns early and keeps the record's default look mode.
    DialogAlias record;
    record.name = aliasText(name);
    record.target = aliasText(target);
    if (const int32_t particle = host.findParticle(record.target)) {
        record.link = particle;
        return record;
    }
    const int32_t model = host.findModel(record.target, report);
    record.link = model;
    const std::optional<float> distance = model != 0 ? host.interestDistance(model) : std::nullopt;
    // Only a distance of exactly 0 turns looking off. Without a distance, as for link 0, the mode
    // is auto.
    record.lookMode = distance && *distance == 0.0f ? DIALOG_LOOK_NONE : DIALOG_LOOK_AUTO;
    return record;
}

} // namespace

// Returns the link behind a name, adding an alias that stands for itself when the name is new. A
// failed search is stored as link 0 and found again next time, so the scene is not searched twice
// for it. Names that agree in their first MAX_TEXT characters are one alias.
int32_t Dialog::findOrAddAlias(const std::string& name, bool report)
{
    const std::string key = aliasText(name);
    if (const DialogAlias* found = aliases_.find(key))
        return static_cast<int32_t>(found->link.word());
    return static_cast<int32_t>(aliases_.insert(aliasRecord(host_, key, key, report)).link.word());
}

int32_t Dialog::resolveCommandObject(const DialogCommand& command)
{
    return host_.commands().resolveObject(*this, command);
}

bool Dialog::addAlias(const std::string& object, const std::string& alias, const std::string& look)
{
    if (object.empty()) {
        if (alias.empty())
            return logger().scriptError("Alias name and object empty");
        return logger().scriptError("Can't create empty alias [%s]=[]", alias.c_str());
    }
    if (alias.empty())
        return logger().scriptError("Alias name empty for object [%s", object.c_str());
    // A taken alias keeps its object: the clash is logged, and the look below then applies to the
    // object it already stands for.
    if (const DialogAlias* existing = aliases_.find(aliasText(alias)))
        logger().dialogError("Can't add dialog alias ([%s]->[%s]): alias already used with object [%s]",
            alias.c_str(), object.c_str(), existing->target.c_str());
    else
        (void)aliases_.insert(aliasRecord(host_, alias, object, true));
    return aim(alias, look);
}

bool Dialog::aim(const std::string& actor, const std::string& look)
{
    // The actor may be an alias or a plain object name; a plain name gets its own alias here,
    // since the look setting needs a record to live in.
    const int32_t link = findOrAddAlias(actor, true);
    if (link == 0)
        return logger().dialogError("Required object [%s] to execute LOOK dialog command", actor.c_str());
    const DialogObjectInfo object = host_.commands().host().objectInfo(link);
    // Only an object that exists and is no model is refused; a link whose object is not there
    // passes.
    if (object.exists && !object.isModel)
        return logger().dialogError("Can't set look for non-model object [%s]", actor.c_str());
    const std::string lowered = lookTextLowered(look);
    // Several aliases can share one link. The setting goes to the first record with it, the same
    // one getLookPoint reads, so the look belongs to the object rather than to the alias used.
    DialogAlias* const record = aliases_.firstWithLink(link);
    if (!record)
        return true;
    if (lowered == "none") {
        record->lookMode = DIALOG_LOOK_NONE;
    } else if (lowered == "auto") {
        record->lookMode = DIALOG_LOOK_AUTO;
    } else {
        // Text other than the two keywords is taken as a target name and is not checked here; it
        // is resolved when the pose is asked for.
        record->lookMode = DIALOG_LOOK_AT_TARGET;
        record->lookTarget = lowered;
    }
    return true;
}

bool Dialog::getLookPoint(PoseMatrix& out, int32_t looker)
{
    const DialogAlias* const record = aliases_.firstWithLink(looker);
    // The modes none and auto give no point, so the caller gets false for both.
    if (!record || record->lookMode != DIALOG_LOOK_AT_TARGET)
        return false;
    // A copy: finding the pose may add aliases, which moves the records.
    const std::string target = record->lookTarget;
    return host_.bonePose(target, LOOK_HEAD_BONE, out);
}

} // namespace kv
