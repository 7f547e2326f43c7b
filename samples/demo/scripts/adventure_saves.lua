-- The adventure's save and load screens, opened from the title: four slots,
-- the saves "slot_1" to "slot_4" in the user's save folder, each showing
-- its save's picture (the listing maps it into procSaveScreenShot0..3),
-- the title the save was given (where the visitor is and the quest's step)
-- and when it was saved. An empty slot says so, and so does a slot whose
-- file cannot be read (the engine names it to game_broken_save_file while
-- it lists the saves). On the save screen a click on a slot saves there,
-- over what it held; on the load screen a click on a slot with a save
-- restores it. "Back" returns to the title. Saving and restoring run from
-- queued calls, as loading must.

local SLOT_COUNT = 4
local SLOT_X = { 200, 536, 200, 536 }
local SLOT_Y = { 100, 100, 400, 400 }
local SLOT_WIDTH, SLOT_HEIGHT = 288, 216
local ORDER = 10

-- Where the visitor is, by scene, and what the quest's step asks of him,
-- by the lighthouse quest's "adventure" state.
local PLACES = { lighthouse = "The quay", lamproom = "The lamp room" }
local STEPS = { "find the oil can", "fill the lamp", "light the lamp", "the end" }

local screen = { made = false, shown = false, mode = nil, items = {}, listed = {}, broken = {}, texts = {} }

local function plate(name, x, y, width, height, order, r, g, b)
    local item = adventure_plate(name, x, y, width, height, order, r, g, b)
    screen.items[#screen.items + 1] = item
    return item
end

local function label(name, x, y, width, text, order)
    local item = stillframe:create(name)
    item.x, item.y, item.width = x, y, width
    item.order = order
    item:setText(text, 1, "console.center")
    screen.items[#screen.items + 1] = item
    return item
end

local function slotName(index)
    return "slot_" .. index
end

-- The slot of a save's name ("slot_2" is 2), nil for another save.
local function slotOf(name)
    local index = tonumber(string.match(string.lower(name or ""), "^slot_(%d)$"))
    if index and index >= 1 and index <= SLOT_COUNT then
        return index
    end
    return nil
end

-- The title a save is given: where the visitor is and the quest's step.
function adventure_saves_title()
    local place = PLACES[game.scene] or game.scene
    local step = STEPS[quest:getState("lighthouse", "adventure")] or "on the way"
    return place .. " - " .. step
end

-- The engine lists a save it cannot read here, while game:dir_build runs.
function game_broken_save_file(path)
    local name = string.match(path or "", "([^/\\]+)%.[jJ][pP][gG]$")
    local index = slotOf(name)
    if index then
        screen.broken[index] = true
    end
    log("adventure: a broken save " .. tostring(name) .. " cannot be read")
end

-- The saves of the slots, listed again: slot number to listing index.
local function list()
    screen.broken = {}
    game:dir_build()
    local listed = {}
    for index = 0, game:dir_count() - 1 do
        local slot = slotOf(game:dir_name(index))
        if slot then
            listed[slot] = index
        end
    end
    screen.listed = listed
    return listed
end

-- How many slots hold a save that can be restored.
function adventure_saves_count()
    local count = 0
    for _ in pairs(list()) do
        count = count + 1
    end
    return count
end

local function cell(name)
    return globals:get("adventure." .. name)
end

local function make()
    plate("adventure_slots_backdrop", 0, 0, 1024, 768, ORDER, 0.03, 0.05, 0.1)
    screen.heading = label("adventure_slots_heading", 212, 40, 600, "", ORDER + 3)
    for index = 1, SLOT_COUNT do
        local x, y = SLOT_X[index], SLOT_Y[index]
        local name = "adventure_" .. slotName(index)
        local thumbnail = plate(name, x, y, SLOT_WIDTH, SLOT_HEIGHT, ORDER + 2, 0.06, 0.07, 0.1)
        thumbnail:setEvent(0, "adventure_saves_over")
        thumbnail:setEvent(1, "adventure_saves_out")
        thumbnail:setEvent(3, "adventure_saves_click")
        label(name .. "_text", x, y + SLOT_HEIGHT + 6, SLOT_WIDTH, "", ORDER + 3):attachImage(thumbnail)
        label(name .. "_date", x, y + SLOT_HEIGHT + 30, SLOT_WIDTH, "", ORDER + 3):attachImage(thumbnail)
    end
    local back = plate("adventure_slots_back", 392, 700, 240, 44, ORDER + 2, 0.25, 0.3, 0.4)
    back:setEvent(0, "adventure_saves_over")
    back:setEvent(1, "adventure_saves_out")
    back:setEvent(3, "adventure_saves_click")
    label("adventure_slots_back_text", 400, 712, 224, "Back", ORDER + 3):attachImage(back)
    screen.made = true
end

-- The rest colour of a slot: its picture as it is, or the dark of an empty
-- one.
local function restColour(index)
    local item = stillframe:get("adventure_" .. slotName(index))
    if screen.listed[index] then
        adventure_tint(item, 0.5, 0.5, 0.5)
    else
        adventure_tint(item, 0.06, 0.07, 0.1)
    end
end

-- Each slot shows what it holds now.
local function fill()
    local listed = list()
    local count = 0
    for index = 1, SLOT_COUNT do
        local name = "adventure_" .. slotName(index)
        local thumbnail = stillframe:get(name)
        local text, date = "Empty slot", ""
        local at = listed[index]
        if at then
            count = count + 1
            if not game:dir_map(at, index - 1) then
                log("adventure: the picture of " .. slotName(index) .. " cannot be shown")
            end
            thumbnail:set("procSaveScreenShot" .. (index - 1))
            game:dir_id(at, cell("slot_title"))
            game:dir_date(at, cell("slot_date"))
            game:dir_time(at, cell("slot_time"))
            text = tostring(cell("slot_title").value)
            date = tostring(cell("slot_date").value) .. " " .. tostring(cell("slot_time").value)
        else
            thumbnail:set("procwhitemap")
            if screen.broken[index] then
                text = "Broken save: it cannot be read"
                log("adventure: " .. slotName(index) .. " holds a broken save")
            end
        end
        screen.texts[index] = text
        stillframe:get(name .. "_text"):setText(text, 1, "console.center")
        stillframe:get(name .. "_date"):setText(date, 1, "console.center")
        restColour(index)
    end
    return count
end

-- Opens the save ("save") or load ("load") screen over the title's place.
function adventure_saves_show(mode)
    if not screen.made then
        make()
    end
    screen.mode, screen.shown = mode, true
    for _, item in ipairs(screen.items) do
        item.visible = true
    end
    adventure_tint(stillframe:get("adventure_slots_back"), 0.25, 0.3, 0.4)
    screen.heading:setText(mode == "save" and "Save the game" or "Load a game", 1, "console.center")
    local count = fill()
    log("adventure: the " .. mode .. " screen shows " .. count .. " save(s)")
end

function adventure_saves_shown()
    return screen.shown
end

local function hide()
    screen.shown = false
    for _, item in ipairs(screen.items) do
        item.visible = false
    end
end

-- "Back": the title again.
function adventure_saves_back()
    hide()
    log("adventure: the " .. tostring(screen.mode) .. " screen closes")
    adventure_title_menu()
end

-- What slot `index` says (for whoever checks the screen).
function adventure_saves_slot_text(index)
    return screen.texts[tonumber(index)] or ""
end

local function slotIndexOf(item)
    return tonumber(string.match(item:getName(), "^adventure_slot_(%d)$"))
end

function adventure_saves_over(item)
    if not screen.shown then return end
    local index = slotIndexOf(item)
    if index == nil or screen.mode == "save" or screen.listed[index] then
        adventure_tint(item, 0.9, 0.75, 0.3)
        log("adventure: " .. item:getName() .. " lit under the pointer")
    end
end

function adventure_saves_out(item)
    local index = slotIndexOf(item)
    if index then
        restColour(index)
    else
        adventure_tint(item, 0.25, 0.3, 0.4)
    end
end

function adventure_saves_click(item)
    if not screen.shown then return end
    local name = item:getName()
    if name == "adventure_slots_back" then
        log("adventure: clicked " .. name)
        adventure_saves_back()
        return
    end
    local index = slotIndexOf(item)
    if index == nil then return end
    local slot = slotName(index)
    if screen.mode == "save" then
        log("adventure: clicked " .. name)
        soundManager:gPlay(SoundManager.Effect, nil, "click##")
        sendEvent("adventure_saves_save", slot)
    elseif screen.listed[index] then
        log("adventure: clicked " .. name)
        soundManager:gPlay(SoundManager.Effect, nil, "click##")
        hide()
        adventure_restore_slot(slot)
    else
        log("adventure: " .. slot .. " holds no save to load")
    end
end

-- Saves into the slot (queued), then shows the slot with its new save.
function adventure_saves_save(slot)
    local title = cell("save_title")
    title.value = adventure_saves_title()
    local saved = game:save(slot, title)
    log("adventure: saved " .. slot .. " " .. tostring(saved) .. ", \"" .. tostring(title.value) .. "\"")
    if screen.shown then
        fill()
    end
end

-- "Continue" without a game running: the newest save of the slots comes
-- back.
function adventure_saves_restore_newest()
    local newest, at = nil, -1
    for index, listed in pairs(list()) do
        if listed > at then
            newest, at = index, listed
        end
    end
    if newest == nil then
        log("adventure: no save to continue")
        adventure_title_menu()
        return
    end
    adventure_restore_slot(slotName(newest))
end
