-- The keeper's greeting (dialogs/keeper.txt, compiled by kvdlg into the
-- dialog "keeper"), once the rest of the demo is over. The scene's main
-- dialog plays the label "greeting": "speaker" stands for the keeper, who
-- looks at the visitor. Its handlers log every event with its arguments and
-- the subtitle events show the line on a label over the frame. The first
-- phrase turns the keeper to the visitor, blends the view to the quay and
-- has him say his line; the second calls dlg_foo and has him wave, until a
-- timer skips it into its skip program (he idles); the third waits until
-- the demo stops the dialog, which plays its "#end" phrase, and the view
-- is handed back. The game is then saved and restored: the dialog comes
-- back with its aliases and handlers, though without its label.

local dialogs = { stage = nil, dialog = nil, waited = 0, camera = nil, labelled = false }
-- Seconds the third phrase waits before the demo stops it.
local WAIT_BEFORE_STOP = 2
-- Seconds to wait for the dialog to finish.
local PATIENCE = 20

local HANDLERS = { "onStarted", "onFinished", "onPhraseStarted", "onPhraseFinished", "onSubtitleStarted",
                   "onSubtitleFinished" }

local function subtitle(text)
    local label = dialogs.labelled and stillframe:get("dialog_subtitle") or stillframe:create("dialog_subtitle")
    dialogs.labelled = true
    label.x, label.y, label.width = 16, 680, 700
    label.order = 4
    label:setText(text, 1, "console")
end

local function phrase()
    return dialogs.dialog and dialogs.dialog.phrase or -1
end

function dialog_started(name)
    log("demo: dialog [" .. name .. "] started")
end

function dialog_finished(name)
    log("demo: dialog [" .. name .. "] finished")
    -- A voice that never started leaves its subtitle up.
    subtitle("")
    dialogs.finished = true
end

function dialog_phrase_started(name)
    log("demo: dialog [" .. name .. "] phrase " .. phrase() .. " started")
    -- The second phrase is skipped by a timer: its skip program plays
    -- instead of the rest of it.
    if phrase() == 2 and not dialogs.skipTimer then
        dialogs.skipTimer = timersAPI:getGlobal():create("demo_dialog_skip", 0.5)
        if dialogs.skipTimer then
            dialogs.skipTimer:setEvent(6, "dialog_skip_timer")
        end
    end
    if phrase() == 3 then
        dialogs.waiting = true
    end
end

-- The events come after the frame: by then the dialog may have moved on,
-- so the programs are counted as they finish.
function dialog_phrase_finished(name)
    dialogs.programs = (dialogs.programs or 0) + 1
    log("demo: dialog [" .. name .. "] program " .. dialogs.programs .. " finished")
end

function dialog_subtitle_on(name, group, voice)
    log("demo: dialog [" .. name .. "] subtitle " .. group .. "\\" .. voice .. " shown")
    subtitle(group .. ": " .. voice)
end

function dialog_subtitle_off(name, group, voice)
    log("demo: dialog [" .. name .. "] subtitle " .. group .. "\\" .. voice .. " hidden")
    subtitle("")
end

-- The phrases' script commands: "foo bar" calls dlg_foo.
function dlg_foo(full, data, argument, object)
    log("demo: dlg_foo(" .. full .. ", " .. data .. ", " .. argument .. ", " .. tostring(object) .. ")")
end

function dialog_skip_timer()
    log("demo: the timer skips phrase " .. phrase() .. ": " .. tostring(dialogs.dialog:skip()))
end

local function start()
    local dialog = dlg:createMain("keeper.greeting")
    if not dialog then
        log("demo: the keeper's dialog was not made")
        return false
    end
    dialogs.dialog = dialog
    dialog.onStarted = "dialog_started"
    dialog.onFinished = "dialog_finished"
    dialog.onPhraseStarted = "dialog_phrase_started"
    dialog.onPhraseFinished = "dialog_phrase_finished"
    dialog.onSubtitleStarted = "dialog_subtitle_on"
    dialog.onSubtitleFinished = "dialog_subtitle_off"
    log("demo: dialog " .. dlg:obj_name(1) .. " of " .. dlg:label_count("keeper") .. " labels, "
        .. dlg:phrase_count("keeper.greeting") .. " phrases; speaker alias "
        .. tostring(dialog:alias("keeper", "speaker", "visitor")) .. ", plays " .. tostring(dialog:play(1)))
    return true
end

-- Each second once the paths are over; true when done.
function dialog_second()
    local stage = dialogs.stage
    if stage == nil then
        dialogs.stage = start() and "playing" or "done"
    elseif stage == "playing" then
        dialogs.waited = dialogs.waited + 1
        if dialogs.waiting then
            dialogs.stopIn = (dialogs.stopIn or WAIT_BEFORE_STOP) - 1
            if dialogs.stopIn == 0 then
                log("demo: the third phrase still waits; the dialog stops " .. tostring(dialogs.dialog:stop()))
            end
        end
        if dialogs.finished or dialogs.waited > PATIENCE then
            if not dialogs.finished then
                log("demo: the keeper's dialog did not finish, phrase " .. phrase())
            end
            dialogs.camera = world.camera
            log("demo: saved after the dialog " .. tostring(game:save("dialog")))
            -- The frames stop queueing themselves before the restore.
            dialogs.stage = "holding"
        end
    elseif stage == "holding" then
        dialogs.stage = "restoring"
        sendEvent("dialog_restore")
    elseif stage == "done" then
        return true
    end
    return false
end

-- Whether the demo's frames wait for the restore.
function dialog_holding_frames()
    return dialogs.stage == "holding" or dialogs.stage == "restoring"
end

-- The restored dialog has no label, so no name: dlg finds it by the empty
-- name the scene's list gives.
function dialog_restore()
    log("demo: restored after the dialog " .. tostring(tour_restore("dialog")))
    start_clock()
    world.camera = dialogs.camera
    sendEvent("demo_frame")
    dialogs.stage = "done"
    local name = dlg:obj_name(1)
    local dialog = dlg:get(name)
    if not dialog then
        log("demo: no dialog came back")
        return
    end
    local handlers = {}
    for _, handler in ipairs(HANDLERS) do
        handlers[#handlers + 1] = handler .. "=" .. dialog[handler]
    end
    log("demo: the restored dialog [" .. name .. "] of " .. dlg:obj_count() .. ", phrase " .. dialog.phrase
        .. ", handlers " .. table.concat(handlers, " "))
    log("demo: the restored speaker alias aims at the visitor " .. tostring(dialog:aim("speaker", "visitor")))
end
