-- The lighthouse's visibility areas: the tower and the stairs behind its
-- hall's back wall, joined by a doorway that opens while the door animates.
-- Once the player's turn is over, the fixed camera (turned to look along -z)
-- stands in the tower: in the hall before the doorway with the door still,
-- then with the door animating, then in the tower's gallery beside the
-- stairs with its back to the doorway. Each time the demo asks the scene
-- whether it draws the lamp on the stairs.

-- Seconds of the game clock after each change: the camera sorts the models
-- into what it sees at its own updates, which come less often than frames.
local SETTLE_SECONDS = 0.5

local areas = { started = false, done = false, step = 0 }

local function report(why)
    local lamp = world:object("stair_lamp")
    local state = "missing"
    if lamp then
        state = lamp:drawn() and "drawn" or "hidden"
    end
    log("demo: the stairs lamp is " .. state .. " from the tower (" .. why .. ")")
end

-- The steps, one each time the clock has moved on.
local STEPS = {
    function()
        report("the door still")
        local door = world:object("door")
        if door then
            door:sequence("[open]")
        end
    end,
    function()
        report("the door animating")
        world:setCameraPose("tower_gallery", 0)
    end,
    function()
        report("facing away")
        areas.done = true
    end,
}

function areas_step(timer)
    areas.step = areas.step + 1
    STEPS[areas.step]()
    if areas.done then
        timer:stop()
    end
end

-- Called each second once the rest of the demo is over; true when the
-- areas were shown.
function areas_second()
    if not areas.started then
        areas.started = true
        world.camera = World.Fixed
        log("demo: the fixed camera in the tower, before the doorway to the stairs "
            .. tostring(world:setCameraPose("tower_door", 0)))
        local settle = timersAPI:getGlobal():create("areas_settle", SETTLE_SECONDS)
        settle.loop = true
        settle:setEvent(6, "areas_step")
    end
    return areas.done
end
