-- Links and animation events. After the restore the lantern is hung from
-- the keeper's right hand: it keeps its own placement as its offset from
-- the hand and follows the hand wherever his walk takes him, which the log
-- shows once he has walked off his start. His walk's footstep events ask
-- for their sounds (logged with the resource log). The visitor waves: the
-- "action" event at the top of his wave calls callback_animation_enter.

local links = { reported = false }

local function distance(first, second)
    return string.format("%.3f", world:distance2object(first, second))
end

-- After the restore, once the keeper walks.
function links_start()
    local linked = world:object("lantern"):link_object("keeper", "bip01 r hand")
    log("demo: the lantern hangs from the keeper's right hand, linked " .. tostring(linked) .. ", "
        .. distance("lantern", "keeper_start") .. " from his start")
    log("demo: the visitor waves " .. tostring(world:object("visitor"):sequence("[wave] [idle x100]")))
end

-- Each second: once the keeper has walked off his start, where the lantern
-- went with him.
function links_second()
    if not links.reported and world:distance2object("keeper", "keeper_start") > 0.5 then
        links.reported = true
        log("demo: the keeper walked " .. distance("keeper", "keeper_start") .. " and the lantern with him, now "
            .. distance("lantern", "keeper_start") .. " from his start")
    end
end

-- The animations' "action" events.
function callback_animation_enter(model, value)
    log("demo: animation callback from " .. model .. ": " .. value)
end
