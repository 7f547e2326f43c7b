/*
 * Reads the indented text form into quest fields and prints loaded quests back in that form.
 * Parsing goes line by line: a word scanner takes one line apart, and a reader that lives for the
 * whole text hangs each item on the last quest, group, action or case added, remembering which
 * kind of section is open. The first wrong line stops the parse, while unknown call names only add
 * warnings. Groups are sorted after the last line, since the writer does not sort. Printing quotes
 * and escapes text so that the scanner reads it back.
 */
#include "kvquest/QuestSource.h"

#include "common/SourceWords.h"
#include "story/KvQuestData.h"
#include "story/QuestVocabulary.h"

#include <string_view>

namespace kv::tools {
namespace {

// One less than the writer's 128-byte object field, so an object name from a text source is
// followed by at least one zero byte there.
constexpr size_t QUEST_LONG_NAME_LIMIT = 127; // quests and objects
constexpr size_t QUEST_SHORT_NAME_LIMIT = 63; // events, actions, cases, calls
// The largest length that fits the uint16 the writer puts before an argument; a longer one is
// refused here and so never reaches the writer's cut.
constexpr size_t QUEST_ARGUMENT_LIMIT = 0xFFFF;

bool isQuestBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One line taken apart word by word; every method reports into `error`.
class QuestLineWords {
public:
    QuestLineWords(std::string_view text, std::string& error) : text_(text), error_(error) {}

    // A comment counts as the end of the line, so callers need no check of their own for '#'.
    // Inside quotes this is not asked, and there '#' is plain text.
    bool atEnd()
    {
        skipBlanks();
        return pos_ >= text_.size() || text_[pos_] == '#';
    }
    // Moves past blanks even when the answer is false. After a true answer the position is on c
    // itself, which is what take relies on.
    bool at(char c)
    {
        skipBlanks();
        return pos_ < text_.size() && text_[pos_] == c;
    }
    void take() { ++pos_; }

    // A run of characters up to a blank, ';', '"' or a comment; or a quoted text.
    bool word(std::string& out)
    {
        skipBlanks();
        if (at('"'))
            return quoted(out);
        const size_t start = pos_;
        // A '#' ends the word even without a blank before it: door#1 reads as door and the rest is
        // a comment. A name holding such a character has to be quoted.
        while (pos_ < text_.size() && !isQuestBlank(text_[pos_]) && text_[pos_] != ';' && text_[pos_] != '"' &&
               text_[pos_] != '#')
            ++pos_;
        if (pos_ == start)
            return fail("a name is missing");
        out.assign(text_.substr(start, pos_ - start));
        return true;
    }

    // Appends the text between the quotes to a cleared out, resolving escapes on the way. On
    // failure out may hold the part read so far.
    bool quoted(std::string& out)
    {
        skipBlanks();
        if (!at('"'))
            return fail("a quoted text is expected");
        ++pos_;
        out.clear();
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\\') {
                // A backslash as the last character leaves the loop with the position at the end,
                // so it is reported below as a text that does not end.
                if (pos_ >= text_.size())
                    break;
                c = text_[pos_++];
                switch (c) {
                case '\\':
                case '"': break;
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                default: return fail(std::string("unknown escape \\") + c);
                }
            }
            out += c;
        }
        if (pos_ >= text_.size())
            return fail("the quoted text does not end");
        ++pos_;
        return true;
    }

    bool fail(const std::string& message)
    {
        error_ = message;
        return false;
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && isQuestBlank(text_[pos_]))
            ++pos_;
    }

    // A view and a reference, so the line's text and the error string must outlive this object.
    std::string_view text_;
    std::string& error_;
    size_t pos_ = 0;
};

enum class QuestCallKind { TEST, COMMAND };

// Keeps what has to last from one line to the next: the file being filled and the section last
// opened. Parents are not stored as pointers but looked up again for each line as the last element
// of their list, because adding to a vector can move its elements.
class QuestSourceReader {
public:
    QuestSourceReader(QuestFileFields& file, std::string& error, std::vector<std::string>& warnings)
        : file_(file), error_(error), warnings_(warnings)
    {
    }

    bool line(int32_t number, std::string_view text)
    {
        number_ = number;
        // Only spaces count as indentation. A tab is skipped later as a blank without adding to
        // the level, so an event line indented by a tab has level 0 and is refused.
        size_t indent = 0;
        while (indent < text.size() && text[indent] == ' ')
            ++indent;
        // The scanner knows no line numbers, so its messages land here first and gain the number
        // when passed to fail.
        std::string problem;
        QuestLineWords words(text.substr(indent), problem);
        // Comes before the indentation check, so blank and comment lines may be indented by any
        // number of spaces.
        if (words.atEnd())
            return true;
        if (indent % 2 != 0)
            return fail("indentation is not a multiple of two spaces");
        const size_t level = indent / 2;
        std::string key;
        if (!words.word(key))
            return fail(problem);
        const bool done = item(key, level, words);
        // Two kinds of failure meet here. If the reader itself refused the line, error_ is already
        // set with the line number and stays; otherwise the scanner's problem is wrapped now. This
        // needs error_ to be empty when parsing starts.
        if (!done && error_.empty())
            return fail(problem);
        return done;
    }

private:
    bool fail(const std::string& what)
    {
        error_ = lineError(number_, what);
        return false;
    }
    void warn(const std::string& what) { warnings_.push_back(lineError(number_, "warning: " + what)); }

    // Checks the level before the parent, so an item with the wrong indentation gets that message
    // even when its parent is missing as well.
    bool atLevel(size_t level, size_t wanted, const char* key, bool parentReady)
    {
        if (level != wanted)
            return fail(std::string("'") + key + "' belongs at indentation level " + std::to_string(wanted));
        if (!parentReady)
            return fail(std::string("'") + key + "' has nothing above it to belong to");
        return true;
    }

    // The limit counts bytes, not letters. A scanner failure returns false without setting error_,
    // which leaves the report to line().
    bool name(QuestLineWords& words, size_t limit, const char* what, std::string& out)
    {
        if (!words.word(out))
            return false;
        if (out.size() > limit)
            return fail(std::string(what) + " name '" + out + "' is longer than " + std::to_string(limit) +
                        " characters");
        if (out.find('\0') != std::string::npos)
            return fail(std::string(what) + " name holds a NUL");
        return true;
    }

    bool lineEnds(QuestLineWords& words) { return words.atEnd() || fail("unexpected text at the end of the line"); }

    // A call: a name and up to three quoted arguments; stops before ';'.
    bool call(QuestLineWords& words, QuestCallKind kind, QuestCallFields& out)
    {
        if (!name(words, QUEST_SHORT_NAME_LIMIT, "call", out.name))
            return false;
        size_t n = 0;
        while (!words.atEnd() && !words.at(';')) {
            // Tested before args[n] is used, so a fourth argument is refused instead of being
            // stored past the end of the array.
            if (n == out.args.size())
                return fail("a call takes at most three arguments");
            if (!words.quoted(out.args[n]))
                return false;
            if (out.args[n].size() > QUEST_ARGUMENT_LIMIT)
                return fail("an argument is longer than 65535 bytes");
            ++n;
        }
        // Reserved names are accepted for commands alone; the same name used as a test gives a
        // warning. Either way the call is kept and parsing goes on.
        const bool known = kind == QuestCallKind::TEST
            ? questNameListed(questVocabularyTests, out.name)
            : questNameListed(questVocabularyCommands, out.name) || questNameListed(questReservedNames, out.name);
        if (!known)
            warn("'" + out.name + "' is no known quest " + (kind == QuestCallKind::TEST ? "test" : "command"));
        return true;
    }

    // Handles one item according to its key. Each branch checks the level and the parent first,
    // then adds an empty element and fills it in place, so after a failure the file can hold a
    // half-filled last element.
    bool item(const std::string& key, size_t level, QuestLineWords& words)
    {
        if (key == "quest") {
            if (!atLevel(level, 0, "quest", true))
                return false;
            QuestFields& quest = file_.quests.emplace_back();
            section_ = Section::QUEST;
            return name(words, QUEST_LONG_NAME_LIMIT, "quest", quest.name) && lineEnds(words);
        }
        QuestFields* const quest = file_.quests.empty() ? nullptr : &file_.quests.back();
        if (key == "event") {
            if (!atLevel(level, 1, "event", quest))
                return false;
            QuestEventFields& event = quest->events.emplace_back();
            section_ = Section::EVENT;
            return name(words, QUEST_SHORT_NAME_LIMIT, "event", event.name) && lineEnds(words);
        }
        if (key == "objects") {
            if (!atLevel(level, 1, "objects", quest))
                return false;
            QuestGroupFields& group = quest->groups.emplace_back();
            section_ = Section::GROUP;
            // Names are read up to the end of the line, and a line with none gives a group with an
            // empty object list.
            while (!words.atEnd()) {
                std::string object;
                if (!name(words, QUEST_LONG_NAME_LIMIT, "object", object))
                    return false;
                group.objects.push_back(object);
            }
            return true;
        }
        // A group takes actions only while the section is GROUP or deeper. After an event line the
        // section is EVENT, so a following action is refused even though the quest still has an
        // earlier group.
        QuestGroupFields* const group =
            quest && !quest->groups.empty() && section_ >= Section::GROUP ? &quest->groups.back() : nullptr;
        if (key == "action") {
            if (!atLevel(level, 2, "action", group))
                return false;
            QuestActionFields& action = group->actions.emplace_back();
            section_ = Section::ACTION;
            return name(words, QUEST_SHORT_NAME_LIMIT, "action", action.name) && lineEnds(words);
        }
        QuestActionFields* const action =
            group && !group->actions.empty() && section_ >= Section::ACTION ? &group->actions.back() : nullptr;
        if (key == "case") {
            if (!atLevel(level, 3, "case", action))
                return false;
            QuestCaseFields& c = action->cases.emplace_back();
            section_ = Section::CASE;
            return name(words, QUEST_SHORT_NAME_LIMIT, "case", c.name) && lineEnds(words);
        }
        // CASE is the deepest section, so equality is enough here. A new action sets the section
        // back to ACTION, which keeps its rules and commands from landing in a case of the action
        // before it.
        QuestCaseFields* const c =
            action && !action->cases.empty() && section_ == Section::CASE ? &action->cases.back() : nullptr;
        if (key == "rule") {
            if (!atLevel(level, 4, "rule", c))
                return false;
            QuestLineFields& line = c->rules.emplace_back();
            while (!words.atEnd()) {
                if (!call(words, QuestCallKind::TEST, line.tests.emplace_back()))
                    return false;
                // A call stops at ';' or at the end of the line. Looking past the ';' at once is
                // what refuses a trailing one, as in: rule a; with nothing after it.
                if (words.at(';')) {
                    words.take();
                    if (words.atEnd())
                        return fail("a test is missing after ';'");
                }
            }
            return true;
        }
        if (key == "command") {
            std::vector<QuestCallFields>* commands = nullptr;
            // The section decides what a command belongs to: an event's commands sit at level 2, a
            // case's at level 4. EVENT is set only after an event was added to a quest, so quest
            // is not null here.
            if (section_ == Section::EVENT && !quest->events.empty()) {
                if (!atLevel(level, 2, "command", true))
                    return false;
                commands = &quest->events.back().calls;
            } else {
                if (!atLevel(level, 4, "command", c))
                    return false;
                commands = &c->commands;
            }
            return call(words, QuestCallKind::COMMAND, commands->emplace_back()) && lineEnds(words);
        }
        return fail("'" + key + "' is none of quest, event, objects, action, case, rule, command");
    }

    // The order matters, because item() compares sections with >= to tell whether a group or an
    // action is still open.
    enum class Section { QUEST, EVENT, GROUP, ACTION, CASE };

    QuestFileFields& file_;
    std::string& error_;
    std::vector<std::string>& warnings_;
    int32_t number_ = 0;
    Section section_ = Section::QUEST;
};

// The reverse of QuestLineWords::quoted: the four characters escaped here are the four escapes it
// accepts, so a change to one needs the same change in the other.
std::string questQuoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// A name as a bare word when it reads back as one.
std::string questNameText(std::string_view name)
{
    // An empty name must be quoted, since the scanner reports a missing name where no bare
    // character follows.
    const bool bare = !name.empty() && name.find_first_of(" \t;\"#\\\n") == std::string_view::npos;
    return bare ? std::string(name) : questQuoted(name);
}

std::string questCallText(const QuestCall& call)
{
    std::string text = questNameText(call.name.view());
    // Trailing empty arguments are dropped, because arguments left out are empty after parsing
    // anyway. An empty one before a filled one has to stay to hold its place: "", "b", "" is
    // printed as "" "b".
    size_t used = call.args.size();
    while (used > 0 && call.args[used - 1].empty())
        --used;
    for (size_t n = 0; n < used; ++n)
        text += " " + questQuoted(call.args[n]);
    return text;
}

} // namespace

bool parseQuestSource(const std::string& text, QuestFileFields& file, std::string& error,
                      std::vector<std::string>& warnings)
{
    QuestSourceReader reader(file, error, warnings);
    int32_t number = 0;
    size_t start = 0;
    // With <=, a text ending in a newline yields one more empty line, which the reader skips. On
    // the last line end is text.size(), so start goes one past it and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        // Drops the carriage return of a Windows line ending, which would otherwise be read as
        // part of the last word or as stray text.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!reader.line(++number, line))
            return false;
        start = end + 1;
    }
    sortQuestGroups(file);
    return true;
}

// Prints a quest's events before its groups. The two are separate lists, so a source that mixed
// them comes back in this order. The fixed indents must match the levels item() demands, for
// example eight spaces for a rule at level 4.
std::string printQuestSource(const KvQuestData& data)
{
    std::string out;
    for (const QuestDefinition& quest : data.quests) {
        out += "quest " + questNameText(quest.name.view()) + "\n";
        for (const QuestEvent& event : quest.events) {
            out += "  event " + questNameText(event.name.view()) + "\n";
            for (const QuestCall& call : event.calls)
                out += "    command " + questCallText(call) + "\n";
        }
        for (const QuestObjectAction& group : quest.objectActions) {
            out += "  objects";
            for (const QuestLongName& object : group.objects)
                out += " " + questNameText(object.view());
            out += "\n";
            for (const QuestAction& action : group.actions) {
                out += "    action " + questNameText(action.name.view()) + "\n";
                for (const QuestCase& c : action.cases) {
                    out += "      case " + questNameText(c.name.view()) + "\n";
                    for (const QuestRuleLine& line : c.rules) {
                        out += "        rule";
                        // The separator goes before each test but the first, since the parser
                        // refuses a ';' with nothing after it. A rule without tests is printed as
                        // the bare word.
                        for (size_t n = 0; n < line.tests.size(); ++n)
                            out += (n == 0 ? " " : "; ") + questCallText(line.tests[n]);
                        out += "\n";
                    }
                    for (const QuestCall& call : c.commands)
                        out += "        command " + questCallText(call) + "\n";
                }
            }
        }
    }
    return out;
}

} // namespace kv::tools
