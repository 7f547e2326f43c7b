// The resource rules file, data.txt in the data root: it names the package
// files and says, for each data kind, which mask and extensions it has and
// where its loose sources live.
//
//   # comment
//   [data#.pak]                      package header; '#' becomes the number
//   scenes.ms4 >> scenes             rule: mask.extension >> destination
//   +models.mh4->.mx4 >> [+objects]  source -> target extension
//   -~debug.txt >> [dbg]             '-' debug rule, '~' second marker
//
// Lines are counted from 0 among the non-empty lines for messages. The rules
// live only while the package directory is built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

enum RuleFlag : int32_t {
    RULE_DEBUG = 0x2,
    RULE_TILDE = 0x4,
    RULE_BRACKETED_DESTINATION = 0x8,
};

struct Rule {
    static constexpr size_t MAX_NAME = 127;
    static constexpr size_t MAX_DESTINATION = 1023;

    int32_t flags = 0;
    std::string mask;
    std::string sourceExtension; // with its dot
    std::string targetExtension;
    int32_t maskPlusCount = 0;
    std::string destination;
    int32_t destinationPlusCount = 0;
    // The number its messages name the line by (see parseResourceRules).
    int32_t line = 0;
};

struct RulesPackage {
    bool hasDollar = false;
    bool hasHash = false;
    std::string name;
    std::vector<Rule> rules;
};

// Parses the lines of a rules file (already trimmed, empty lines dropped).
// The first error is logged and ends the parse with false. Messages name a
// line by its index, or by lineNumbers[index] when given: a tool that reads
// the file itself passes the file's own line numbers.
[[nodiscard]] bool parseResourceRules(const std::vector<std::string>& lines, std::vector<RulesPackage>& packages,
                                      const std::vector<int32_t>& lineNumbers = {});

// Reads and parses the rules file at `path`; false with a logged message when
// it cannot be opened or does not parse.
[[nodiscard]] bool loadResourceRules(const std::string& path, std::vector<RulesPackage>& packages);

} // namespace kv
