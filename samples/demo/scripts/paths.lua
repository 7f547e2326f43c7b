-- Paths and teleport points, once the rest of the demo is over. The visitor
-- becomes the main character: standing on the quay he is on the path grid,
-- on the tower's roof he is not. He is then teleported step by step along
-- the quay's open ground beyond the footbridge and back to his place, and
-- the scene's teleport points fill on the quay where he stood. The keeper,
-- who follows him, is sent out beyond the villager's place, out of view and
-- farther than 15 from him: the model's follow mode puts him back on a
-- free teleport point near the visitor. The game is saved and restored and
-- the same happens again, the points coming back with the scene.

local paths = { stage = nil, step = 0, waited = 0, restored = false, camera = nil }
-- Seconds to wait for the keeper to be placed.
local PATIENCE = 10
-- Where along the quay's line the visitor stands, one step a second: the
-- two ends of the open ground, far enough apart to be two points.
local QUAY_STEPS = { -1.2, 0.7 }

local function visitor() return world:object("visitor") end
local function keeper() return world:object("keeper") end

local function distance(a, b)
    return string.format("%.3f", world:distance2object(a, b))
end

local function sendKeeperAway()
    keeper():teleport("paths_far", 0)
    log("demo: the keeper falls behind, " .. distance("keeper", "visitor") .. " from the visitor")
    paths.stage, paths.waited = "following", 0
end

-- Each second once the rest is over; true when done.
function paths_second()
    local stage = paths.stage
    if stage == nil then
        world:setMainCharacter("visitor")
        log("demo: the visitor is the main character, on the path grid on the quay "
            .. tostring(visitor():isOnPathGrid()))
        visitor():teleport("paths_roof", 0)
        paths.stage = "roof"
    elseif stage == "roof" then
        log("demo: on the tower's roof the visitor is on the path grid " .. tostring(visitor():isOnPathGrid()))
        paths.stage, paths.step = "quay", 0
    elseif stage == "quay" then
        paths.step = paths.step + 1
        if paths.step <= #QUAY_STEPS then
            visitor():teleport("paths_quay", QUAY_STEPS[paths.step])
            log("demo: the visitor stands on the quay's open ground for its teleport points, on the path grid "
                .. tostring(visitor():isOnPathGrid()))
        else
            visitor():teleport("visitor", 0)
            log("demo: the visitor left teleport points on the quay and is back in his place, on the path grid "
                .. tostring(visitor():isOnPathGrid()))
            keeper().walk_distance = 3
            sendKeeperAway()
        end
    elseif stage == "following" then
        paths.waited = paths.waited + 1
        local away = world:distance2object("keeper", "visitor")
        if away >= 2 and away <= 10 then
            log("demo: the keeper's follow mode placed him " .. string.format("%.3f", away)
                .. " from the visitor" .. (paths.restored and " after the restore" or ""))
            if paths.restored then
                paths.stage = "done"
            else
                paths.camera = world.camera
                log("demo: saved with the teleport points " .. tostring(game:save("paths")))
                -- The frames stop queueing themselves before the restore.
                paths.stage = "holding"
            end
        elseif paths.waited > PATIENCE then
            log("demo: the keeper was not placed, " .. string.format("%.3f", away) .. " from the visitor")
            paths.stage = "done"
        end
    elseif stage == "holding" then
        paths.stage = "restoring"
        sendEvent("paths_restore")
    elseif stage == "done" then
        return true
    end
    return false
end

-- Whether the demo's frames wait for the restore.
function paths_holding_frames()
    return paths.stage == "holding" or paths.stage == "restoring"
end

-- Restoring a saved game deletes the timers: the clock starts again, the
-- camera takes the mode it had, in which the world runs, and the frames go
-- on.
function paths_restore()
    log("demo: restored with the teleport points " .. tostring(tour_restore("paths")))
    start_clock()
    world.camera = paths.camera
    sendEvent("demo_frame")
    paths.restored = true
    sendKeeperAway()
end
