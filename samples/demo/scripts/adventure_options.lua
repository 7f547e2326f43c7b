-- The adventure's options screen, opened from the title. It edits the
-- player's settings through setup (an edit begun with setup:init): each
-- row shows a setting and a click steps it on, the resolution through the
-- display's list, the details 1 to 3, the volumes (master, music, voices)
-- in steps of 20 percent, the subtitles on or off. The keys of the menu,
-- the inventory and the walk are shown; a click on the inventory's row
-- waits for the next key pressed and binds it. "Apply" puts the edit in
-- force and writes setup.ini (the window is made again when the display
-- mode changes); "Back" drops the edit. The keeper's subtitles show only
-- while the subtitles are on.

local ORDER = 10
local ROW_X, ROW_Y, ROW_WIDTH, ROW_HEIGHT, ROW_PITCH = 312, 100, 400, 40, 50

-- The rows, top to bottom.
local ROWS = {
    "adventure_opt_resolution",
    "adventure_opt_details",
    "adventure_opt_master",
    "adventure_opt_music",
    "adventure_opt_voices",
    "adventure_opt_subtitles",
    "adventure_opt_key_inventory",
}
-- The volumes' indices in setup:volume.
local VOLUMES = {
    adventure_opt_master = { index = 0, label = "Master volume" },
    adventure_opt_music = { index = 5, label = "Music volume" },
    adventure_opt_voices = { index = 2, label = "Voices volume" },
}
local VOLUME_STEP = 20

local options = { made = false, shown = false, items = {}, catching = false, inventoryKey = nil }

local function plate(name, x, y, width, height, order, r, g, b)
    local item = adventure_plate(name, x, y, width, height, order, r, g, b)
    options.items[#options.items + 1] = item
    return item
end

local function label(name, x, y, width, order)
    local item = stillframe:create(name)
    item.x, item.y, item.width = x, y, width
    item.order = order
    item:setText("", 1, "console.center")
    options.items[#options.items + 1] = item
    return item
end

local function button(name, x, y, width)
    local item = plate(name, x, y, width, ROW_HEIGHT, ORDER + 2, 0.25, 0.3, 0.4)
    item:setEvent(0, "adventure_options_over")
    item:setEvent(1, "adventure_options_out")
    item:setEvent(3, "adventure_options_click")
    label(name .. "_text", x + 8, y + 10, width - 16, ORDER + 3):attachImage(item)
    return item
end

local function onOff(value)
    return value and "on" or "off"
end

local function keyOf(button)
    return input.button:getName(input.button:get(button).action0)
end

-- Whether the keeper's lines show their subtitles: the player's setting.
function adventure_subtitles_on()
    return setup:subtitles()
end

local function resolutionName()
    local index = setup:VResIndex()
    if index > 0 then
        return setup:VResName(index)
    end
    return "the window's own size"
end

-- What each row reads now.
local function rowText(name)
    if name == "adventure_opt_resolution" then
        return "Resolution: " .. resolutionName()
    elseif name == "adventure_opt_details" then
        return "Details: " .. setup:GDetails() .. " of " .. (setup:maxGDetails() + 1)
    elseif VOLUMES[name] then
        return VOLUMES[name].label .. ": " .. setup:volume(VOLUMES[name].index) .. "%"
    elseif name == "adventure_opt_subtitles" then
        return "Subtitles: " .. onOff(setup:subtitles())
    elseif name == "adventure_opt_key_inventory" then
        if options.catching then
            return "Inventory key: press a key"
        end
        return "Inventory key: " .. keyOf(InputButton.btnGameMenuInventory)
    end
    return ""
end

local function refresh()
    for _, name in ipairs(ROWS) do
        stillframe:get(name .. "_text"):setText(rowText(name), 1, "console.center")
    end
    stillframe:get("adventure_opt_keys"):setText("Menu: " .. keyOf(InputButton.btnMainMenu) .. "   Walk: "
        .. keyOf(InputButton.btnSpecial0) .. "   Inventory: " .. keyOf(InputButton.btnGameMenuInventory), 1,
        "console.center")
end

local function make()
    plate("adventure_opt_backdrop", 0, 0, 1024, 768, ORDER, 0.03, 0.05, 0.1)
    label("adventure_opt_heading", 212, 40, 600, ORDER + 3):setText("Options", 1, "console.center")
    for index, name in ipairs(ROWS) do
        button(name, ROW_X, ROW_Y + (index - 1) * ROW_PITCH, ROW_WIDTH)
    end
    label("adventure_opt_keys", 112, ROW_Y + #ROWS * ROW_PITCH + 20, 800, ORDER + 3)
    button("adventure_opt_apply", 312, 660, 190)
    button("adventure_opt_back", 522, 660, 190)
    stillframe:get("adventure_opt_apply_text"):setText("Apply", 1, "console.center")
    stillframe:get("adventure_opt_back_text"):setText("Back", 1, "console.center")
    options.made = true
end

-- Opens the options screen in the title's place: an edit of the settings
-- in force begins.
function adventure_options_show()
    if not options.made then
        make()
    end
    setup:init()
    options.shown, options.catching = true, false
    -- Back puts the inventory's key back as it was.
    options.inventoryKey = input.button:get(InputButton.btnGameMenuInventory).action0
    for _, item in ipairs(options.items) do
        item.visible = true
    end
    for _, name in ipairs(ROWS) do
        adventure_tint(stillframe:get(name), 0.25, 0.3, 0.4)
    end
    refresh()
    log("adventure: the options screen shows " .. setup:VResCount() .. " resolution(s), now " .. resolutionName()
        .. ", details " .. setup:GDetails() .. ", volumes " .. setup:volume(0) .. "/" .. setup:volume(5) .. "/"
        .. setup:volume(2) .. ", subtitles " .. onOff(setup:subtitles()) .. ", the inventory on "
        .. keyOf(InputButton.btnGameMenuInventory))
end

function adventure_options_shown()
    return options.shown
end

local function close()
    options.shown = false
    if options.catching then
        input.button:stopCatch()
        options.catching = false
    end
    for _, item in ipairs(options.items) do
        item.visible = false
    end
    adventure_title_menu()
end

-- "Back" (or Esc): the edit is dropped.
function adventure_options_back()
    setup:cancel()
    if options.inventoryKey then
        input.button:get(InputButton.btnGameMenuInventory).action0 = options.inventoryKey
    end
    log("adventure: options dropped")
    close()
end

-- "Apply", from a queued call: the window may be made again.
function adventure_options_apply()
    local applied = setup:apply()
    log("adventure: options applied " .. tostring(applied) .. ", subtitles " .. onOff(setup:subtitles()))
    if not applied then
        log("adventure: the display mode changes, the window is made again")
        game:recreateWindow()
    end
    close()
end

-- The next step of a volume: up by a step, from the top back to nothing.
local function nextVolume(percent)
    local step = math.floor(percent / VOLUME_STEP + 0.5) + 1
    if step * VOLUME_STEP > 100 then
        return 0
    end
    return step * VOLUME_STEP
end

local function act(name)
    if name == "adventure_opt_resolution" then
        local count = setup:VResCount()
        if count > 0 then
            setup:setVResIndex(setup:VResIndex() % count + 1)
        end
        log("adventure: the resolution edited to " .. resolutionName())
    elseif name == "adventure_opt_details" then
        setup:setGDetails(setup:GDetails() % (setup:maxGDetails() + 1) + 1)
        log("adventure: the details edited to " .. setup:GDetails())
    elseif VOLUMES[name] then
        local volume = VOLUMES[name]
        setup:setVolume(volume.index, nextVolume(setup:volume(volume.index)))
        log("adventure: the " .. string.lower(volume.label) .. " edited to " .. setup:volume(volume.index))
    elseif name == "adventure_opt_subtitles" then
        setup:setSubtitles(not setup:subtitles())
        log("adventure: subtitles " .. onOff(setup:subtitles()))
    elseif name == "adventure_opt_key_inventory" then
        options.catching = true
        input.button.onCatch = "adventure_options_key_caught"
        input.button:doCatch()
        log("adventure: press the key for the inventory")
    end
    refresh()
end

-- The key doCatch caught becomes the inventory's first key; Esc keeps the
-- one it had, as Esc opens the menu.
function adventure_options_key_caught()
    if not options.catching then
        return
    end
    options.catching = false
    local code = input.button.catchedButton
    if input.button:getName(code) ~= "Esc" then
        input.button:get(InputButton.btnGameMenuInventory).action0 = code
    end
    log("adventure: the inventory key is now " .. keyOf(InputButton.btnGameMenuInventory))
    refresh()
end

function adventure_options_over(item)
    if options.shown then
        adventure_tint(item, 0.9, 0.75, 0.3)
        log("adventure: " .. item:getName() .. " lit under the pointer")
    end
end

function adventure_options_out(item)
    adventure_tint(item, 0.25, 0.3, 0.4)
end

function adventure_options_click(item)
    if not options.shown then
        return
    end
    local name = item:getName()
    log("adventure: clicked " .. name)
    soundManager:gPlay(SoundManager.Effect, nil, "click##")
    if name == "adventure_opt_apply" then
        sendEvent("adventure_options_apply")
    elseif name == "adventure_opt_back" then
        adventure_options_back()
    else
        act(name)
    end
end
