/*
 * Parses a compiled quest stream into nested lists: quests hold events and object groups, groups
 * hold objects and actions, actions hold cases, and cases hold rule lines and commands. Each list
 * method reads a count, checks it against the bytes left, sizes its vector and fills the elements
 * in stored order. Every stream read passes through add(), which keeps either the running byte
 * total or the failure. A false return unwinds through all levels to read(), which replaces the
 * held quests only after the whole list has parsed.
 */
#include "story/KvQuestData.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"

namespace kv {
namespace {

// The fewest bytes each stored element takes, for checking a count against
// what is left of the stream before anything is allocated.
constexpr int32_t MIN_QUEST_SIZE = 1 + 4 + 4;
// A name length byte and the call count.
constexpr int32_t MIN_EVENT_SIZE = 1 + 4;
// Two counts, objects and actions; a group has no name.
constexpr int32_t MIN_GROUP_SIZE = 4 + 4;
// A name length byte and the case count.
constexpr int32_t MIN_ACTION_SIZE = 1 + 4;
// A name length byte, the rule line count and the command count.
constexpr int32_t MIN_CASE_SIZE = 1 + 4 + 4;
constexpr int32_t MIN_LINE_SIZE = 4;
// Object names are stored as whole fixed-width fields without a length byte, so this is their
// exact size and not a minimum.
constexpr int32_t OBJECT_NAME_SIZE = static_cast<int32_t>(QUEST_NAME_CAPACITY);

// Reads the stored quest list, summing the bytes read; the first failure
// ends it and is kept in `result`.
class QuestFileReader {
public:
    explicit QuestFileReader(DataStream& stream) : stream_(stream) {}

    // The bytes read so far while all went well, negative after a failure.
    int32_t result() const { return result_; }

    // On failure `out` keeps the elements filled so far, so the caller must discard it.
    bool quests(std::vector<QuestDefinition>& out)
    {
        int32_t count = 0;
        if (!readCount(count, MIN_QUEST_SIZE, "quest"))
            return false;
        out.resize(static_cast<size_t>(count));
        for (QuestDefinition& quest : out) {
            if (!longName(quest.name) || !events(quest.events) || !groups(quest.objectActions))
                return false;
        }
        return true;
    }

private:
    // Reads of 4 and then 6 bytes leave 10. A failure overwrites the total, so reading must stop
    // there: a later add() would sum onto the error code.
    bool add(int32_t read)
    {
        if (read < 0) {
            result_ = read;
            return false;
        }
        result_ += read;
        return true;
    }

    // Must run before the resize in each list method, as it is what bounds the allocation.
    bool readCount(int32_t& count, int32_t elementSize, const char* what)
    {
        // The bytes land in `count` unconverted, so the little-endian file needs a little-endian
        // host.
        if (!add(readQuestBytes(stream_, &count, 4)))
            return false;
        const int64_t left = static_cast<int64_t>(stream_.size()) - stream_.tell();
        // The product is taken in 64 bits because a large count would overflow 32. With 20 bytes
        // left and 9 per quest, a count of 2 needs 18 and passes, while 3 needs 27 and is refused.
        if (count < 0 || static_cast<int64_t>(count) * elementSize > left) {
            logger().resourceError("Invalid quest data: %s count %i at byte %i", what, count, stream_.tell());
            result_ = -1;
            return false;
        }
        return true;
    }

    template <size_t N>
    bool name(QuestName<N>& out)
    {
        std::string text;
        if (!add(readQuestText8(stream_, QuestName<N>::MAX_LENGTH, text)))
            return false;
        out.assign(text);
        return true;
    }
    bool longName(QuestLongName& out) { return name(out); }
    bool shortName(QuestShortName& out) { return name(out); }

    // Serves event calls, rule line tests and case commands alike, which share one stored form.
    bool calls(std::vector<QuestCall>& out)
    {
        int32_t count = 0;
        if (!readCount(count, QuestCall::MIN_STORED_SIZE, "call"))
            return false;
        out.resize(static_cast<size_t>(count));
        for (QuestCall& call : out)
            if (!add(readQuestCall(stream_, call)))
                return false;
        return true;
    }

    bool events(std::vector<QuestEvent>& out)
    {
        int32_t count = 0;
        if (!readCount(count, MIN_EVENT_SIZE, "event"))
            return false;
        out.resize(static_cast<size_t>(count));
        for (QuestEvent& event : out)
            if (!shortName(event.name) || !calls(event.calls))
                return false;
        return true;
    }

    bool groups(std::vector<QuestObjectAction>& out)
    {
        int32_t count = 0;
        if (!readCount(count, MIN_GROUP_SIZE, "object group"))
            return false;
        out.resize(static_cast<size_t>(count));
        for (QuestObjectAction& group : out)
            if (!objects(group.objects) || !actions(group.actions))
                return false;
        return true;
    }

    bool objects(std::vector<QuestLongName>& out)
    {
        int32_t count = 0;
        if (!readCount(count, OBJECT_NAME_SIZE, "object"))
            return false;
        out.resize(static_cast<size_t>(count));
        // Reads all names in one go, straight into the vector's storage; readCount() has already
        // held this product to the bytes left.
        if (count > 0 && !add(readQuestBytes(stream_, out.data(), count * OBJECT_NAME_SIZE)))
            return false;
        // The block read bypasses QuestName::assign(), so the terminator has to be checked here;
        // without one, reading the name as a C string would run past its field.
        for (const QuestLongName& object : out) {
            if (object.text[QuestLongName::MAX_LENGTH] != '\0') {
                logger().resourceError("Invalid quest data: object name without terminator before byte %i",
                                       stream_.tell());
                // The read itself succeeded, so the failure must be set by hand or result() would
                // still give a positive byte total.
                result_ = -1;
                return false;
            }
        }
        return true;
    }

    bool actions(std::vector<QuestAction>& out)
    {
        int32_t count = 0;
        if (!readCount(count, MIN_ACTION_SIZE, "action"))
            return false;
        out.resize(static_cast<size_t>(count));
        for (QuestAction& action : out)
            if (!shortName(action.name) || !cases(action.cases))
                return false;
        return true;
    }

    bool cases(std::vector<QuestCase>& out)
    {
        int32_t count = 0;
        if (!readCount(count, MIN_CASE_SIZE, "case"))
            return false;
        out.resize(static_cast<size_t>(count));
        // The order of the three calls is the stored order, and || stops at the first that fails.
        for (QuestCase& c : out)
            if (!shortName(c.name) || !lines(c.rules) || !calls(c.commands))
                return false;
        return true;
    }

    bool lines(std::vector<QuestRuleLine>& out)
    {
        int32_t count = 0;
        if (!readCount(count, MIN_LINE_SIZE, "rule line"))
            return false;
        out.resize(static_cast<size_t>(count));
        for (QuestRuleLine& line : out)
            if (!calls(line.tests))
                return false;
        return true;
    }

    // Only referenced: the stream must outlive the reader.
    DataStream& stream_;
    int32_t result_ = 0;
};

// Padding or an extra member in QuestLongName would shift each name after the first in the block
// read.
static_assert(sizeof(QuestLongName) == QUEST_NAME_CAPACITY, "object names are read as one block");

} // namespace

// A stream holding just a zero count is valid: it returns 4 and gives an object without quests.
int32_t KvQuestData::create(DataStream& stream, std::unique_ptr<KvQuestData>& out)
{
    auto created = std::make_unique<KvQuestData>();
    const int32_t result = created->read(stream);
    if (result >= 0)
        out = std::move(created);
    return result;
}

int32_t KvQuestData::read(DataStream& stream)
{
    std::vector<QuestDefinition> read;
    QuestFileReader reader(stream);
    // The -1 makes sure a failed parse can't be returned as a byte count.
    if (!reader.quests(read))
        return reader.result() < 0 ? reader.result() : -1;
    quests = std::move(read);
    return reader.result();
}

void KvQuestData::releaseHeader(const char* name)
{
    (void)name;
    // clear() alone keeps the vector's capacity; shrink_to_fit() asks for that memory back too.
    quests.clear();
    quests.shrink_to_fit();
}

} // namespace kv
