// The text form of a physics model description that kvphys builds from.
#include "common/SourceWords.h"
#include "kvphys/PhysFileWriter.h"

#include <cstring>
#include <sstream>

namespace kv::tools {

namespace {

// Finds the number whose name, as `nameOf` gives it, equals the word exactly, letter case
// included. The first match wins, and -1 means there is none.
template <typename NameOf>
int32_t indexOfName(const std::string& word, int32_t count, NameOf nameOf)
{
    for (int32_t i = 0; i < count; ++i)
        if (word == nameOf(i))
            return i;
    return -1;
}

// Joint kinds as one word each: the export name in lower case, spaces as '-'.
std::string jointWord(int32_t kind)
{
    // Source lines are split at spaces, so a kind name with a space could not be given as one
    // argument. A name "A B" becomes "a-b"; letters outside A to Z stay as they are.
    std::string word = KvPhysicsDataJoint::kindName(kind);
    for (char& c : word)
        c = c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return word;
}

// Names may hold spaces ("bip01 head"): the words of the rest of the line.
std::string joined(const std::vector<std::string>& words)
{
    // The words were split at any run of spaces, so "bip01   head" comes back with a single space
    // between them.
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Reads the source a line at a time into the model. An "actor" or "joint" line opens a block, and
// the lines after it fill that block until the next such line. At most one of actor_ and joint_ is
// set, and it tells which block is open. They point into the model's lists, which may move when
// they grow, so each is set anew right after its list grows; nothing else may add to the lists
// while reading.
class SourceReader {
public:
    SourceReader(PhysModelFields& model, std::string& error) : model_(model), error_(error) {}

    // Returns false with the error set when the line is wrong. Blank lines and lines whose first
    // word starts with '#' count as read; a '#' further on is an ordinary argument.
    bool line(int32_t number, const std::string& text)
    {
        line_ = number;
        std::istringstream words(text);
        std::string key;
        if (!(words >> key) || key[0] == '#')
            return true;
        std::vector<std::string> args;
        for (std::string word; words >> word;)
            args.push_back(word);
        if (key == "actor")
            return actor(args);
        if (key == "joint")
            return joint(args);
        if (joint_)
            return jointLine(key, args);
        if (actor_)
            return actorLine(key, args);
        return fail("'" + key + "' before any actor or joint");
    }

private:
    // Always returns false, so a caller can set the error and leave in one statement.
    bool fail(const std::string& what)
    {
        error_ = lineError(line_, what);
        return false;
    }

    // The words after `from` must be exactly `n`, so extra words are refused as well as missing
    // ones. `out` may be partly filled on failure: with "1 x 3" the first number is already
    // stored.
    bool floats(const std::vector<std::string>& args, size_t from, size_t n, float* out)
    {
        if (args.size() != from + n)
            return fail("expected " + std::to_string(n) + " numbers");
        for (size_t i = 0; i < n; ++i)
            if (!parseFloat(args[from + i], out[i]))
                return fail("'" + args[from + i] + "' is no number");
        return true;
    }

    // Reads into a local array first, so `out` changes only when all three numbers are good.
    bool vector(const std::vector<std::string>& args, Vector3& out)
    {
        float v[3] = {};
        if (!floats(args, 0, 3, v))
            return false;
        out = {v[0], v[1], v[2]};
        return true;
    }

    bool actor(const std::vector<std::string>& args)
    {
        if (args.size() != 2)
            return fail("actor <name> <kind>");
        // RIGIT_INVALID serves as the end of the kinds tried here. The kind is looked up before
        // the actor is added, so an unknown kind adds nothing to the model.
        const int32_t kind = indexOfName(args[1], KvPhysicsRigit::RIGIT_INVALID, KvPhysicsRigit::kindName);
        if (kind < 0)
            return fail("unknown actor kind '" + args[1] + "'");
        model_.actors.emplace_back();
        actor_ = &model_.actors.back();
        joint_ = nullptr;
        actor_->name = args[0];
        actor_->kind = kind;
        return true;
    }

    bool joint(const std::vector<std::string>& args)
    {
        if (args.size() != 4)
            return fail("joint <name> <kind> <actor> <actor>");
        const int32_t kind = indexOfName(args[1], KvPhysicsDataJoint::JOINT_KIND_COUNT, jointWord);
        if (kind < 0)
            return fail("unknown joint kind '" + args[1] + "'");
        model_.joints.emplace_back();
        joint_ = &model_.joints.back();
        actor_ = nullptr;
        joint_->name = args[0];
        joint_->kind = kind;
        for (int32_t i = 0; i < 2; ++i) {
            int32_t index = -1;
            // The search doesn't stop at a match, so of several actors with one name the last one
            // above the joint is taken: with "arm" at 0 and at 3, the joint gets 3.
            for (size_t a = 0; a < model_.actors.size(); ++a)
                if (model_.actors[a].name == args[2 + static_cast<size_t>(i)])
                    index = static_cast<int32_t>(a);
            if (index < 0)
                return fail("no actor '" + args[2 + static_cast<size_t>(i)] + "' above");
            joint_->actors[i].actor = index;
        }
        return true;
    }

    // Fills the open actor. A known key with missing arguments, or one that doesn't suit the kind,
    // such as "size" on a sphere, matches no branch and ends at the last one, which names the key
    // and the actor's kind.
    bool actorLine(const std::string& key, const std::vector<std::string>& args)
    {
        PhysActorFields& a = *actor_;
        float v[3] = {};
        if (key == "bone" && !args.empty())
            a.bone = joined(args);
        else if (key == "material" && !args.empty())
            a.materials.push_back(joined(args));
        else if (key == "mass")
            return floats(args, 0, 1, &a.mass);
        else if (key == "group") {
            if (!floats(args, 0, 1, v))
                return false;
            // The number is read as a float and cut towards zero, so 2.9 gives group 2.
            a.collisionGroup = static_cast<int32_t>(v[0]);
        } else if (key == "flag" && args.size() == 1) {
            const int32_t bit = indexOfName(args[0], KvPhysicsRigit::FLAG_COUNT, KvPhysicsRigit::flagName);
            if (bit < 0)
                return fail("unknown actor flag '" + args[0] + "'");
            // The position of the name is the bit: the name at position 3 sets 8. Flags add up
            // over several lines.
            a.flags |= 1u << bit;
        } else if (key == "at")
            return vector(args, a.rigit2parent.origin);
        else if (key == "size" && a.kind == KvPhysicsRigit::RIGIT_BOX) {
            if (!floats(args, 0, 3, v))
                return false;
            a.kindData.assign(v, v + 3);
        } else if ((key == "height" || key == "radius") &&
                   (a.kind == KvPhysicsRigit::RIGIT_CAPSULE || a.kind == KvPhysicsRigit::RIGIT_SPHERE)) {
            if (!floats(args, 0, 1, v))
                return false;
            // A capsule keeps height, then radius; a sphere keeps its radius alone. The radius is
            // thus the last entry for both.
            const size_t n = a.kind == KvPhysicsRigit::RIGIT_CAPSULE ? 2 : 1;
            // Resizing keeps what an earlier line stored, so height and radius may come in either
            // order: "radius 2" gives 0, 2 and a following "height 5" gives 5, 2.
            a.kindData.resize(n, 0.0f);
            if (key == "radius")
                a.kindData[n - 1] = v[0];
            else if (n == 2)
                a.kindData[0] = v[0];
            else
                return fail("a sphere has no height");
        } else if (key == "vertex") {
            a.vertices.emplace_back();
            return vector(args, a.vertices.back());
        } else if (key == "face") {
            if (!floats(args, 0, 3, v))
                return false;
            // The three vertex indices go into bytes 0 to 11 as 32-bit numbers in the machine's
            // byte order. The file takes 20 bytes for a face, and the other 8 are not set here.
            PhysicsFaceBytes face;
            for (int32_t i = 0; i < 3; ++i) {
                const uint32_t index = static_cast<uint32_t>(v[i]);
                std::memcpy(face.bytes.data() + 4 * i, &index, 4);
            }
            a.faces.push_back(face);
        } else
            return fail("'" + key + "' is no line of a " + KvPhysicsRigit::kindName(a.kind) + " actor");
        return true;
    }

    bool jointLine(const std::string& key, const std::vector<std::string>& args)
    {
        PhysJointFields& j = *joint_;
        if (key == "flag" && args.size() == 1) {
            // Spaces become '-' as in joint kinds, but letter case is kept, so a flag must be
            // spelled with the capitals flagName gives.
            const int32_t bit = indexOfName(args[0], KvPhysicsDataJoint::FLAG_COUNT, [](int32_t b) {
                std::string word = KvPhysicsDataJoint::flagName(b);
                for (char& c : word)
                    c = c == ' ' ? '-' : c;
                return word;
            });
            if (bit < 0)
                return fail("unknown joint flag '" + args[0] + "'");
            j.flags |= 1u << bit;
            return true;
        }
        if (key == "anchor" || key == "normal" || key == "axis") {
            Vector3 value;
            if (!vector(args, value))
                return false;
            // The source has one value for the joint, and both of its actors get the same one.
            for (PhysicsJointActor& actor : j.actors)
                (key == "anchor" ? actor.anchor : key == "normal" ? actor.normal : actor.axis) = value;
            return true;
        }
        if (key == "break") {
            float v[2] = {};
            if (!floats(args, 0, 2, v))
                return false;
            j.maxForce = v[0];
            j.maxTorque = v[1];
            // Giving the limits also marks the joint as breakable, so no separate flag line is
            // needed for it.
            j.flags |= KvPhysicsDataJoint::JOINT_FLAG_BREAKABLE;
            return true;
        }
        return fail("'" + key + "' is no line of a joint");
    }

    PhysModelFields& model_;
    std::string& error_;
    // Both pointers stay null until the first actor or joint line, which is how a property line
    // before any block is noticed.
    PhysActorFields* actor_ = nullptr;
    PhysJointFields* joint_ = nullptr;
    int32_t line_ = 0;
};

} // namespace

// The model is emptied first, and reading stops at the first wrong line. The model then still
// holds what was read up to there, so it should be used only when this returns true.
bool parsePhysSource(const std::string& text, PhysModelFields& model, std::string& error)
{
    model = {};
    SourceReader reader(model, error);
    std::istringstream lines(text);
    int32_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        // getline cuts at LF alone, so a line from a CR LF text still ends with the CR.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The number goes up for blank and comment lines too, starting at 1, so an error names the
        // line as a text editor counts it.
        if (!reader.line(++number, line))
            return false;
    }
    return true;
}

} // namespace kv::tools
