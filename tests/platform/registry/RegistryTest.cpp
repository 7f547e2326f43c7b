/*
 * Checks string lookups by key and value name: the system registry on Linux has no answer, while a
 * fake filled by the test cuts what it stores as a fixed buffer would.
 */
#include "platform/registry/FakeRegistry.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

TEST(Registry, SystemRegistryOnLinuxAnswersAbsent)
{
    EXPECT_FALSE(systemRegistry().readString("SOFTWARE\\Game", "lang"));
    EXPECT_FALSE(systemRegistry().readString("", ""));
}

TEST(Registry, FakeAnswersStoredValuesWithinTheValueBuffer)
{
    FakeRegistry registry;
    registry.set("SOFTWARE\\Game", "lang", "de");
    // The terminator takes one place, so VALUE_CAPACITY - 1 characters come back.
    registry.set("SOFTWARE\\Game", "long", std::string(Registry::VALUE_CAPACITY + 10, 'x'));
    // The explicit length, 2 + 1 + 4 = 7, keeps the zero and "junk" in the string.
    registry.set("SOFTWARE\\Game", "nul", std::string("fr\0junk", 7));

    struct Case {
        const char* key;
        const char* value;
        std::optional<std::string> expected;
        const char* what;
    };
    const Case cases[] = {
        {"SOFTWARE\\Game", "lang", "de", "stored value"},
        {"SOFTWARE\\Game", "long", std::string(Registry::VALUE_CAPACITY - 1, 'x'), "cut to the buffer"},
        {"SOFTWARE\\Game", "nul", "fr", "ends at the terminator"},
        {"SOFTWARE\\Game", "missing", std::nullopt, "absent value"},
        {"SOFTWARE\\Other", "lang", std::nullopt, "absent key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.readString(c.key, c.value), c.expected) << c.what;
}

} // namespace
} // namespace kv::platform
