-- The adventure's rooms and its end (adventure.lua asks the hooks below).
-- The tower's door on the quay (door:handle) leads up to the lamp room, the
-- scene "lamproom", once the oil can is found; the room loads behind a
-- loading screen of 2D items with a progress bar that the loading handlers
-- (game.onStartProgress, onProgress, onFinishProgress) keep up to date. In
-- the lamp room the visitor stands by the hatch, drives his own character
-- controller there and the camera takes the room's camera place. The beacon
-- (beacon:use) takes the oil can he holds: the lamp is filled. A click on
-- the filled lamp lights it: its flame, its glow (a particle effect) and its
-- light come on, and a moment later the ending screen shows, with the
-- lighthouse movie and "Back to the title". The hatch (hatch:handle) leads
-- back down to the quay. What a save keeps is the lighthouse quest's
-- records (oil_can, door, lamp, adventure) and the inventory's globals;
-- the rest is made again from them.

local rooms = { loadingMade = false, endingMade = false, ending = nil, target = nil, saved = nil }

local QUEST = "lighthouse"
local LAMP_ROOM = "lamproom"
local QUAY = "lighthouse"
-- The steps of the quest's object "adventure".
local STEP_LIGHT_LAMP, STEP_THE_END = 3, 4
-- The lamp's states.
local LAMP_DRY, LAMP_FILLED, LAMP_LIT = 0, 1, 2
-- The oil can's state once poured into the lamp.
local CAN_FOUND, CAN_POURED = 2, 3
-- How long the lit lamp shows before the ending screen, in seconds.
local ENDING_DELAY = 2.0
local ENDING_TIMER = "adventure_ending"

-- The loading screen: a backdrop over the whole virtual screen, the room's
-- name and a bar that grows with the load.
local LOADING_ORDER = 40
local BAR_X, BAR_Y, BAR_WIDTH, BAR_HEIGHT = 262, 420, 500, 24
local loadingItems = {}

-- The ending screen, over the scene.
local ENDING_ORDER = 30
local BACK_X, BACK_Y, BACK_WIDTH, BACK_HEIGHT = 392, 620, 240, 44
local endingItems = {}

local ENDING_LINES = {
    "The lamp burns again at the top of the tower.",
    "Out at sea the boats find their way home.",
}

local function label(name, text, x, y, width, order)
    local item = stillframe:create(name)
    item.x, item.y, item.width = x, y, width
    item.order = order
    item:setText(text, 1, "console.center")
    return item
end

local function show(items, shown)
    for _, item in ipairs(items) do
        item.visible = shown
    end
end

-- ---- the loading screen ----

local function makeLoading()
    loadingItems = {
        adventure_plate("adventure_loading_backdrop", 0, 0, 1024, 768, LOADING_ORDER, 0.02, 0.03, 0.06),
        label("adventure_loading_text", "", 212, 360, 600, LOADING_ORDER + 1),
        adventure_plate("adventure_loading_frame", BAR_X - 4, BAR_Y - 4, BAR_WIDTH + 8, BAR_HEIGHT + 8, LOADING_ORDER + 1,
            0.15, 0.17, 0.22),
        adventure_plate("adventure_loading_bar", BAR_X, BAR_Y, 0, BAR_HEIGHT, LOADING_ORDER + 2, 0.9, 0.7, 0.3),
    }
    rooms.loadingMade = true
end

local function loadingBar(fraction)
    local bar = stillframe:get("adventure_loading_bar")
    bar.width = math.floor(BAR_WIDTH * math.max(0, math.min(1, fraction)) + 0.5)
end

function adventure_rooms_loading_start()
    if not rooms.loadingMade then
        makeLoading()
    end
    local words = rooms.target == LAMP_ROOM and "Climbing to the lamp room ..." or "Going down to the quay ..."
    stillframe:get("adventure_loading_text"):setText(words, 1, "console.center")
    loadingBar(0)
    show(loadingItems, true)
    log("adventure: the loading screen shows " .. tostring(rooms.target))
end

function adventure_rooms_loading()
    if game.progress >= 0 then
        loadingBar(game.progress)
    end
end

function adventure_rooms_loading_done()
    loadingBar(1)
end

local function hideLoading()
    if rooms.loadingMade then
        show(loadingItems, false)
    end
end

-- ---- the lamp ----

local function lampState()
    return quest:getState(QUEST, "lamp")
end

-- The flame, the glow and the beacon's light, on or off.
local function glow(on)
    local beacon = world:object("beacon")
    if beacon then
        if on then beacon:element_show("flame") else beacon:element_hide("flame") end
    end
    local effect = world:particle("beacon_glow")
    if effect then
        effect.visible = on
    end
    local light = world:light(LAMP_ROOM .. ".beacon_light")
    if light then
        if on then light:show() else light:hide() end
    end
end

-- The visitor of the scene in hand is the player's character, with his
-- controller, and the room's things can be pointed at.
local function takeCharge()
    local player = world:object("visitor")
    if not player:control() then
        player:add_control("character")
    end
    local main = world:setMainCharacter("visitor")
    if game.scene == LAMP_ROOM then
        quest:setAction(QUEST, "beacon:use", 0)
        quest:setAction(QUEST, "hatch:handle", 0)
        glow(lampState() == LAMP_LIT)
    end
    return main
end

-- ---- the doors ----

-- Leaves for the other scene: no clicks while it loads, which a queued call
-- does (scenes load only from queued calls).
local function goTo(scene)
    rooms.target = scene
    adventure_leave_scene()
    sendEvent("adventure_rooms_enter", scene)
end

function adventure_rooms_enter(scene)
    -- The loading screen's handlers for this load; the adventure's own
    -- come back after it.
    rooms.saved = { game.onStartProgress, game.onProgress, game.onFinishProgress }
    game.onStartProgress = "adventure_rooms_loading_start"
    game.onProgress = "adventure_rooms_loading"
    game.onFinishProgress = "adventure_rooms_loading_done"
    local loaded = game:load(scene)
    game.onStartProgress, game.onProgress, game.onFinishProgress = rooms.saved[1], rooms.saved[2], rooms.saved[3]
    hideLoading()
    if not loaded then
        -- Still where he was: the camera there again.
        log("adventure: " .. scene .. " did not load, the visitor stays in " .. game.scene)
        adventure_place_camera(game.scene)
        return
    end
    local player = world:object("visitor")
    if scene == LAMP_ROOM then
        -- He comes up through the hatch.
        player:teleport("lamproom_entry", 0)
    end
    local main = takeCharge()
    log("adventure: " .. scene .. " is in " .. tostring(loaded) .. ", the visitor is the player's character "
        .. tostring(main) .. ", on the path grid " .. tostring(player:isOnPathGrid()) .. ", the lamp "
        .. lampState())
    adventure_place_camera(scene)
end

local function openDoor()
    if quest:getState(QUEST, "oil_can") < CAN_FOUND then
        log("adventure: the door is locked")
        return
    end
    -- The door is not swung open (its animation would carry the handle
    -- away from where the player clicks it to come back up): the loading
    -- screen covers the step through it.
    quest:setMode(QUEST, "door", "open")
    log("adventure: the visitor opens the door to the lamp room")
    goTo(LAMP_ROOM)
end

-- ---- the ending ----

local function makeEnding()
    local items = {
        adventure_plate("adventure_ending_backdrop", 112, 60, 800, 640, ENDING_ORDER, 0.03, 0.05, 0.1),
        label("adventure_ending_title", "The light shines again", 212, 100, 600, ENDING_ORDER + 1),
    }
    -- The lighthouse movie, its beam turning, in the middle.
    local movie = stillframe:create("adventure_ending_movie")
    movie.x, movie.y, movie.width, movie.height = 352, 160, 320, 240
    movie.order = ENDING_ORDER + 1
    if not movie:set("lighthouse_loop") then
        log("adventure: no movie for the ending")
    end
    items[#items + 1] = movie
    for index, line in ipairs(ENDING_LINES) do
        items[#items + 1] = label("adventure_ending_line_" .. index, line, 152, 430 + (index - 1) * 40, 720,
            ENDING_ORDER + 1)
    end
    local back = adventure_plate("adventure_ending_back", BACK_X, BACK_Y, BACK_WIDTH, BACK_HEIGHT, ENDING_ORDER + 1,
        0.25, 0.3, 0.4)
    back:setEvent(0, "adventure_rooms_back_over")
    back:setEvent(1, "adventure_rooms_back_out")
    back:setEvent(3, "adventure_rooms_back_click")
    local text = label("adventure_ending_back_text", "Back to the title", BACK_X + 8, BACK_Y + 12, BACK_WIDTH - 16,
        ENDING_ORDER + 2)
    -- The button takes its label's clicks.
    text:attachImage(back)
    items[#items + 1] = back
    items[#items + 1] = text
    endingItems = items
    rooms.endingMade = true
end

local function showEnding()
    if not rooms.endingMade then
        makeEnding()
    end
    adventure_tint(stillframe:get("adventure_ending_back"), 0.25, 0.3, 0.4)
    show(endingItems, true)
    rooms.ending = "shown"
    log("adventure: the end, the light shines again")
end

local function hideEnding()
    if timersAPI:getGlobal():test(ENDING_TIMER) then
        timersAPI:getGlobal():delete(ENDING_TIMER)
    end
    if rooms.endingMade then
        show(endingItems, false)
    end
    rooms.ending = nil
end

function adventure_rooms_ending_due()
    if rooms.ending == "coming" then
        showEnding()
    end
end

-- The lamp lit: the ending follows once the player has seen it burn.
local function endingSoon()
    rooms.ending = "coming"
    local timer = timersAPI:getGlobal():create(ENDING_TIMER, ENDING_DELAY)
    if timer then
        timer.loop = false
        timer:setEvent(6, "adventure_rooms_ending_due")
    else
        showEnding()
    end
end

function adventure_rooms_back_over(item)
    if rooms.ending == "shown" then
        adventure_tint(item, 0.9, 0.75, 0.3)
        log("adventure: " .. item:getName() .. " lit under the pointer")
    end
end

function adventure_rooms_back_out(item)
    adventure_tint(item, 0.25, 0.3, 0.4)
end

function adventure_rooms_back_click(item)
    if rooms.ending ~= "shown" then
        return
    end
    log("adventure: clicked " .. item:getName())
    soundManager:gPlay(SoundManager.Effect, nil, "click##")
    -- As Esc does: the title screen, which hides the ending.
    adventure_escape()
end

-- ---- the beacon ----

local function useBeacon()
    local lamp = lampState()
    if lamp == LAMP_DRY then
        if adventure_inventory_held() ~= "oil_can" then
            log("adventure: the lamp is dry, it needs oil")
            return
        end
        adventure_inventory_remove("oil_can")
        quest:setState(QUEST, "oil_can", CAN_POURED)
        quest:setState(QUEST, "lamp", LAMP_FILLED)
        quest:setState(QUEST, "adventure", STEP_LIGHT_LAMP)
        log("adventure: the visitor fills the lamp with the oil can, the lamp " .. lampState() .. ", step "
            .. quest:getState(QUEST, "adventure"))
    elseif lamp == LAMP_FILLED then
        quest:setState(QUEST, "lamp", LAMP_LIT)
        quest:setState(QUEST, "adventure", STEP_THE_END)
        glow(true)
        log("adventure: the visitor lights the lamp, the lamp " .. lampState() .. ", step "
            .. quest:getState(QUEST, "adventure"))
        endingSoon()
    else
        -- Lit already: the ending again.
        showEnding()
    end
end

-- ---- the hooks adventure.lua asks ----

-- The quay is in for a new game: the tower's door stands where the quay's
-- camera sees it, at the quay's far edge (the waypoint "door_quay").
function adventure_rooms_quay_ready()
    local door = world:object("door")
    if door then
        door:teleport("door_quay", 0)
    end
end

-- The visitor's walk has ended at `target`: the door and the hatch lead to
-- the other room, the beacon is filled and lit. True when the target was
-- one of these.
function adventure_rooms_arrived(target)
    if target == "door" and game.scene == QUAY then
        openDoor()
        return true
    elseif target == "hatch" and game.scene == LAMP_ROOM then
        log("adventure: the visitor climbs down the hatch to the quay")
        goTo(QUAY)
        return true
    elseif target == "beacon" and game.scene == LAMP_ROOM then
        useBeacon()
        return true
    end
    return false
end

-- Whether a screen of the rooms' holds the clicks in the scene: the ending,
-- from the lamp's lighting on.
function adventure_rooms_screen_shown()
    return rooms.ending ~= nil
end

-- Esc (or "Back to the title"): the ending goes.
function adventure_rooms_leave()
    hideEnding()
    hideLoading()
end

-- After a restore: the screens go, and in the lamp room the visitor takes
-- charge again and the lamp burns as its state says.
function adventure_rooms_restored()
    hideEnding()
    hideLoading()
    if game.scene == LAMP_ROOM then
        takeCharge()
    end
end
