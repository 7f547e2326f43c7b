-- The boat, once the rest of the demo is over: the visitor is moored on the
-- quay facing east and gets a boat controller. Sent to the buoy 0.2 ahead on
-- his heading, the boat needs neither to turn nor to swim: it reaches the
-- buoy at once, and its two events reach the handlers set after the
-- command. Sent to a point behind, it has to turn; with no physics body to
-- turn it, the boat gives up its controller at that first turn.

local boats = { stage = nil, waited = 0, before = false, finished = false }
-- Seconds to wait for a step before the demo gives up on it (the missing
-- line then fails the sample's check).
local PATIENCE = 10

local function boat() return world:object("visitor") end

function boats_before_finish(model)
    boats.before = true
    log("demo: the boat " .. model .. " is about to reach the buoy")
end

function boats_finished(model)
    boats.finished = true
    log("demo: the boat " .. model .. " reached the buoy")
end

-- Each second once the rest is over; true when done.
function boats_second()
    local stage = boats.stage
    boats.waited = boats.waited + 1
    if stage == nil then
        local model = boat()
        local placed = model:teleport("boat_mooring", 0)
        local given = model:add_control("boat")
        local control = model:control()
        local sent = control:go2waypoint("buoy")
        control:setEvent("onBeforeMoveDone", "boats_before_finish")
        control:setEvent("onMoveDone", "boats_finished")
        log("demo: the visitor is a boat, moored " .. tostring(placed) .. ", controller " .. tostring(given)
            .. ", sent to the buoy " .. string.format("%.3f", world:distance2object("visitor", "buoy"))
            .. " ahead " .. tostring(sent))
        boats.stage, boats.waited = "to the buoy", 0
    elseif stage == "to the buoy" and boats.finished then
        local sent = boat():control():go2waypoint("buoy_behind")
        log("demo: the boat reached the buoy (before " .. tostring(boats.before) .. ") and is sent behind "
            .. tostring(sent))
        boats.stage, boats.waited = "behind", 0
    elseif stage == "behind" and boat():control() == nil then
        log("demo: sent behind, the boat lost its controller at its first turn")
        boats.stage = "done"
    elseif stage ~= "done" and boats.waited > PATIENCE then
        log("demo: the boat waited too long " .. stage)
        boats.stage = "done"
    end
    return boats.stage == "done"
end
