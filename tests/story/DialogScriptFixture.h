// What the dialog script and record tests share: the keeper's dialog package
// built into a game folder and read by a dialog data manager, the running
// dialogs' fake game, a table that gives the dialogs their links, and a
// scene of dialogs as the scripts' host sees it.
#pragma once

#include "DialogDataFiles.h"
#include "DialogRuntimeFakes.h"
#include "core/object/GameObjectLink.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "core/util/DialogRequest.h"
#include "story/Dialog.h"
#include "story/DialogDataManager.h"
#include "story/DialogScriptHost.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// The dialog files of the packages: "keeper" (KEEPER_SOURCE) and "lamp".
struct DialogScriptGame : PackageGame {
    SpinLock loadingLock{5};
    TimeCore clocks;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<DialogDataManager> dialogs;

    DialogScriptGame() : PackageGame("[data#.pak]\ndialog.dlg >> dialogs\n")
    {
        loose("dialogs/keeper.dlg", dialogBytes(KEEPER_SOURCE));
        loose("dialogs/lamp.dlg", dialogBytes("label on\nphrase glow 0\n"));
        EXPECT_TRUE(build());
        EXPECT_TRUE(open());
        context = std::make_unique<ResourceContext>(ResourceContext{*db, loadingLock, clocks});
        dialogs = std::make_unique<DialogDataManager>(*context);
        log->clear();
    }
};

// Links for the dialogs, as the object repository gives them: a destroyed
// dialog's slot is marked dead, and the next dialog made takes the slot
// freed last.
class DialogLinkTable final : public ObjectTable {
public:
    DialogLinkTable() { registerObjectTable(*this); }
    // The dialogs left go first: each gives its slot back to this table on
    // its way out.
    ~DialogLinkTable()
    {
        for (Slot& slot : slots_)
            slot.object.reset();
        unregisterObjectTable(*this);
    }
    DialogLinkTable(const DialogLinkTable&) = delete;
    DialogLinkTable& operator=(const DialogLinkTable&) = delete;

    int32_t slotCount() const override { return static_cast<int32_t>(slots_.size()); }
    GameObject* slotObject(int32_t position, bool& dead) const override
    {
        const Slot& slot = slots_[static_cast<size_t>(position)];
        dead = slot.dead;
        return slot.object.get();
    }
    void releaseSlot(int32_t position) override
    {
        slots_[static_cast<size_t>(position)].dead = true;
        markFree(position);
    }

    int32_t add(std::unique_ptr<GameObject> object)
    {
        GameObject& placed = *object;
        size_t position = slots_.size();
        if (!free_.empty()) {
            position = static_cast<size_t>(free_.back());
            free_.pop_back();
            slots_[position] = {std::move(object), false};
        } else {
            slots_.push_back({std::move(object), false});
        }
        const auto link = static_cast<int32_t>(position) + 1;
        assignSlot(placed, this, link);
        return link;
    }
    // The object deleted, its slot dead until a new object takes it.
    void destroy(int32_t link)
    {
        Slot& slot = slots_[static_cast<size_t>(link - 1)];
        slot.dead = true;
        slot.object.reset();
        markFree(link - 1);
    }

private:
    struct Slot {
        std::unique_ptr<GameObject> object;
        bool dead = false;
    };
    void markFree(int32_t position)
    {
        if (std::find(free_.begin(), free_.end(), position) == free_.end())
            free_.push_back(position);
    }
    std::vector<Slot> slots_;
    std::vector<int32_t> free_;
};

// One scene's dialogs for the scripts: made through the data's factory,
// linked in the table, at most one of them main.
class FakeDialogScene final : public DialogScriptHost {
public:
    FakeDialogScene(DialogDataManager& dialogs, DialogHost& host, DialogLinkTable& table)
        : dialogs_(dialogs), host_(host), table_(table)
    {
    }

    bool present = true;
    std::vector<int32_t> links;
    int32_t mainLink = 0;

    bool hasScene() const override { return present; }
    int32_t sceneDialogCount() const override { return present ? static_cast<int32_t>(links.size()) : 0; }
    std::string sceneDialogName(int32_t index) override
    {
        if (!present)
            return "NULL SCENE PTR";
        if (index < 0 || index >= static_cast<int32_t>(links.size()))
            return "INVALID DIALOG INDEX";
        const GameObject* dialog = GameObjectLink(links[static_cast<size_t>(index)]).object();
        return dialog ? dialog->name() : "NULL DIALOG PTR";
    }
    Dialog* createSceneDialog(const std::string& request, bool main) override
    {
        if (main && mainLink != 0) {
            logger().error("Can't create new main scene dialog: Delete old main scene dialog first");
            return nullptr;
        }
        if (findSceneDialog(request))
            return nullptr;
        std::string data;
        std::string label;
        if (!parseDialogRequest(request, data, label))
            return nullptr;
        ResourceEntry* entry = dialogs_.findOrCreate(data, true);
        std::unique_ptr<Dialog> made = entry ? KvDialogData::createObject(*entry, host_, 1, label.c_str()) : nullptr;
        if (!made)
            return nullptr;
        Dialog* dialog = made.get();
        const int32_t link = table_.add(std::move(made));
        links.push_back(link);
        if (main)
            mainLink = link;
        return dialog;
    }
    bool deleteSceneDialog(const std::string& name) override
    {
        for (size_t i = 0; i < links.size(); ++i) {
            const GameObject* dialog = GameObjectLink(links[i]).object();
            if (dialog && dialog->name() == name) {
                destroyAt(i);
                return true;
            }
        }
        return false;
    }
    Dialog* findSceneDialog(const std::string& name) override
    {
        for (const int32_t link : links)
            if (GameObject* dialog = GameObjectLink(link).object(); dialog && dialog->name() == name)
                return static_cast<Dialog*>(dialog);
        return nullptr;
    }
    // The scene released: every dialog goes.
    void release()
    {
        while (!links.empty())
            destroyAt(0);
    }

private:
    void destroyAt(size_t index)
    {
        const int32_t link = links[index];
        links.erase(links.begin() + static_cast<std::ptrdiff_t>(index));
        if (mainLink == link)
            mainLink = 0;
        table_.destroy(link);
    }

    DialogDataManager& dialogs_;
    DialogHost& host_;
    DialogLinkTable& table_;
};

} // namespace kv::test
