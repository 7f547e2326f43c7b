// The script class "Dialog": the dialogs that `dlg` hands out. Scripts hold
// them through handles (their repository links), so a dialog deleted by
// `dlg:delete` or with its scene is seen as no dialog: every member then
// logs "Try to use null dialog object" and answers false, -1 or "".
#pragma once

struct lua_State;

namespace kv {

void registerDialogScript(lua_State* L);

} // namespace kv
