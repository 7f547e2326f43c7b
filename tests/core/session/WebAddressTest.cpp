// openWeb: which addresses reach the browser.
#include "core/log/Logger.h"
#include "core/session/WebAddress.h"
#include "platform/web/RecordingWebLauncher.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each case holds an address, whether it reaches the launcher, and a label that names the case
// when a check fails. The scheme matches in any case, but it must be the very first text, so
// leading spaces or a dash refuse the address.
TEST(WebAddress, OnlyHttpAndHttpsAddressesAreOpened)
{
    const struct {
        std::string address;
        bool opened;
        const char* what;
    } cases[] = {
        {"http://example.com", true, "http"},
        {"HTTPS://Example.com/a?b=c&d=%20", true, "https in capitals"},
        {"hTtP://x", true, "mixed case"},
        {"ftp://example.com", false, "ftp"},
        {"file:///etc/passwd", false, "a local file"},
        {"javascript:alert(1)", false, "javascript"},
        {"", false, "nothing"},
        {"  http://example.com", false, "leading spaces"},
        {"http://", false, "a scheme alone"},
        {"https:/example.com", false, "one slash"},
        {"http://example.com/a b", false, "a blank inside"},
        {"http://example.com\n--help", false, "a line break"},
        {std::string("http://a\0b", 10), false, "a zero inside"},
        {"xdg-open", false, "a program's name"},
        {"-http://x", false, "an option"},
    };
    for (const auto& c : cases) {
        // A fresh log and launcher for each case make the counts below belong to that address
        // alone.
        ScopedLogger log;
        platform::RecordingWebLauncher launcher;
        EXPECT_EQ(openWebAddress(c.address, launcher), c.opened) << c.what;
        if (c.opened) {
            EXPECT_EQ(launcher.opened(), std::vector<std::string>{c.address}) << c.what;
            EXPECT_EQ(log->recordCount(), 0) << c.what;
        } else {
            EXPECT_TRUE(launcher.opened().empty()) << c.what;
            // The count is asserted because record(0) on the next line needs a record to exist.
            ASSERT_EQ(log->recordCount(), 1) << c.what;
            EXPECT_EQ(log->record(0).kind, LOG_ERROR) << c.what;
            EXPECT_EQ(log->lastText(), "Can't open web address [" + std::string(c.address.c_str()) +
                                           "]: only http and https addresses are opened")
                << c.what;
        }
    }
}

TEST(WebAddress, ALauncherThatCannotStartIsReported)
{
    ScopedLogger log;
    platform::RecordingWebLauncher launcher(false);
    EXPECT_FALSE(openWebAddress("https://example.com", launcher));
    // The address passed the scheme check and was handed over once, so the failure comes from the
    // launcher and gets its own message.
    EXPECT_EQ(launcher.opened().size(), 1u);
    EXPECT_EQ(log->lastText(), "Can't open web address [https://example.com]: the browser could not be started");
}

} // namespace
} // namespace kv
