-- The lighthouse scene's screen actions (actions/lighthouse.txt, compiled by
-- kvactions): the screen "desk" with its drawer and a letter tied to the
-- desk sprite's element "letter". The demo selects the screen, names what
-- lies under the pointer whenever the camera announces a screen action, and
-- has the editor add an action and show the screen's grids. The drawer is a
-- hotspot of the quest: it takes the pointer once the lighthouse quest sets
-- its action, and once the title's list lets the pointer go, the demo puts
-- the pointer on it while the automatic camera, which follows the pointer,
-- runs (unless the player holds the pointer, spots.lua).

local desk = { started = false, pointed = false, resting = 0 }

function desk_layer_over(w)
    local index = actions:test()
    local name = index > 0 and actions:layer_name(index) or "nothing"
    log("demo: the pointer is over the desk's " .. name .. " (" .. w:getActionLayer() .. ")")
end

function desk_start()
    if world:getEvent(9) == "" then
        world:setEvent(9, "desk_layer_over")
    end
    actions.screen = "desk"
    desk.started = true
    quest:setAction("lighthouse", "drawer", 0)
    log("demo: screen " .. actions.screen .. " of " .. actions:screen_count() .. ", its actions "
        .. actions:layer_name(1) .. " and " .. actions:layer_name(2) .. ", under the pointer "
        .. actions:test())
    -- The editor: a new action takes the palette's next colour and a cell of
    -- the grid; the screen's grids are shown, then hidden again.
    local added = actions:layer_add("note")
    actions.layer = "note"
    actions:layer_set(10, 10, true)
    actions:visible(true)
    log("demo: the editor added " .. actions:layer_name(2) .. " " .. tostring(added) .. ", "
        .. actions:layer_count() .. " actions, colour "
        .. string.format("%02X%02X%02X", math.floor(actions:layer_getColorR() * 255 + 0.5),
            math.floor(actions:layer_getColorG() * 255 + 0.5), math.floor(actions:layer_getColorB() * 255 + 0.5))
        .. ", grid shown " .. actions:get_layer_visible("note"))
    actions:visible(false)
    actions:layer_del()
end

-- The automatic camera (3d) follows the pointer and announces the screen
-- action under it; the demo's tour runs it after the title's list is done.
local POINTER_MODE = World.Auto
-- Frames the pointer must rest before the demo takes it: a player moving
-- the mouse keeps it.
local RESTING_FRAMES = 60

-- Each frame, once the screen is selected: the first time the pointer
-- rests in that mode it goes to the drawer's cells (grid column 100, row
-- 130; a cell is 4 units), once.
function desk_frame()
    local x, y = input.cursor.x, input.cursor.y
    if x ~= desk.x or y ~= desk.y then
        desk.x, desk.y, desk.resting = x, y, 0
    else
        desk.resting = desk.resting + 1
    end
    if desk.started and not desk.pointed and desk.resting >= RESTING_FRAMES and list_done()
        and world.camera == POINTER_MODE and not pointer_by_player() then
        desk.pointed = true
        input.cursor:set(402, 522)
        log("demo: the pointer rests: the demo puts it on the desk's drawer")
    end
end
