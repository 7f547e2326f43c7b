-- What the visitor carries in the adventure. The list lives in the global
-- variables adventure.inventory (item names joined by commas) and
-- adventure.held (the item he holds to use on a thing), so that a save
-- keeps it and a new game starts empty.
--
-- The crates on the quay: at the end of a walk to a crate's lid its lid
-- comes off (the crate model's element "lid" hides; the quest's crate
-- object takes the mode "open"), and the crate that holds the oil can (the
-- one the keeper named, crate_02 when he told nothing) gives it to the
-- inventory: the quest's oil_can state 2, the adventure's step 2. Any other
-- crate holds straw; an opened crate clicked again is empty.
--
-- The inventory screen: while the visitor is in a scene, the bag icon
-- stands at the bottom right. A click on it, or the inventory button (I),
-- lays the screen over the scene: a panel with a slot per carried item, its
-- picture and its name, and "Close". A click on a slot shows the item's
-- close-up, a bigger picture and a line about it, with "Use" and "Back".
-- "Use" closes the screen and the visitor holds the item: its picture sits
-- on the bag's corner until he lets go (the right mouse button) or the item
-- is used up. While the screen shows, clicks in the scene walk nobody.
-- The 2D items follow the saved list: the screen is laid out anew each time
-- it opens, and the bag's marker follows the held item every frame.

local function cell(name)
    return globals:get("adventure." .. name)
end

local function items()
    local list = {}
    for item in string.gmatch(cell("inventory").value or "", "[^,]+") do
        list[#list + 1] = item
    end
    return list
end

local function store(list)
    cell("inventory").value = table.concat(list, ",")
end

function adventure_inventory_items()
    return items()
end

function adventure_inventory_has(item)
    for _, carried in ipairs(items()) do
        if carried == item then
            return true
        end
    end
    return false
end

-- Adds the item once; true when it was not carried before.
function adventure_inventory_add(item)
    if adventure_inventory_has(item) then
        return false
    end
    local list = items()
    list[#list + 1] = item
    store(list)
    log("adventure: the inventory gets " .. item .. ", " .. #list .. " item(s)")
    return true
end

-- Removes the item (and lets go of it when held); true when it was carried.
function adventure_inventory_remove(item)
    local list, kept = items(), {}
    for _, carried in ipairs(list) do
        if carried ~= item then
            kept[#kept + 1] = carried
        end
    end
    if #kept == #list then
        return false
    end
    store(kept)
    if adventure_inventory_held() == item then
        cell("held").value = ""
    end
    log("adventure: the inventory loses " .. item .. ", " .. #kept .. " item(s)")
    return true
end

-- The item the visitor holds to use on the next thing he walks to; nil
-- for none.
function adventure_inventory_held()
    local held = cell("held").value or ""
    if held == "" then
        return nil
    end
    return held
end

function adventure_inventory_hold(item)
    if item ~= nil and not adventure_inventory_has(item) then
        return false
    end
    cell("held").value = item or ""
    log("adventure: the visitor holds " .. (item or "nothing"))
    return true
end

local QUEST = "lighthouse"
-- The crates of the quay, and the one that holds the oil can unless the
-- keeper names another.
local CRATES = { crate_01 = true, crate_02 = true, crate_03 = true }
local CAN_CRATE = "crate_02"

-- What each item shows: its name, its picture (a texture the sample's
-- build draws) and the line its close-up reads.
local ITEMS = {
    oil_can = {
        label = "Oil can",
        picture = "inv_oil_can",
        text = "A dented can of lamp oil, still heavy. Enough to fill the beacon's lamp.",
    },
}

-- Where things stand on the 1024 x 768 virtual screen.
local BAG_X, BAG_Y, BAG_SIZE = 936, 680, 72
local HELD_SIZE = 40
local PANEL_X, PANEL_Y, PANEL_WIDTH, PANEL_HEIGHT = 162, 134, 700, 500
local SLOT_X, SLOT_Y, SLOT_WIDTH, SLOT_HEIGHT, SLOT_PITCH = 202, 214, 120, 150, 140
local SLOT_PICTURE = 96
local BUTTON_WIDTH, BUTTON_HEIGHT = 240, 44
local CLOSE_X, CLOSE_Y = 392, 560
local CLOSEUP_X, CLOSEUP_Y, CLOSEUP_SIZE = 202, 214, 256
local CLOSEUP_TEXT_X, CLOSEUP_TEXT_Y, CLOSEUP_TEXT_WIDTH = 498, 230, 330
local USE_X, USE_Y, BACK_X, BACK_Y = 542, 400, 542, 460
-- Draw orders: above the scene's answers and subtitles, below nothing.
local BAG_ORDER, PANEL_ORDER = 10, 20

local screen = {
    made = false, shown = false, closeup = nil, slots = {}, fixed = {}, closeupItems = {},
    bag = nil, held = nil, heldShown = nil, lastStage = nil,
}

local BUTTON_REST = { 0.25, 0.3, 0.4 }
local BUTTON_LIT = { 0.9, 0.75, 0.3 }

-- A rectangle of the white map, tinted.
local function plate(name, x, y, width, height, order, colour)
    return adventure_plate(name, x, y, width, height, order, colour[1], colour[2], colour[3])
end

-- A picture shown as it is.
local function picture(name, texture, x, y, width, height, order)
    local item = stillframe:create(name)
    item.x, item.y, item.width, item.height = x, y, width, height
    if not item:set(texture) then
        log("adventure: no texture " .. texture .. " for " .. name)
    end
    item.order = order
    return item
end

-- A line of text; attached to `owner` it passes its clicks to it.
local function label(name, text, x, y, width, order, owner)
    local item = stillframe:create(name)
    item.x, item.y, item.width = x, y, width
    item.order = order
    item:setText(text, 1, "console.center")
    if owner then
        item:attachImage(owner)
    end
    return item
end

-- A button in the menus' style: a plate that lights under the pointer and
-- its label.
local function button(name, text, x, y, onClick)
    local item = plate(name, x, y, BUTTON_WIDTH, BUTTON_HEIGHT, PANEL_ORDER + 1, BUTTON_REST)
    item:setEvent(0, "adventure_inventory_over")
    item:setEvent(1, "adventure_inventory_out")
    item:setEvent(3, onClick)
    local caption = label(name .. "_text", text, x + 8, y + 12, BUTTON_WIDTH - 16, PANEL_ORDER + 3, item)
    return { item, caption }
end

local function setShown(items, shown)
    for _, item in ipairs(items) do
        item.visible = shown
    end
end

local function makeScreen()
    local fixed = screen.fixed
    fixed[#fixed + 1] = plate("adventure_inv_panel", PANEL_X, PANEL_Y, PANEL_WIDTH, PANEL_HEIGHT, PANEL_ORDER,
        { 0.08, 0.1, 0.16 })
    fixed[#fixed + 1] = label("adventure_inv_title", "What the visitor carries", PANEL_X, PANEL_Y + 24, PANEL_WIDTH,
        PANEL_ORDER + 3)
    for _, item in ipairs(button("adventure_inv_close", "Close", CLOSE_X, CLOSE_Y, "adventure_inventory_close_click")) do
        fixed[#fixed + 1] = item
    end
    local closeup = screen.closeupItems
    closeup[#closeup + 1] = plate("adventure_closeup_frame", CLOSEUP_X - 4, CLOSEUP_Y - 4, CLOSEUP_SIZE + 8,
        CLOSEUP_SIZE + 8, PANEL_ORDER + 1, { 0.2, 0.22, 0.28 })
    closeup[#closeup + 1] = picture("adventure_closeup_picture", "procwhitemap", CLOSEUP_X, CLOSEUP_Y, CLOSEUP_SIZE,
        CLOSEUP_SIZE, PANEL_ORDER + 2)
    closeup[#closeup + 1] = label("adventure_closeup_text", "", CLOSEUP_TEXT_X, CLOSEUP_TEXT_Y, CLOSEUP_TEXT_WIDTH,
        PANEL_ORDER + 3)
    for _, item in ipairs(button("adventure_closeup_use", "Use", USE_X, USE_Y, "adventure_inventory_use_click")) do
        closeup[#closeup + 1] = item
    end
    for _, item in ipairs(button("adventure_closeup_back", "Back", BACK_X, BACK_Y, "adventure_inventory_back_click")) do
        closeup[#closeup + 1] = item
    end
    setShown(fixed, false)
    setShown(closeup, false)
    screen.made = true
end

-- The slot of an item: a plate that lights under the pointer, the item's
-- picture on it and its name below; made the first time the item is shown.
local function slotOf(item)
    local slot = screen.slots[item]
    if slot then
        return slot
    end
    local known = ITEMS[item] or { label = item, picture = "procwhitemap", text = item }
    local name = "adventure_inv_" .. item
    local back = plate(name, 0, 0, SLOT_WIDTH, SLOT_HEIGHT, PANEL_ORDER + 1, BUTTON_REST)
    back.word = item
    back:setEvent(0, "adventure_inventory_over")
    back:setEvent(1, "adventure_inventory_out")
    back:setEvent(3, "adventure_inventory_slot_click")
    -- The picture lies over the plate and acts for it: it lights the plate
    -- and takes its clicks.
    local shown = picture(name .. "_picture", known.picture, 0, 0, SLOT_PICTURE, SLOT_PICTURE, PANEL_ORDER + 2)
    shown.word = item
    shown:setEvent(0, "adventure_inventory_picture_over")
    shown:setEvent(1, "adventure_inventory_picture_out")
    shown:setEvent(3, "adventure_inventory_slot_click")
    local text = label(name .. "_text", known.label, 0, 0, SLOT_WIDTH, PANEL_ORDER + 3, back)
    slot = { back = back, picture = shown, text = text }
    screen.slots[item] = slot
    return slot
end

local function placeSlot(slot, index)
    local x = SLOT_X + (index - 1) * SLOT_PITCH
    slot.back.x, slot.back.y = x, SLOT_Y
    slot.picture.x, slot.picture.y = x + (SLOT_WIDTH - SLOT_PICTURE) / 2, SLOT_Y + 8
    -- The name follows its plate, below the picture.
    slot.text.ax, slot.text.ay = 0, SLOT_PICTURE + 16
    slot.text.x, slot.text.y = x, SLOT_Y + SLOT_PICTURE + 16
end

local function showSlots(shown)
    local carried = {}
    for index, item in ipairs(items()) do
        carried[item] = true
        local slot = slotOf(item)
        placeSlot(slot, index)
        setShown({ slot.back, slot.picture, slot.text }, shown)
        if shown then
            adventure_tint(slot.back, BUTTON_REST[1], BUTTON_REST[2], BUTTON_REST[3])
        end
    end
    for item, slot in pairs(screen.slots) do
        if not carried[item] then
            setShown({ slot.back, slot.picture, slot.text }, false)
        end
    end
end

-- Whether the inventory screen lies over the scene.
function adventure_inventory_shown()
    return screen.shown
end

-- Whether the pointer rests on one of the inventory's 2D items (the bag
-- among them): a click there is the inventory's, not a walk.
function adventure_inventory_under_pointer()
    local item = stillframe:selected()
    if not item then
        return false
    end
    local name = item:getName()
    return name:sub(1, 14) == "adventure_inv_" or name:sub(1, 13) == "adventure_bag"
        or name:sub(1, 18) == "adventure_closeup_" or name == "adventure_held"
end

local function playing(stage)
    return stage == "playing" or stage == "walking"
end

function adventure_inventory_open()
    if screen.shown or adventure_stage() ~= "playing" or adventure_keeper_talking() then
        return false
    end
    if not screen.made then
        makeScreen()
    end
    screen.shown, screen.closeup = true, nil
    setShown(screen.fixed, true)
    setShown(screen.closeupItems, false)
    adventure_tint(stillframe:get("adventure_inv_close"), BUTTON_REST[1], BUTTON_REST[2], BUTTON_REST[3])
    showSlots(true)
    log("adventure: the inventory opens, " .. #items() .. " item(s)")
    return true
end

function adventure_inventory_close()
    if not screen.shown then
        return false
    end
    screen.shown, screen.closeup = false, nil
    setShown(screen.fixed, false)
    setShown(screen.closeupItems, false)
    showSlots(false)
    log("adventure: the inventory closes")
    return true
end

-- The inventory button (I): opens the screen, or closes it.
function adventure_inventory_button()
    if screen.shown then
        adventure_inventory_close()
    else
        adventure_inventory_open()
    end
end

-- The right mouse button: the visitor lets go of what he holds.
function adventure_inventory_let_go()
    if adventure_inventory_held() and playing(adventure_stage()) then
        adventure_inventory_hold(nil)
    end
end

function adventure_inventory_over(item)
    if screen.shown or item:getName() == "adventure_bag" then
        adventure_tint(item, BUTTON_LIT[1], BUTTON_LIT[2], BUTTON_LIT[3])
        log("adventure: " .. item:getName() .. " lit under the pointer")
    end
end

function adventure_inventory_out(item)
    if item:getName() == "adventure_bag" then
        adventure_tint(item, 0.5, 0.5, 0.5)
    else
        adventure_tint(item, BUTTON_REST[1], BUTTON_REST[2], BUTTON_REST[3])
    end
end

function adventure_inventory_picture_over(item)
    adventure_inventory_over(stillframe:get("adventure_inv_" .. item.word))
end

function adventure_inventory_picture_out(item)
    adventure_inventory_out(stillframe:get("adventure_inv_" .. item.word))
end

function adventure_inventory_bag_click(item)
    log("adventure: clicked adventure_bag")
    adventure_inventory_button()
end

function adventure_inventory_close_click(item)
    if screen.shown then
        soundManager:gPlay(SoundManager.Effect, nil, "click##")
        adventure_inventory_close()
    end
end

-- A slot: the item's close-up in place of the slots.
function adventure_inventory_slot_click(item)
    local name = item.word
    if not screen.shown or screen.closeup or not adventure_inventory_has(name) then
        return
    end
    local known = ITEMS[name] or { picture = "procwhitemap", text = name }
    soundManager:gPlay(SoundManager.Effect, nil, "click##")
    screen.closeup = name
    showSlots(false)
    setShown(screen.closeupItems, true)
    local shown = stillframe:get("adventure_closeup_picture")
    if not shown:set(known.picture) then
        log("adventure: no texture " .. known.picture .. " for the close-up")
    end
    stillframe:get("adventure_closeup_text"):setText(known.text, 1, "console.center")
    for _, name in ipairs({ "adventure_closeup_use", "adventure_closeup_back" }) do
        adventure_tint(stillframe:get(name), BUTTON_REST[1], BUTTON_REST[2], BUTTON_REST[3])
    end
    log("adventure: the close-up of " .. name .. " shows")
end

function adventure_inventory_back_click(item)
    if not screen.closeup then
        return
    end
    log("adventure: the close-up of " .. screen.closeup .. " is left")
    screen.closeup = nil
    setShown(screen.closeupItems, false)
    showSlots(true)
end

-- "Use": the screen closes and the visitor holds the item, to use on the
-- next thing he walks to.
function adventure_inventory_use_click(item)
    local name = screen.closeup
    if not name then
        return
    end
    soundManager:gPlay(SoundManager.Effect, nil, "click##")
    adventure_inventory_close()
    adventure_inventory_hold(name)
end

local function makeBag()
    local bag = picture("adventure_bag", "inv_bag", BAG_X, BAG_Y, BAG_SIZE, BAG_SIZE, BAG_ORDER)
    bag:setEvent(0, "adventure_inventory_over")
    bag:setEvent(1, "adventure_inventory_out")
    bag:setEvent(3, "adventure_inventory_bag_click")
    -- The held item's picture on the bag's top left corner; it takes the
    -- bag's clicks.
    local held = picture("adventure_held", "procwhitemap", BAG_X - 12, BAG_Y - 12, HELD_SIZE, HELD_SIZE, BAG_ORDER + 1)
    held:setEvent(3, "adventure_inventory_bag_click")
    bag.visible, held.visible = false, false
    screen.bag, screen.held = bag, held
end

-- Whether the quest records the crate as opened. A crate's record is read
-- only once it exists: reading makes a new record, whose action (-1) would
-- switch the crate's lid item off.
local function crateOpen(crate)
    return quest:defined(QUEST, crate) and quest:getMode(QUEST, crate) == "open"
end

-- The crates' lids as the quest records them: off once a crate is open.
local function showLids()
    if game.scene ~= "lighthouse" then
        return
    end
    for crate in pairs(CRATES) do
        local model = world:object(crate)
        if model then
            local open = crateOpen(crate)
            if open == model:element_visible("lid") then
                if open then
                    model:element_hide("lid")
                else
                    model:element_show("lid")
                end
            end
        end
    end
end

-- Each frame of the adventure (adventure.lua): the bag stands while the
-- visitor is in a scene, with the held item's picture on it; a scene that
-- comes into play shows the crates as the quest has them.
function adventure_inventory_frame(stage)
    if not screen.bag then
        makeBag()
    end
    local inScene = playing(stage)
    if inScene and not playing(screen.lastStage) then
        showLids()
    end
    if not inScene and screen.shown then
        adventure_inventory_close()
    end
    screen.lastStage = stage
    screen.bag.visible = inScene
    local held = adventure_inventory_held()
    if held ~= screen.heldShown then
        local known = ITEMS[held or ""]
        if held and not screen.held:set(known and known.picture or "procwhitemap") then
            log("adventure: no picture for the held " .. held)
        end
        screen.heldShown = held
    end
    screen.held.visible = inScene and held ~= nil
end

-- Esc leaves the scene for the title: the screen closes, the bag goes.
function adventure_inventory_leave()
    adventure_inventory_close()
    if screen.bag then
        screen.bag.visible, screen.held.visible = false, false
    end
end

-- After a restore: the screen is closed, the bag and its marker and the
-- crates' lids follow the restored state.
function adventure_inventory_restored()
    adventure_inventory_close()
    screen.heldShown, screen.lastStage = false, nil
    adventure_inventory_frame(adventure_stage())
    showLids()
    log("adventure: the inventory is back, " .. #items() .. " item(s), holding " .. (adventure_inventory_held() or "nothing"))
end

-- The visitor's walk ended at `target`: a crate's lid comes off, and the
-- can's crate gives the can. A crate takes no item, so with an item held
-- the crate is not its (false), nor is anything else.
function adventure_inventory_arrived(target)
    if not CRATES[target] or adventure_inventory_held() then
        return false
    end
    if crateOpen(target) then
        log("adventure: " .. target .. " is open and empty")
        return true
    end
    local model = world:object(target)
    if model then
        model:highlight(false)
        model:element_hide("lid")
    end
    quest:setMode(QUEST, target, "open")
    -- Its lid item stays on: clicked again, the crate shows it is empty.
    quest:setAction(QUEST, target, 0)
    local told = quest:getState(QUEST, "oil_can") == 1 and quest:getMode(QUEST, "oil_can") or ""
    local holder = CRATES[told] and told or CAN_CRATE
    if target == holder and quest:getState(QUEST, "oil_can") < 2 then
        soundManager:gPlay(SoundManager.Effect, nil, "click##")
        log("adventure: the visitor opens " .. target .. " and finds the oil can")
        quest:setState(QUEST, "oil_can", 2)
        quest:setState(QUEST, "adventure", 2)
        adventure_inventory_add("oil_can")
    else
        log("adventure: " .. target .. " holds nothing but straw")
    end
    return true
end
