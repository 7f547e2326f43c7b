-- Links and animation events. After the restore the lantern is hung from
-- the keeper's right hand: it keeps its own placement as its offset from
-- the hand and follows the hand wherever his walk takes him, which the log
-- shows once he has walked off his start. His walk's footstep events ask
-- for their sounds (logged with the resource log). The visitor waves: the
-- "action" event at the top of his wave calls callback_animation_enter.
-- A model out of view fires no events, and on a slow machine the tour can
-- look away for the whole wave: he then waves again once the Observer
-- camera looks over the quay.

local links = { reported = false, waved = false, waves = 0 }
local MAX_WAVES = 4

local function visitor()
    return world:object("visitor")
end

local function waving(model)
    for i = 0, model:animation_count() - 1 do
        if model:animation_name(i) == "wave" then
            return true
        end
    end
    return false
end

local function distance(first, second)
    return string.format("%.3f", world:distance2object(first, second))
end

-- After the restore, once the keeper walks.
function links_start()
    local linked = world:object("lantern"):link_object("keeper", "bip01 r hand")
    log("demo: the lantern hangs from the keeper's right hand, linked " .. tostring(linked) .. ", "
        .. distance("lantern", "keeper_start") .. " from his start")
    links.waves = 1
    log("demo: the visitor waves " .. tostring(visitor():sequence("[wave] [idle x100]")))
end

-- Each second: once the keeper has walked off his start, where the lantern
-- went with him.
function links_second()
    if not links.reported and world:distance2object("keeper", "keeper_start") > 0.5 then
        links.reported = true
        log("demo: the keeper walked " .. distance("keeper", "keeper_start") .. " and the lantern with him, now "
            .. distance("lantern", "keeper_start") .. " from his start")
    end
    local model = visitor()
    if links.waves > 0 and not links.waved and links.waves < MAX_WAVES and world.camera == World.Observer
        and model:control() == nil and not waving(model) then
        links.waves = links.waves + 1
        log("demo: the visitor's wave went unseen, he waves again " .. tostring(model:sequence("[wave] [idle x100]")))
    end
end

-- The animations' "action" events.
function callback_animation_enter(model, value)
    if model == "visitor" and value == "wave" then
        links.waved = true
    end
    log("demo: animation callback from " .. model .. ": " .. value)
end
