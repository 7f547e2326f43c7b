// A session over a fake host and an initialized script engine, with the
// user's folders in a temporary folder.
#pragma once

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/script/ScriptTestSupport.h"
#include "core/session/FakeSessionHost.h"
#include "core/session/SaveGame.h"
#include "support/TempDir.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kv::test {

class SessionFixture {
public:
    explicit SessionFixture(const std::string& code = "") : scripts(code), host(scripts.context, session)
    {
        host.paths.initialize({dir.file("game/game"), dir.file("share"), false});
        session.attach(host);
        session.setLoadEnabled(true);
        scripts.mark();
    }

    std::vector<std::string> logTexts() { return scripts.logTexts(); }
    bool logged(const std::string& text)
    {
        const std::vector<std::string> texts = logTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::string saveFolder() const { return host.paths.get(PATH_SAVE_FOLDER); }

    TempDir dir;
    ScriptEngineFixture scripts;
    // The host outlives the session, which looks at it until it is gone.
    FakeSessionHost host;
    SaveGame session;
};

} // namespace kv::test
