-- The models' action items under the pointer. Once the scripted camera's
-- words are over, the fixed camera stands before a model, then the
-- editor's camera mode takes over from it: the camera stays where it stood,
-- the cursor follows the mouse, and the models' action items are tested
-- against the pointer. A small 2D marker follows the item's action point
-- on the screen; the demo puts the pointer on it and logs what the engine
-- reports: the model and the item under the pointer, and whether the item
-- has an outline on the screen. First the quay's crate, whose "open" item
-- the quest switches on, then the door's handle, which the lighthouse quest
-- switched on before the first save: switched off (a negative action) it
-- takes the pointer no more, switched on again it does.
--
-- A player, or a test that drives the pointer itself, keeps the pointer:
-- with the global `demo_pointer_by_player` set the demo moves it nowhere.

local SPOTS = {
    { camera = "cam_quay", model = "crate_01", item = "open", quest = "crate_01" },
    { camera = "tower_door", model = "door", item = "handle", quest = "door:handle", toggles = true },
}
-- Seconds a step may wait for the engine before the demo gives up on the
-- spot (and check-sample misses its line).
local WAIT_SECONDS = 10
-- The marker's side; it is centred on the action point.
local MARKER_SIDE = 8

local spots = {
    started = false, done = false, answered = 0, index = 0, step = nil, seconds = 0, marker = nil, x = -1, y = -1,
}

function pointer_by_player()
    return rawget(_G, "demo_pointer_by_player") == true
end

local function current() return SPOTS[spots.index] end

local function goTo(step)
    spots.step = step
    spots.seconds = 0
end

local function nextSpot()
    spots.index = spots.index + 1
    if spots.index > #SPOTS then
        if spots.marker then
            stillframe:delete("spot_marker")
            spots.marker = nil
        end
        spots.done = true
        spots.step = nil
        log("demo: the action items were shown under the pointer, " .. spots.answered .. " of " .. #SPOTS
            .. " answered")
        return
    end
    local spot = current()
    world.camera = World.Fixed
    log("demo: the fixed camera before " .. spot.model .. " " .. tostring(world:setCameraPose(spot.camera, 0)))
    goTo("stand")
end

-- Whether the model's item has an outline on the screen now.
local function outlined(spot)
    local model = world:object(spot.model)
    local index = model and model:action_index(spot.item) or -1
    return index >= 0 and model:action_valid(index)
end

local function under(spot)
    return world:getActionModel() == spot.model and world:getActionName() == spot.item
end

local function report(spot, what)
    local model = world:getActionModel()
    local found = model == "none" and "nothing" or model .. "'s " .. world:getActionName()
    log(string.format("demo: %s at %d,%d: under the pointer %s, outline shown %s", what, spots.x, spots.y, found,
        tostring(outlined(spot))))
end

-- The marker's centre: the action point on the virtual screen.
local function markedPoint()
    return math.floor(spots.marker.x + MARKER_SIDE / 2 + 0.5), math.floor(spots.marker.y + MARKER_SIDE / 2 + 0.5)
end

local STEPS = {
    -- The fixed camera reaches its waypoint; then the editor's mode.
    stand = function(spot)
        if world:distance2object(spot.camera, "%CAMERA%") < 0.01 then
            world.camera = World.Editor
            spots.marker = spots.marker or stillframe:create("spot_marker")
            -- Off the screen until it follows the item.
            spots.marker.x, spots.marker.y = -100, -100
            spots.marker.width, spots.marker.height = MARKER_SIDE, MARKER_SIDE
            spots.marker:set("procwhitemap")
            spots.marker.order = 3
            spots.marker:attachModel(spot.model, spot.item)
            spots.marker.ax, spots.marker.ay = -MARKER_SIDE / 2, -MARKER_SIDE / 2
            quest:setAction("lighthouse", spot.quest, 0)
            goTo("find")
        end
    end,
    -- The item is switched on and has an outline: the pointer goes to it.
    find = function(spot)
        local x, y = markedPoint()
        if outlined(spot) and x > 0 and x < 1024 and y > 0 and y < 768 then
            spots.x, spots.y = x, y
            input.cursor:set(x, y)
            goTo("point")
        end
    end,
    -- The camera announces the item under the pointer.
    point = function(spot)
        if under(spot) then
            report(spot, "the pointer on " .. spot.model .. "'s " .. spot.item)
            if spot.toggles then
                quest:setAction("lighthouse", spot.quest, -1)
                goTo("off")
            else
                spots.answered = spots.answered + 1
                nextSpot()
            end
        end
    end,
    -- Switched off, the item leaves the pointer and its outline goes.
    off = function(spot)
        if not under(spot) and not outlined(spot) then
            report(spot, "the " .. spot.model .. "'s " .. spot.item .. " switched off")
            quest:setAction("lighthouse", spot.quest, 0)
            goTo("on")
        end
    end,
    on = function(spot)
        if under(spot) then
            report(spot, "the " .. spot.model .. "'s " .. spot.item .. " switched on again")
            spots.answered = spots.answered + 1
            nextSpot()
        end
    end,
}

-- Each frame while the spots are shown.
function spots_frame()
    if not spots.step then
        return
    end
    STEPS[spots.step](current())
end

-- Called once a second after the scripted camera's words; true once the
-- spots were shown (at once when the player holds the pointer).
function spots_second()
    if not spots.started then
        spots.started = true
        if pointer_by_player() then
            spots.done = true
            log("demo: the player holds the pointer: the action items wait for him")
        else
            nextSpot()
        end
    elseif spots.step then
        spots.seconds = spots.seconds + 1
        if spots.seconds > WAIT_SECONDS then
            local spot = current()
            log("demo: " .. spot.model .. "'s " .. spot.item .. " gave no answer at the step " .. spots.step
                .. ", under the pointer " .. world:getActionModel() .. " at " .. input.cursor.x .. ","
                .. input.cursor.y)
            nextSpot()
        end
    end
    return spots.done
end
