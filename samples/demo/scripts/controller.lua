-- The keeper's character controller. Once the rest of the demo is over the
-- keeper gets a character controller: his animation rules (his model's
-- rules map, "keeper") pick what his body plays from what he does. Standing
-- he idles; told to walk to a nearby waypoint he turns to it and the rules
-- pick his walk, whose root motion carries him there; arrived, the rules
-- pick the idle again. Then the script takes over his body: an idle that
-- alternates two animations, and a walk that a timer of the game clock
-- starts a second later. Each line waits for the controller's movement and
-- the animation his body plays, never for the clock alone.

-- Waypoints he may walk to: the nearest one more than a metre away.
local PLACES = { "keeper", "keeper_quay", "keeper_tower", "keeper_start" }
-- Seconds before the demo stops waiting for a step that never comes (the
-- missing line then fails the sample's check).
local PATIENCE = 30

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

local function nearPlace()
    local best, bestDistance = nil, nil
    for _, place in ipairs(PLACES) do
        local away = world:distance2object("keeper", place)
        if away > 1 and (not bestDistance or away < bestDistance) then
            best, bestDistance = place, away
        end
    end
    return best
end

-- His controller as it is now: a restored game gives him a new one, and a
-- reference to the old one no longer reaches anything.
local function control()
    return keeper():control()
end

function controller_start()
    local model = keeper()
    local given = model:add_control("character")
    walk.stage = "standing"
    log("demo: the keeper gets a " .. control():classof() .. " " .. tostring(given) .. ", standing "
        .. control():getState("stance") .. ", running " .. tostring(control():isRun()))
end

-- Each second once the rest of the demo is over; true when the walk is
-- done (or waited for too long).
function controller_second()
    if not walk.stage then
        controller_start()
        return false
    end
    local movement = control():getState("movement")
    walk.waited = walk.waited + 1
    if walk.stage == "standing" and movement == "idle" and body() == "idle" then
        walk.place = nearPlace()
        log("demo: the keeper's rules play [" .. body() .. "] as he stands, "
            .. string.format("%.3f", world:distance2object("keeper", walk.place)) .. " from " .. walk.place)
        log("demo: the keeper walks to " .. walk.place .. " " .. tostring(control():go2waypoint(walk.place)))
        walk.from = world:distance2object("keeper", walk.place)
        walk.stage, walk.waited = "walking", 0
    elseif walk.stage == "arriving" and movement == "idle" and body() == "idle" then
        log("demo: the keeper's rules play [" .. body() .. "] again where he stopped, "
            .. string.format("%.3f", world:distance2object("keeper", walk.place)) .. " from " .. walk.place)
        log("demo: the keeper idles between [idle] and [look] " .. tostring(keeper():sequence_idle("[idle] [look]")))
        local timer = timersAPI:getGlobal():create("demo_keeper_walk", 1.0)
        timer:setEvent(6, "controller_walk_timer")
        walk.stage, walk.waited = "idling", 0
    elseif walk.stage == "walking again" and body() == "walk" then
        log("demo: on the timer the keeper plays [" .. body() .. "] again")
        walk.stage = "done"
    elseif walk.stage ~= "done" and walk.waited > PATIENCE then
        log("demo: the keeper's controller waited too long " .. walk.stage .. ", movement " .. movement
            .. ", body [" .. body() .. "]")
        walk.stage = "done"
    end
    return walk.stage == "done"
end

-- Each frame: the walk is seen while it lasts. A short walk can begin and
-- end between two seconds, so a once-a-second look could miss it.
function controller_frame()
    if walk.stage ~= "walking" then
        return
    end
    local away = world:distance2object("keeper", walk.place)
    if control():getState("movement") == "walk" and body() == "walk" and away < walk.from - 0.3 then
        log("demo: the keeper's rules play [" .. body() .. "] as he walks, "
            .. string.format("%.3f", away) .. " from " .. walk.place)
        walk.stage, walk.waited = "arriving", 0
    end
end

-- The timer's handler: a walk sequence, then his idle again.
function controller_walk_timer()
    log("demo: on the timer the keeper walks " .. tostring(keeper():sequence("[walk x2]")))
    walk.stage, walk.waited = "walking again", 0
end
