/*
 * Turns quest fields into one flat run of bytes, walking quests, events, groups, actions, cases
 * and rule lines depth first and writing a count ahead of each of these lists. The walk does not
 * check its single writes: one running result holds either the byte total or the first failure,
 * and once it is negative the remaining writes do nothing. Sorting is a separate step, which has
 * to come before writing because the writer keeps the order it is given.
 */
#include "kvquest/QuestFileWriter.h"

#include "core/stream/DataStream.h"

#include <algorithm>
#include <string_view>

namespace kv::tools {
namespace {

constexpr size_t QUEST_OBJECT_FIELD_SIZE = 128;

class QuestImageWriter {
public:
    explicit QuestImageWriter(DataStream& stream) : stream_(stream) {}

    int32_t result() const { return result_; }

    void bytes(const void* data, size_t n)
    {
        if (result_ < 0 || n == 0)
            return;
        const int32_t written = stream_.write(data, static_cast<int32_t>(n));
        // A negative code replaces the total and then sticks, because the check above turns later
        // calls away; otherwise the total grows by what the stream reports.
        result_ = written < 0 ? written : result_ + written;
    }
    // Copies the value as it lies in memory, so T must be a plain number type and the file takes
    // the byte order of the machine running this.
    template <typename T>
    void value(T v)
    {
        bytes(&v, sizeof v);
    }
    // A given count changes only the number written; the callers' loops still write the elements
    // the list really has.
    template <typename List>
    void count(const List& list, const std::optional<int32_t>& given)
    {
        value<int32_t>(given.value_or(static_cast<int32_t>(list.size())));
    }
    void name(const std::string& text, const std::optional<int32_t>& given)
    {
        // With no given length, a 300-byte name is cut to 255. A given 10 for "abc" writes the
        // length 10 followed by just 3 bytes, and a given 300 wraps to 44 in the uint8.
        const auto length = static_cast<uint8_t>(given.value_or(static_cast<int32_t>(std::min<size_t>(text.size(), 255))));
        value(length);
        bytes(text.data(), std::min<size_t>(length, text.size()));
    }

    void call(const QuestCallFields& c)
    {
        name(c.name, c.nameLength);
        // The three arguments have no count before them, so an unused one still takes up its two
        // length bytes, both zero.
        for (const std::string& arg : c.args) {
            const auto length = static_cast<uint16_t>(std::min<size_t>(arg.size(), 0xFFFF));
            value(length);
            bytes(arg.data(), length);
        }
    }
    void calls(const std::vector<QuestCallFields>& list, const std::optional<int32_t>& given)
    {
        count(list, given);
        for (const QuestCallFields& c : list)
            call(c);
    }

    void quest(const QuestFields& q)
    {
        name(q.name, q.nameLength);
        count(q.events, q.eventCount);
        for (const QuestEventFields& event : q.events) {
            name(event.name, event.nameLength);
            calls(event.calls, event.callCount);
        }
        count(q.groups, q.groupCount);
        for (const QuestGroupFields& group : q.groups)
            this->group(group);
    }

    void group(const QuestGroupFields& g)
    {
        count(g.objects, g.objectCount);
        for (const std::string& object : g.objects) {
            // Zeroed anew for each object, so a short name is padded with zeros and not with the
            // rest of the name before it.
            char field[QUEST_OBJECT_FIELD_SIZE] = {};
            std::copy_n(object.data(), std::min(object.size(), QUEST_OBJECT_FIELD_SIZE), field);
            bytes(field, QUEST_OBJECT_FIELD_SIZE);
        }
        count(g.actions, g.actionCount);
        for (const QuestActionFields& action : g.actions) {
            name(action.name, action.nameLength);
            count(action.cases, action.caseCount);
            for (const QuestCaseFields& c : action.cases) {
                name(c.name, c.nameLength);
                count(c.rules, c.ruleCount);
                for (const QuestLineFields& line : c.rules)
                    calls(line.tests, line.testCount);
                calls(c.commands, c.commandCount);
            }
        }
    }

private:
    DataStream& stream_;
    int32_t result_ = 0;
};

} // namespace

int32_t writeQuestFile(DataStream& stream, const QuestFileFields& file)
{
    QuestImageWriter writer(stream);
    writer.count(file.quests, file.questCount);
    for (const QuestFields& quest : file.quests)
        writer.quest(quest);
    return writer.result();
}

void sortQuestGroups(QuestFileFields& file)
{
    // std::string compares as unsigned bytes.
    for (QuestFields& quest : file.quests) {
        for (QuestGroupFields& group : quest.groups) {
            std::stable_sort(group.objects.begin(), group.objects.end());
            // Being stable, this keeps actions of equal name in their source order.
            std::stable_sort(group.actions.begin(), group.actions.end(),
                [](const QuestActionFields& a, const QuestActionFields& b) { return a.name < b.name; });
        }
    }
}

} // namespace kv::tools
