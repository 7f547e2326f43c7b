// A dialog of a writer-made package, on the recorded game of the runtime
// fakes: the package's file lives in a built game folder and its entry in a
// dialog data manager, as in a running game.
#pragma once

#include "DialogDataFiles.h"
#include "DialogRuntimeFakes.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "story/Dialog.h"
#include "story/DialogDataManager.h"
#include "support/LoggedTexts.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

struct DialogRuntimeGame : PackageGame {
    SpinLock loadingLock{5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<DialogDataManager> dialogs;
    FakeDialogHost host;

    DialogRuntimeGame() : PackageGame("[data#.pak]\ndialog.dlg >> dialogs\n") {}

    void dialog(const std::string& name, const std::string& bytes) { loose("dialogs/" + name + ".dlg", bytes); }
    bool start()
    {
        if (!build() || !open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext{*db, loadingLock, clocks});
        dialogs = std::make_unique<DialogDataManager>(*context);
        log->clear();
        return true;
    }
    ResourceEntry& entry(const std::string& name) { return *dialogs->findOrCreate(name, true); }
    // A dialog of `data` for `label` in the scene 7, its six handlers named
    // after their events ("started", "finished", "phraseStarted", ...).
    std::unique_ptr<Dialog> make(const std::string& data, const char* label, bool handlers = true)
    {
        auto made = KvDialogData::createObject(entry(data), host, 7, label);
        if (made && handlers) {
            const char* names[] = {"started", "finished", "phraseStarted", "phraseFinished", "subtitleStarted",
                "subtitleFinished"};
            for (int32_t i = 0; i < DIALOG_HANDLER_COUNT; ++i)
                made->setHandler(i, names[i]);
        }
        return made;
    }
    // Steps the dialog every `step` seconds of the clocks from `from` up
    // to `until`; the clock time of the last step.
    double run(Dialog& dialog, double from, double until, double step = 0.1)
    {
        double t = from;
        for (; t <= until + 1e-9; t += step)
            (void)dialog.update(host.at(t, step), 0);
        return t - step;
    }
    // Steps until the dialog no longer plays (at most `until`); the clock
    // time of the step that finished it, or -1.
    double runToEnd(Dialog& dialog, double from, double until, double step = 0.1)
    {
        for (double t = from; t <= until + 1e-9; t += step) {
            (void)dialog.update(host.at(t, step), 0);
            if (!dialog.isPlaying())
                return t;
        }
        return -1.0;
    }
    std::vector<std::string> takeEvents()
    {
        std::vector<std::string> taken;
        taken.swap(host.events);
        return taken;
    }
    bool logged(const std::string& text)
    {
        const std::vector<std::string> texts = loggedTexts(log.get());
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

} // namespace kv::test
