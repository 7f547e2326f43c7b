-- A scrolled list on the title screen: twenty entries attached to a
-- viewport that shows eight of them, and a knob beside it that scrolls the
-- list. The title screen's description (screens.title.sf in globals.vars)
-- makes them, attaches the entries, sets up the knob and names the handlers
-- below. Once the list reports that it can scroll, the demo drags the knob
-- with the pointer to the bottom, waits for the list to report its end,
-- lets go and logs where the entries went. A player's mouse may hold the
-- pointer elsewhere (the pointer follows it in some camera modes): the knob
-- is let go after three pulls all the same, so that the pointer's limits
-- never outlast the drag. When the global `demo_list_knob_by_player` is
-- true the demo keeps its hands off: the player presses on the knob, drags
-- it and lets go, and the same lines are logged.

local list = { stage = "wait", shown = false, ended = false, pulls = 0, frames = 0, pulledAt = 0 }
local PULLS = 3

-- After the title screen is made.
function list_start()
    list.view = stillframe:get("list_view")
    list.knob = stillframe:get("list_knob")
    local knob = list.view:getScrollY()
    log("demo: the list's knob set up " .. tostring(knob ~= nil and knob:getName() == "list_knob"))
end

function list_can_scroll(view)
    list.shown = true
    log("demo: the list of " .. view:childsCount() .. " entries can scroll, "
        .. string.format("%.0f", view:wrapScrollY(1) > 0 and 1 / view:wrapScrollY(1) or 0) .. " units down")
end

function list_at_limit(view)
    if view.scrollY == 1 then
        list.ended = true
        log("demo: the list reached its end, its first entry at y "
            .. string.format("%.0f", stillframe:get("list_entry1").y))
    end
end

function list_left_limit(view)
    log("demo: the list scrolls away from its start")
end

local function byPlayer()
    return rawget(_G, "demo_list_knob_by_player") == true
end

local function letGo()
    list.knob:deattach()
    input.cursor:resetLimit()
    log("demo: the list's knob let go at y " .. string.format("%.0f", list.knob.y)
        .. (list.ended and "" or " before the list's end"))
    list.stage = "done"
end

-- True once the knob is let go: the pointer is free again.
function list_done()
    return list.stage == "done"
end

-- The player's press on the knob grabs it; letting go of the button drops it.
function list_knob_down(knob)
    if byPlayer() and list.stage == "wait" then
        knob:attach(true)
        log("demo: the list's knob grabbed by the player, following the pointer " .. tostring(knob.attached))
        list.stage = "held"
    end
end

function list_knob_up(knob)
    if byPlayer() and list.stage == "held" then
        letGo()
    end
end

-- Frames drawn: a pull counts only once a frame has shown the one before,
-- since two seconds of the game clock can pass within one frame (after the
-- device is made again), and the list reports its end on a frame.
function list_frame()
    list.frames = list.frames + 1
end

-- Each second: grab the knob, pull it down, then let it go once the list
-- says it is at its end.
function list_second()
    if byPlayer() then
        return
    end
    if list.stage == "wait" and list.shown then
        input.cursor:set(list.knob.x + 8, list.knob.y + 24)
        list.knob:attach(true)
        log("demo: the list's knob grabbed, following the pointer " .. tostring(list.knob.attached))
        list.stage, list.pulledAt = "drag", list.frames
    elseif list.stage == "drag" and list.frames > list.pulledAt then
        -- The pointer stops where the knob meets the bottom of the list.
        input.cursor:set(input.cursor.x, 700)
        list.pulls, list.pulledAt = list.pulls + 1, list.frames
        if list.ended or list.pulls >= PULLS then
            letGo()
        end
    end
end
