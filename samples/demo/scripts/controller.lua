-- The keeper's character controller. Once the rest of the demo is over the
-- keeper, on his place on the quay, gets a character controller: his
-- animation rules (his model's rules map, "keeper") pick what his body
-- plays from what he does. He stands a step, 0.2, along his place on the
-- quay; a dynamic waypoint, "aim_lamp", is made on that place, facing the
-- lamp (an aim's own offset goes in half metres, so the place gives the
-- 0.2), and he is sent to it ("{lamp}"): nearer than a walk's shortest
-- (distance_skip, 0.25), he turns in place to face the lamp without a step
-- and his handlers hear that the walk is about to end and has ended. Then
-- he is sent to the end of the quay: he turns toward the path and strides
-- along it on his stride's own root motion, until within 1.2 of the aim
-- the steering would need a body, which no model has: the controller is
-- released and his Object has none. As he starts to stride the game is
-- saved and, at the next second, restored: his controller comes back with
-- the walk, which goes on from where the save found him without a second
-- turn or a second event. He is given a new one (the follow mode of
-- paths.lua walks him through it), and the script takes over his body: an
-- idle that alternates two animations, and a walk that a timer of the game
-- clock starts a second later. Each line waits for the controller or the
-- animation his body plays, never for the clock alone.

-- Seconds before the demo stops waiting for a step that never comes (the
-- missing line then fails the sample's check).
local PATIENCE = 30

-- How far from his aim at the lamp he stands: too near to walk.
local AIM_STEP = 0.2

local walk = { stage = nil, waited = 0 }

local function keeper()
    return world:object("keeper")
end

-- The newest animation his body plays.
local function body()
    local model = keeper()
    local count = model:animation_count()
    return count > 0 and model:animation_name(count - 1) or ""
end

-- His controller as it is now: a restored game gives him a new one, and a
-- reference to the old one no longer reaches anything.
local function control()
    return keeper():control()
end

local function away(place)
    return string.format("%.3f", world:distance2object("keeper", place))
end

-- The handlers of the controller's events.
function controller_before_finish(model)
    log("demo: the keeper's walk to " .. walk.place .. " is about to end (" .. model .. ")")
end

function controller_finished(event, model, source)
    log("demo: the keeper's walk to " .. source .. " ended, " .. event .. " (" .. model .. "), facing the lamp "
        .. tostring(walk.stage == "turning"))
    if walk.stage == "turning" then
        walk.stage = "turned"
    end
end

function controller_start()
    local model = keeper()
    local placed = model:teleport("keeper_quay", AIM_STEP)
    local given = model:add_control("character")
    walk.stage = "standing"
    log("demo: the keeper gets a " .. control():classof() .. " " .. tostring(given) .. " on the quay, placed "
        .. tostring(placed) .. ", standing " .. control():getState("stance") .. ", running "
        .. tostring(control():isRun()))
end

-- Each second once the rest of the demo is over; true when the walk is
-- done (or waited for too long).
function controller_second()
    if not walk.stage then
        controller_start()
        return false
    end
    walk.waited = walk.waited + 1
    if walk.stage == "standing" then
        walk.place = "{lamp}"
        log("demo: the keeper's aim at the lamp " .. tostring(world:alignAim("aim_lamp", "lamp", "keeper_quay")) .. ", "
            .. away("aim_lamp") .. " from him")
        log("demo: the keeper turns to " .. walk.place .. " " .. tostring(control():go2waypoint(walk.place)))
        -- Handlers are set after the command, which clears them.
        control():setEvent("onBeforeMoveDone", "controller_before_finish")
        control():setEvent("OnMoveDone", "controller_finished")
        walk.stage, walk.waited = "turning", 0
    elseif walk.stage == "turned" then
        walk.place = "quay_end"
        log("demo: the keeper walks to " .. walk.place .. " " .. tostring(control():go2waypoint(walk.place)) .. ", "
            .. away(walk.place) .. " from it")
        control():setEvent("onBeforeMoveDone", "controller_before_finish")
        walk.from = world:distance2object("keeper", walk.place)
        walk.stage, walk.waited = "walking", 0
    elseif walk.stage == "holding" then
        walk.stage = "restoring"
        sendEvent("controller_restore")
    elseif walk.stage == "released" then
        -- A new controller for what follows (the follow mode walks him
        -- through one).
        log("demo: the keeper gets a new controller " .. tostring(keeper():add_control("character")))
        log("demo: the keeper idles between [idle] and [look] " .. tostring(keeper():sequence_idle("[idle] [look]")))
        local timer = timersAPI:getGlobal():create("demo_keeper_walk", 1.0)
        timer:setEvent(6, "controller_walk_timer")
        walk.stage, walk.waited = "idling", 0
    elseif walk.stage == "walking again" and body() == "walk" then
        log("demo: on the timer the keeper plays [" .. body() .. "] again")
        walk.stage = "done"
    elseif walk.stage ~= "done" and walk.waited > PATIENCE then
        log("demo: the keeper's controller waited too long " .. walk.stage .. ", body [" .. body() .. "]")
        walk.stage = "done"
    end
    return walk.stage == "done"
end

-- Whether the demo's frames wait for the restore.
function controller_holding_frames()
    return walk.stage == "holding" or walk.stage == "restoring"
end

-- Restoring deletes the timers: the clock starts again, the camera takes
-- the mode it had, and the frames go on, in which the walk goes on.
function controller_restore()
    log("demo: restored during the keeper's walk " .. tostring(tour_restore("keeper_walk")))
    start_clock()
    world.camera = walk.camera
    walk.stage, walk.waited, walk.restored = "striding", 0, true
    sendEvent("demo_frame")
end

-- Each frame: the walk is seen while it lasts, and the moment the
-- controller goes.
function controller_frame()
    if walk.stage ~= "walking" and walk.stage ~= "striding" then
        return
    end
    if keeper():control() == nil then
        log("demo: the keeper's controller is gone " .. away(walk.place) .. " from " .. walk.place
            .. ", having walked " .. string.format("%.3f", walk.from - world:distance2object("keeper", walk.place))
            .. ", control " .. tostring(keeper():control()))
        walk.stage, walk.waited = "released", 0
        return
    end
    if walk.stage == "walking" and control():getState("movement") == "walk" and body() == "stride"
        and world:distance2object("keeper", walk.place) < walk.from - 0.3 then
        log("demo: the keeper's rules play [" .. body() .. "] as he walks, " .. away(walk.place) .. " from "
            .. walk.place)
        -- Saved at once, far from where the walk ends: the restore comes
        -- at the next second, while he is still striding.
        walk.camera = world.camera
        log("demo: saved during the keeper's walk " .. tostring(game:save("keeper_walk")) .. ", " .. away(walk.place)
            .. " from " .. walk.place)
        -- The frames stop queueing themselves before the restore.
        walk.stage = "holding"
    elseif walk.restored and control():getState("movement") == "walk" then
        walk.restored = false
        log("demo: after the restore the keeper walks on [" .. body() .. "], " .. away(walk.place) .. " from "
            .. walk.place)
    end
end

-- The timer's handler: a walk sequence, then his idle again.
function controller_walk_timer()
    log("demo: on the timer the keeper walks " .. tostring(keeper():sequence("[walk x2]")))
    walk.stage, walk.waited = "walking again", 0
end
