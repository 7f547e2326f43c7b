-- The sample as a short adventure, "The Lighthouse Keeper", rather than the
-- tour of the engine that main.lua runs. Which of the two starts is the
-- settings' choice: game.ini's (or user.ini's) [script] start = adventure
-- starts the adventure, anything else or nothing the tour. main.lua's
-- game_start asks adventure_chosen() first.
--
-- The adventure opens on its title screen (adventure_title.lua). "New game"
-- loads the quay: the visitor is the player's character, with a character
-- controller, and the keeper idles by the tower; the lighthouse quest
-- begins. The fixed camera looks along the quay from its camera place and
-- the cursor follows the mouse. A click on something the pointer rests on
-- (a crate's lid, the door's handle) walks the visitor there over the path
-- grid, his animation rules playing his walk; a click elsewhere walks him to
-- the spot of ground under the pointer. The walk's end is logged with how
-- far from the place he stands. Esc brings the title screen back over the
-- running game: Continue goes back to it, Save and Load use the save slots
-- (adventure_saves.lua), New game ends it and starts afresh. A restored
-- save brings the scene back, and each part of the adventure puts back
-- what a save does not hold (adventure_restored). The tower's door leads
-- up to the lamp room, the scene "lamproom", and its hatch back down
-- (adventure_rooms.lua); each scene has its own camera place
-- (SCENE_CAMERAS), which the fixed camera takes once it is in.

local adventure = { stage = nil, walkTo = nil, walkFrom = 0, chain = 0, running = false, restoring = false,
    camera = nil, ready = nil, before = nil }

-- Where the fixed camera stands in each scene, and the line logged once it
-- stands there and the player may click.
local SCENE_CAMERAS = {
    lighthouse = { place = "cam_quay", ready = "adventure: the quay is ready, click where the visitor should go" },
    lamproom = { place = "cam_lamproom", ready = "adventure: the lamp room is ready, click where the visitor should go" },
}
local QUEST = "lighthouse"
-- The crates on the quay, where the oil can is to be found.
local CRATES = { "crate_01", "crate_02", "crate_03" }

function adventure_chosen()
    return game:get_ini_var("start", "tour") == "adventure"
end

-- The loading screen's events: the adventure logs them.
function adventure_progress_start() log("adventure: loading starts") end
function adventure_progress() end
function adventure_initialize() end
function adventure_progress_finish() log("adventure: loading done") end
function adventure_reload_start() end
function adventure_reload_finish() end

function adventure_start()
    log("adventure: game_start, the title screen first")
    game.onStartProgress = "adventure_progress_start"
    game.onProgress = "adventure_progress"
    game.onInitialize = "adventure_initialize"
    game.onFinishProgress = "adventure_progress_finish"
    game.onStartReload = "adventure_reload_start"
    game.onFinishReload = "adventure_reload_finish"
    input.cursor:set(512, 384)
    input.button.onAction = "adventure_click"
    input.button.onOpenMainMenu = "adventure_escape"
    -- The inventory's screen (I) and letting go of a held item (the right
    -- mouse button): adventure_inventory.lua.
    input.button.onOpenGameMenuInventory = "adventure_inventory_button"
    input.button.onOpenGameMenu = "adventure_inventory_let_go"
    adventure.stage = "title"
    adventure_title_show()
    adventure_frames_start()
end

-- The adventure's frames queue themselves one after the other, as a chain
-- of calls. While a scene loads the engine refuses to queue a call (an
-- Error line), so a load stops the chain first and starts a new one once
-- the scene is in; a call of a stopped chain ends without queueing another.
function adventure_frames_start()
    adventure.chain = adventure.chain + 1
    sendEvent("adventure_frame", adventure.chain)
end

function adventure_frames_stop()
    adventure.chain = adventure.chain + 1
end

-- Where the adventure stands: "title", "loading", "placing", "playing" or
-- "walking".
function adventure_stage()
    return adventure.stage
end

-- Whether a game runs behind the title screen: a scene is in, entered or
-- restored.
function adventure_running()
    return adventure.running
end

-- "New game" on the title screen; the scene loads from a queued call.
function adventure_new_game()
    adventure_title_hide()
    adventure.stage = "loading"
    adventure_frames_stop()
    sendEvent("adventure_enter_quay")
end

-- "Continue" with a game running: back to where Esc left it.
function adventure_resume()
    adventure_title_hide()
    local before = adventure.before or "playing"
    adventure.stage = before
    world.camera = before == "placing" and World.Fixed or World.Editor
    log("adventure: the game goes on in " .. game.scene .. ", " .. before)
end

local function visitor() return world:object("visitor") end
local function keeper() return world:object("keeper") end

function adventure_enter_quay()
    -- A game that ran before ends first: the globals go back to what the
    -- game starts with and its quests end, so nothing is carried over.
    if adventure.running then
        game:gameOver()
        adventure.running = false
        log("adventure: the last game is over, the inventory holds " .. #adventure_inventory_items() .. " item(s)")
    end
    if game.scene ~= "lighthouse" then
        game:load("lighthouse")
    end
    adventure.running = true
    local player = visitor()
    player:teleport("visitor", 0)
    local controlled = player:add_control("character")
    local main = world:setMainCharacter("visitor")
    -- The keeper stands by near the tower, looking about.
    local standing = keeper()
    standing:teleport("keeper", 0)
    standing:sequence_idle("[idle] [look]")
    log("adventure: the quay is loaded, the visitor is the player's character " .. tostring(controlled and main)
        .. ", on the path grid " .. tostring(player:isOnPathGrid()) .. ", the keeper stands by "
        .. string.format("%.3f", world:distance2object("keeper", "visitor")) .. " from him")
    -- The quest's first step: the door is locked, and the oil can is to be
    -- found in the crates, whose lids the pointer can now rest on.
    local begun = quest:begin("lighthouse")
    quest:setMode("lighthouse", "door", "locked")
    quest:setAction("lighthouse", "door:handle", 0)
    for _, crate in ipairs(CRATES) do
        quest:setAction("lighthouse", crate .. ":open", 0)
    end
    local started = quest:event("start")
    quest:run()
    -- The first step: find the oil can.
    if quest:getState(QUEST, "adventure") == 0 then
        quest:setState(QUEST, "adventure", 1)
    end
    adventure_keeper_ready()
    if adventure_rooms_quay_ready then adventure_rooms_quay_ready() end
    log("adventure: the lighthouse quest begins " .. tostring(begun) .. ", its first step "
        .. tostring(started) .. ", the door " .. quest:getMode("lighthouse", "door") .. ", "
        .. #CRATES .. " crates to search")
    adventure_place_camera("lighthouse")
end

-- The camera place of a scene ("cam_quay" for "lighthouse"); nil for a
-- scene the adventure does not know.
function adventure_scene_camera(scene)
    local camera = SCENE_CAMERAS[scene]
    return camera and camera.place
end

-- Stands the fixed camera on the scene's camera place; once it is there the
-- frames let the player click (the stage "placing", then "playing").
function adventure_place_camera(scene)
    local camera = SCENE_CAMERAS[scene]
        or { place = "cam_" .. scene, ready = "adventure: " .. scene .. " is ready, click where the visitor should go" }
    adventure.camera, adventure.ready = camera.place, camera.ready
    world.camera = World.Fixed
    world:setCameraPose(camera.place, 0)
    adventure.stage = "placing"
    adventure_frames_start()
end

-- A scene of the adventure's own rooms is about to load (the doors between
-- them, adventure_rooms.lua): no clicks and no frames until it is in.
function adventure_leave_scene()
    adventure.stage = "loading"
    adventure_frames_stop()
end

-- Sends the visitor's controller (made again when a walk's end let him go)
-- to the aim `aim`, which go2waypoint finds as "{<target>}"; whether it set
-- off.
local function startWalk(aim, target)
    local control = visitor():control()
    if not control then
        visitor():add_control("character")
        control = visitor():control()
    end
    adventure.walkTo = aim
    adventure.walkFrom = world:distance2object("visitor", aim)
    local going = control:go2waypoint("{" .. target .. "}")
    -- Handlers are set after the command, which clears them.
    control:setEvent("OnMoveDone", "adventure_walk_done")
    adventure.stage, adventure.strideSeen = "walking", false
    return going
end

-- Walks the visitor to what the pointer rests on: a place just before it,
-- facing it, which his controller reaches over the path grid.
local function walkTo(target)
    local aim = "aim_" .. target
    if not world:alignAim(aim, "~visitor", target) then
        log("adventure: no way to " .. target)
        return
    end
    local going = startWalk(aim, target)
    log("adventure: the visitor walks to " .. target .. " " .. tostring(going) .. ", "
        .. string.format("%.3f", adventure.walkFrom) .. " from it")
end

-- The parts of the adventure that act when the visitor reaches a thing,
-- asked in turn: each answers true when the thing was its own and it acted.
-- The rooms come before the inventory: the beacon takes the held oil can
-- before the inventory would call it no use there.
local ARRIVALS = {
    "adventure_keeper_walk_ended", -- adventure_keeper.lua: the keeper talks
    "adventure_rooms_arrived", -- adventure_rooms.lua: the doors, the lamp
    "adventure_inventory_arrived", -- adventure_inventory.lua: the crates, an item used
}

-- With an item held the visitor uses it on the thing he reaches: only the
-- parts that can take an item are asked (the keeper takes none, so he does
-- not greet a visitor who offers him the can), and when none takes it he
-- keeps holding it. The ground is nothing to use an item on.
local ITEM_TAKERS = {
    "adventure_inventory_arrived",
    "adventure_rooms_arrived",
}

local function arrived(target)
    local held = adventure_inventory_held()
    if held and target ~= "ground" then
        for _, name in ipairs(ITEM_TAKERS) do
            local handler = _G[name]
            if handler and handler(target) then
                return
            end
        end
        log("adventure: the " .. held .. " is no use on " .. target)
        return
    end
    for _, name in ipairs(ARRIVALS) do
        local handler = _G[name]
        if handler and handler(target) then
            return
        end
    end
end

-- After a save is restored each part puts back what a save does not hold
-- (its 2D items, handlers and controllers), asked in turn.
local RESTORED = {
    "adventure_scene_restored",
    "adventure_keeper_restored",
    "adventure_inventory_restored",
    "adventure_rooms_restored",
}

function adventure_restored()
    adventure.running = true
    for _, name in ipairs(RESTORED) do
        local handler = _G[name]
        if handler then
            handler()
        end
    end
end

local function walkEnded(how)
    local left = world:distance2object("visitor", adventure.walkTo)
    log("adventure: the visitor's walk to " .. adventure.walkTo:sub(5) .. " ended " .. how .. ", "
        .. string.format("%.3f", left) .. " from it, having walked "
        .. string.format("%.3f", adventure.walkFrom - left))
    adventure.stage = "playing"
    arrived(adventure.walkTo:sub(5))
end

function adventure_walk_done()
    if adventure.stage == "walking" then
        walkEnded("on arrival")
    end
end

-- The aim a click on the ground places, which go2waypoint finds as
-- "{ground}".
local GROUND_AIM = "aim_ground"

-- Walks the visitor to the spot of ground under the pointer: catchGroundAim
-- places the aim on the walkable cell of the path grid there.
local function walkToGround()
    if not world:catchGroundAim(GROUND_AIM) then
        log("adventure: no walkable ground under the pointer")
        return
    end
    local x, _, z = world:position(GROUND_AIM)
    local going = startWalk(GROUND_AIM, "ground")
    log("adventure: the visitor walks to the ground at x " .. string.format("%.3f", x or 0) .. " z "
        .. string.format("%.3f", z or 0) .. " " .. tostring(going) .. ", "
        .. string.format("%.3f", adventure.walkFrom) .. " from it")
end

-- The left button: on a thing the pointer rests on, the visitor walks to
-- it; elsewhere to the ground under the pointer.
function adventure_click()
    if adventure.stage ~= "playing" then
        return
    end
    -- While the keeper talks the clicks go to the answers (adventure_keeper.lua).
    if adventure_keeper_talking() then return end
    -- The inventory's screen and its bag take their own clicks.
    if adventure_inventory_shown() or adventure_inventory_under_pointer() then return end
    -- Nor while the ending shows (adventure_rooms.lua).
    if adventure_rooms_screen_shown and adventure_rooms_screen_shown() then return end
    local target = world:getActionModel()
    log("adventure: click at " .. input.cursor.x .. "," .. input.cursor.y .. " on " .. target)
    if target ~= "none" then
        walkTo(target)
    else
        walkToGround()
    end
end

-- Restores a save (the load screen, Continue). No call of the frames may
-- wait in the queue while a save loads, so they stop first and the restore
-- runs from a queued call; once it is in, each part puts back what a save
-- does not hold.
function adventure_restore_slot(slot)
    adventure.stage = "loading"
    adventure_frames_stop()
    log("adventure: restoring " .. slot)
    sendEvent("adventure_restore_queued", slot)
end

function adventure_restore_queued(slot)
    if game:restore(slot) then
        adventure_restored()
        return
    end
    -- A save that fails early leaves the game as it was; one that fails
    -- late has ended it, and no scene is left.
    adventure.running = adventure.running and game.scene ~= ""
    log("adventure: " .. slot .. " could not be restored, a game runs " .. tostring(adventure.running))
    adventure.stage = "title"
    adventure_title_show()
    adventure_frames_start()
end

-- The restored game's scene: its camera place, the visitor as the
-- player's character with his controller, and the frames again; once the
-- camera stands in its place the game is back (adventure_frame).
function adventure_scene_restored()
    adventure_title_hide()
    local player = visitor()
    if player:control() == nil then
        player:add_control("character")
    end
    world:setMainCharacter("visitor")
    adventure.restoring, adventure.before = true, nil
    adventure_place_camera(game.scene)
end

-- Esc: from a scene back to the title screen, which the game waits behind;
-- on the title's own screens, back to the title.
function adventure_escape()
    if adventure.stage == "title" then
        adventure_title_escape()
        return
    end
    if adventure.stage == "loading" then
        return
    end
    log("adventure: Esc, back to the title screen")
    adventure_keeper_leave()
    adventure.before = adventure.stage
    adventure_inventory_leave()
    if adventure_rooms_leave then adventure_rooms_leave() end
    adventure.stage = "title"
    adventure_title_show()
end

-- Each frame, while the adventure runs.
function adventure_frame(chain)
    if tonumber(chain) ~= adventure.chain then
        return
    end
    adventure_inventory_frame(adventure.stage)
    if adventure.stage == "placing"
        and world:distance2object(adventure.camera, "%CAMERA%") < 0.01 then
        -- The camera stays where it is placed; the cursor follows the mouse.
        world.camera = World.Editor
        adventure.stage = "playing"
        if adventure.restoring then
            adventure.restoring = false
            log("adventure: the game is back in " .. game.scene .. ", step " .. quest:getState(QUEST, "adventure"))
        else
            log(adventure.ready)
        end
    elseif adventure.stage == "walking" and visitor():control() == nil then
        -- Without a physics body the controller lets go of him once he
        -- is near the place, where steering would need one.
        walkEnded("near it, his controller let go")
        visitor():add_control("character")
    elseif adventure.stage == "walking" and not adventure.strideSeen
        and visitor():control():getState("movement") == "walk" then
        -- His animation rules pick the body's walk from what he does.
        adventure.strideSeen = true
        local model = visitor()
        local count = model:animation_count()
        log("adventure: the visitor's rules play [" .. (count > 0 and model:animation_name(count - 1) or "")
            .. "] as he walks")
    end
    -- A walk that ended at a door stops the chain for the scene to load.
    if tonumber(chain) == adventure.chain then
        sendEvent("adventure_frame", adventure.chain)
    end
end
