-- The lighthouse quest (quests/lighthouse.txt): its commands and tests are
-- the "quest_" functions below, each logging its name, the object it runs
-- for and its arguments. On entering the scene the quest is selected, the
-- door's handle action switched on and the event "start" pushed: one
-- request runs its first command, which asks for two more, so the pass
-- goes on to "call" and stops there, the rest held for the next frame. The
-- game is then saved (main.lua), the quest changed, and the save restored:
-- the log and a label on the 2D layer show the restored state, and the
-- restored stack goes on. Once it has run out, the locked door is opened:
-- its "open=locked" action rattles it into the mode "unlocked", and opened
-- again it moves.

local quests = { stage = nil, played = false, labelled = false }

local function describe()
    return string.format("quest [%s], door state %d mode [%s], handle action %d, stack %s",
        quest.name, quest:getState("lighthouse", "door"), quest:getMode("lighthouse", "door"),
        quest:getAction("lighthouse", "door:handle"), quest:test() and "empty" or "holding commands")
end

-- The label over the frame, made again when a restore has emptied the layer.
local function show(what)
    local label = quests.labelled and stillframe:get("quest_state") or stillframe:create("quest_state")
    quests.labelled = true
    label.x, label.y, label.width = 16, 720, 700
    label.order = 4
    label:setText(what .. ": " .. describe(), 1, "console")
    log("demo: the quest label shows " .. what .. ": " .. describe())
end

local function logged(name)
    log("quest: " .. name .. " for [" .. quest.object .. "] (" .. quest.arg1 .. ", " .. quest.arg2 .. ", "
        .. quest.arg3 .. ")")
end

function quest_var_set()
    logged("var_set")
    -- Two more requests while the stack runs: the same pass uses them.
    quest:run()
    quest:run()
end
function quest_call() logged("call") end
function quest_sound_play()
    logged("sound_play")
    quests.played = true
end
function quest_state_set()
    logged("state_set")
    quest:setState("lighthouse", quest.arg1, tonumber(quest.arg2))
end
function quest_state_test()
    logged("state_test")
    return quest:getState("lighthouse", quest.arg1) == tonumber(quest.arg2)
end
function quest_mode_set()
    logged("mode_set")
    quest:setMode("lighthouse", quest.arg1, quest.arg2)
end
function quest_door_move() logged("door_move") end
function quest_speak() logged("speak") end

-- In the scene, before the first save.
function quest_start()
    log("demo: quest begins " .. tostring(quest:begin("lighthouse")))
    quest:setMode("lighthouse", "door", "locked")
    quest:setAction("lighthouse", "door:handle", 0)
    log("demo: quest event start " .. tostring(quest:event("start")))
    quest:run()
    show("before the save")
end

-- After the save: the quest changes, the restore brings it back.
function quest_change()
    quest:setState("lighthouse", "door", 5)
    quest:setMode("lighthouse", "door", "open")
    quest:pop_function("set_aside")
    show("changed")
end

function quest_restored()
    show("restored")
    quests.stage = "restored"
    quests.played = false
end

-- Each frame after the restore, by the quest's own state.
function quest_frame()
    if quests.stage == "restored" and quests.played then
        -- The held sound has played on a frame; one more request sets the
        -- door's state.
        quest:run()
        quests.stage = "held_done"
    elseif quests.stage == "held_done" and quest:test() then
        log("demo: quest action open on the locked door " .. tostring(quest:action("door", "open")))
        quest:run()
        quests.stage = "rattled"
    elseif quests.stage == "rattled" and quest:test() then
        log("demo: quest action open on the unlocked door " .. tostring(quest:action("door", "open")))
        quest:run()
        show("opened")
        quests.stage = "done"
    end
end
