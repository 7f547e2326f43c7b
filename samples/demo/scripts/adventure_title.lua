-- The adventure's title screen (adventure.lua starts it): the game's name
-- over a dark panel, six menu items that light up under the pointer and
-- act on a click, and the theme playing. "New game" starts the quay (ending
-- a game that ran), "Continue" goes back to the game Esc left or else
-- restores the newest save, "Save" and "Load" open the save slots
-- (adventure_saves.lua), "Options" the settings (adventure_options.lua) and
-- "Quit" ends the game. Items that cannot act now are dimmed and only say
-- so when clicked: Save without a game running, Load without a save,
-- Continue without either. The items live on the 1024 x 768 virtual screen;
-- colours are doubled when drawn, so 0.5 shows white as it is.

local TITLE_NAME = "The Lighthouse Keeper"

-- The menu, top to bottom: the item's name and its label.
local MENU = {
    { name = "adventure_new_game", label = "New game" },
    { name = "adventure_continue", label = "Continue" },
    { name = "adventure_save", label = "Save" },
    { name = "adventure_load", label = "Load" },
    { name = "adventure_options", label = "Options" },
    { name = "adventure_quit", label = "Quit" },
}
local MENU_X, MENU_Y, MENU_WIDTH, MENU_HEIGHT, MENU_PITCH = 392, 300, 240, 44, 60

local title = { items = {}, enabled = {}, made = false }
local MUSIC = "adventure_theme"

local function restColour(item)
    if title.enabled[item:getName()] then
        adventure_tint(item, 0.25, 0.3, 0.4)
    else
        adventure_tint(item, 0.12, 0.12, 0.14)
    end
end

-- The handlers of the menu items' pointer events.
function adventure_title_over(item)
    if title.enabled[item:getName()] then
        adventure_tint(item, 0.9, 0.75, 0.3)
        log("adventure: " .. item:getName() .. " lit under the pointer")
    end
end

function adventure_title_out(item)
    restColour(item)
end

function adventure_title_click(item)
    local name = item:getName()
    if not title.enabled[name] then
        log("adventure: " .. name .. " is not available yet")
        return
    end
    log("adventure: clicked " .. name)
    soundManager:gPlay(SoundManager.Effect, nil, "click##")
    if name == "adventure_new_game" then
        adventure_new_game()
    elseif name == "adventure_continue" then
        if adventure_running() then
            adventure_resume()
        else
            adventure_title_menu_shown(false)
            adventure_saves_restore_newest()
        end
    elseif name == "adventure_save" then
        adventure_title_menu_shown(false)
        adventure_saves_show("save")
    elseif name == "adventure_load" then
        adventure_title_menu_shown(false)
        adventure_saves_show("load")
    elseif name == "adventure_options" then
        adventure_title_menu_shown(false)
        adventure_options_show()
    elseif name == "adventure_quit" then
        log("adventure: the player quits")
        world:quitGame()
    end
end

function adventure_title_music_plays(sound)
    log("adventure: the title music " .. sound:name() .. " plays")
end

local function makeTitle()
    adventure_plate("adventure_backdrop", 0, 0, 1024, 768, 0, 0.03, 0.05, 0.1)
    adventure_plate("adventure_panel", MENU_X - 40, 140, MENU_WIDTH + 80, 540, 1, 0.08, 0.1, 0.16)
    local name = stillframe:create("adventure_title_name")
    name.x, name.y, name.width = 212, 180, 600
    name.order = 3
    name:setText(TITLE_NAME, 1, "console.center")
    title.items[#title.items + 1] = name
    title.items[#title.items + 1] = stillframe:get("adventure_backdrop")
    title.items[#title.items + 1] = stillframe:get("adventure_panel")
    for index, entry in ipairs(MENU) do
        local y = MENU_Y + (index - 1) * MENU_PITCH
        local button = adventure_plate(entry.name, MENU_X, y, MENU_WIDTH, MENU_HEIGHT, 2, 0, 0, 0)
        restColour(button)
        button:setEvent(0, "adventure_title_over")
        button:setEvent(1, "adventure_title_out")
        button:setEvent(3, "adventure_title_click")
        local label = stillframe:create(entry.name .. "_text")
        label.x, label.y, label.width = MENU_X + 8, y + 12, MENU_WIDTH - 16
        label.order = 3
        label:setText(entry.label, 1, "console.center")
        -- The button takes its label's clicks.
        label:attachImage(button)
        title.items[#title.items + 1] = button
        title.items[#title.items + 1] = label
    end
    title.made = true
end

-- Which items act now: Save while a game runs, Load with a save in a slot,
-- Continue with either.
local function decideEnabled()
    local running = adventure_running()
    local saved = adventure_saves_count() > 0
    title.enabled = {
        adventure_new_game = true,
        adventure_continue = running or saved,
        adventure_save = running,
        adventure_load = saved,
        adventure_options = true,
        adventure_quit = true,
    }
end

-- The title's items shown or hidden, its music left as it is: the save,
-- load and options screens stand in its place.
function adventure_title_menu_shown(shown)
    for _, item in ipairs(title.items) do
        item.visible = shown
    end
end

-- Esc on the title's own screens leads back to the title.
function adventure_title_escape()
    if adventure_saves_shown() then
        adventure_saves_back()
    elseif adventure_options_shown() then
        adventure_options_back()
    end
end

-- Shows the title screen (made the first time), in the camera mode that
-- shows the 2D screens alone with the cursor following the mouse, and
-- starts its music.
function adventure_title_show()
    if not title.made then
        makeTitle()
    end
    world.camera = World.Stillframe
    -- The music faded out when the title was left is gone: a new one fades
    -- in.
    local music = nil
    if soundManager:gTest(SoundManager.Music, MUSIC) then
        music = soundManager:gGet(SoundManager.Music, MUSIC)
    else
        music = soundManager:gCreate(SoundManager.Music, MUSIC, "theme")
        if music then
            music:setEvent(13, "adventure_title_music_plays")
        end
    end
    if music then
        music.blend:start(0, 2)
        music.blend:run()
        music:play()
    end
    adventure_title_menu()
end

-- The title's menu shown again, each item active or dimmed as the game
-- stands now (the save, load and options screens come back to it).
function adventure_title_menu()
    decideEnabled()
    adventure_title_menu_shown(true)
    for _, entry in ipairs(MENU) do
        restColour(stillframe:get(entry.name))
    end
    local shown = 0
    for _, entry in ipairs(MENU) do
        shown = shown + (title.enabled[entry.name] and 1 or 0)
    end
    log("adventure: the title screen shows " .. TITLE_NAME .. ", " .. #MENU .. " menu items, " .. shown
        .. " of them active")
end

-- Hides the title screen and fades its music out.
function adventure_title_hide()
    for _, item in ipairs(title.items) do
        item.visible = false
    end
    if soundManager:gTest(SoundManager.Music, MUSIC) then
        soundManager:gGet(SoundManager.Music, MUSIC).blend:finish(0, 1)
    end
end
