// The object behind the script global `dlg` (class "DialogDataManager"): the
// current scene's dialogs (count, names, create, find, delete) and the dialog
// files of the packages with their labels and phrase counts. It keeps no
// state of its own; the game's scene is reached through a DialogScriptHost.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace kv {

class Dialog;
class DialogDataManager;
class DialogScriptHost;

class DialogDataManagerScript {
public:
    DialogDataManagerScript(DialogDataManager& dialogs, DialogScriptHost* host) : dialogs_(dialogs), host_(host) {}

    // The current scene's dialogs; `index` from 1.
    int32_t objectCount() const;
    std::string objectName(int32_t index) const;
    // The ".dlg" files of the packages; `index` from 1.
    int32_t fileCount() const;
    std::string fileName(int32_t index) const;
    // Labels of the dialog data named `dialog`, loaded when needed; `index`
    // from 1. A label name of data that cannot be had is none (null).
    int32_t labelCount(const char* dialog) const;
    const char* labelName(const char* dialog, int32_t index) const;
    // Phrases of the label a request "dialog.label" names; 0 when it cannot
    // be found.
    int32_t phraseCount(const char* request) const;
    // Dialogs of the current scene by their full names; none without one.
    Dialog* create(const char* request, bool main) const;
    bool remove(const char* name) const;
    Dialog* get(const char* name) const;
    bool test(const char* name) const;

private:
    DialogDataManager& dialogs_;
    DialogScriptHost* host_;
};

// The script class "DialogDataManager" and the global `dlg` over `script`,
// which must outlive the state.
void registerDialogDataManagerScript(lua_State* L, DialogDataManagerScript& script);

} // namespace kv
