-- The telescope, the second part of the player's turn (once the mouse's part
-- of input.lua is over): the telescope near the quay's far end gets a
-- position controller that lets it slide at most a metre along the quay and
-- half a metre up its post, and becomes the main character, with the game
-- camera, so the arrow keys push it: Right and Left along x, Up and Down up
-- and down. The log shows where it stands each time that changes. Once no
-- arrow key is held and it has stood still for a few seconds, the cube is
-- the main character again, the Observer camera takes the view back and the
-- demo goes on as before. The telescope keeps its controller: saved games
-- carry it.

-- Seconds the telescope stands still, with no arrow key held, before its
-- turn is over.
local QUIET_SECONDS = 5
-- Seconds the turn lasts at most, keys held or not: a key that never comes
-- up (or a test that gave up) does not keep the demo from its end.
local PATIENCE = 60
-- How far the player may push it: along the quay, up its post, never across.
local LIMITS = { 1, 0.5, 0 }
local ARROWS = { "btnMoveFw", "btnMoveBk", "btnMoveLf", "btnMoveRt" }

local scope = { stage = nil, at = nil, now = 0, stillSince = 0, since = 0 }

local function telescope() return world:object("telescope") end

-- Two decimals, a zero never signed.
local function number(value)
    local text = string.format("%.2f", value)
    return text == "-0.00" and "0.00" or text
end

-- How far it stands from its place, along x and up: its distances from its
-- place and from the points a metre from it along either axis give both.
local function where()
    local home = world:distance2object("telescope", "telescope_base")
    local alongX = world:distance2object("telescope", "telescope_x")
    local up = world:distance2object("telescope", "telescope_y")
    return "x " .. number((home * home - alongX * alongX + 1) / 2) .. " y "
        .. number((home * home - up * up + 1) / 2)
end

local function arrow_held()
    for _, name in ipairs(ARROWS) do
        local button = input.button:get(InputButton[name])
        if button and button.down then
            return true
        end
    end
    return false
end

local function telescope_start(seconds)
    local model = telescope()
    local placed = model:teleport("telescope_base", 0)
    local given = model:add_control("position")
    local control = model:control()
    control:setLimits(LIMITS[1], LIMITS[2], LIMITS[3])
    log("demo: the telescope gets a " .. control:classof() .. " " .. tostring(given) .. ", limits "
        .. table.concat(LIMITS, " ") .. ", placed " .. tostring(placed))
    -- The main character's controller takes the arrow keys in the game
    -- camera's mode.
    local main = world:setMainCharacter("telescope")
    world.camera = World.Game
    scope.at = where()
    scope.stillSince, scope.since = seconds, seconds
    scope.stage = "sliding"
    log("demo: the telescope's turn: the arrow keys slide it, main character " .. tostring(main)
        .. ", it stands at " .. scope.at)
end

-- Each second once the mouse's part of the player's turn is over; true when
-- the telescope's part is over too.
function telescope_second(seconds)
    scope.now = seconds
    if scope.stage == nil then
        telescope_start(seconds)
    elseif scope.stage == "sliding" and seconds - scope.since >= PATIENCE then
        log("demo: the telescope's turn lasted " .. PATIENCE .. " s, a key held " .. tostring(arrow_held()))
        scope.stillSince = seconds - QUIET_SECONDS
    end
    if scope.stage == "sliding" and seconds - scope.stillSince >= QUIET_SECONDS then
        world:setMainCharacter("cube")
        world.camera = World.Observer
        scope.stage = "done"
        log("demo: the telescope's turn is over, it stands at " .. where() .. ", the cube is the main character again")
    end
    return scope.stage == "done"
end

-- Each frame of the telescope's part: where it stands, whenever that changes.
function telescope_frame()
    if scope.stage ~= "sliding" then
        return
    end
    local at = where()
    local moved = at ~= scope.at
    if moved then
        scope.at = at
        log("demo: the telescope stands at " .. at)
    end
    if moved or arrow_held() then
        scope.stillSince = scope.now
    end
end
