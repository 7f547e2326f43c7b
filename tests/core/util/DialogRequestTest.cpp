/*
 * Checks that a dialog request is split at its first dot into a dialog and a label, both in lower
 * case, and that one without a dot is refused and logged.
 */
#include "core/log/Logger.h"
#include "core/util/DialogRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(DialogRequestTest, ARequestSplitsAtItsFirstDotInLowerCase)
{
    struct Case {
        const char* request;
        bool parsed;
        const char* dialog;
        const char* label;
    };
    const Case cases[] = {
        {"Captain.Start", true, "captain", "start"},
        {"harbour.Dock.North", true, "harbour", "dock.north"},
        {".start", true, "", "start"},
        {"captain", false, "kept", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        ScopedLogger log;
        // The prefilled text shows that a refused request leaves both outputs alone, while .start
        // is accepted and overwrites the dialog with an empty one.
        std::string dialog = "kept";
        std::string label = "kept";
        EXPECT_EQ(parseDialogRequest(c.request, dialog, label), c.parsed);
        EXPECT_EQ(dialog, c.dialog);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(log->recordCount(), c.parsed ? 0 : 1);
        if (!c.parsed) {
            EXPECT_EQ(log->record(0).text, "Invalid dialog label Name: must be [dialog.label], but [captain]");
        }
    }
}

} // namespace
} // namespace kv
