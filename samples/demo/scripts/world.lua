-- The demo's world: what the loaded scene holds, poses measured between its
-- entities, aims and a linked lamp, the sky and its light sets, the fixed and
-- first-person cameras, the clipboard, a save whose picture shows the cube's
-- shadow, the chart (the scene's 2D screen) with its
-- route shown, and the camera switched to the still frames (the 3D shapes go,
-- the 2D items stay), to the chart's 2D view (the camera takes the chart's
-- place at the pier) and back, then the cube hidden by name, the automatic
-- camera's tour and the cube shown again.

-- The shadow fades in over a second of the game clock, which falls behind
-- the real one while the first frames after the restore are slow: the save
-- waits for the game clock, with half a second to spare.
local SHADOW_SECONDS = 1.5

-- The tour's steps: 1 saved with the shadow (the still frames show, then a
-- second of the chart's 2D view), 2 the game camera with the cube hidden,
-- 3 the player's turn; between 2 and 3 the automatic camera follows the
-- keeper, the main character, as he is teleported between two camera areas,
-- then the cube is shown again and the scripted camera plays its words
-- (cameras.lua).
local tour = { step = 0, chart = false, auto = 0, autoChanges = 0 }
-- The automatic camera's tour between the camera areas 2d:tower and 2d:quay
-- of the waypoints: the point the keeper is teleported to, and its area.
local AUTO_TOUR = { { "keeper_tower", "the tower" }, { "keeper_quay", "the quay" }, { "keeper_tower", "the tower" } }
-- The sky the tour shows a second each once the shadow was saved: stars at
-- night, night rain (the rain layer alone), a cloudy morning, a clear day.
local SKY_CYCLE = {
    { World.Night, World.Clear }, { World.Night, World.Rain }, { World.Morning, World.Clouds },
    { World.Day, World.Clear },
}
local skyStep = 0

function world_over(w)
    log("demo: the camera is over " .. w:classof() .. "'s " .. world:getActionModel() .. ", action "
        .. world:getActionName() .. ", layer " .. world:getActionLayer() .. ", in the area "
        .. tostring(world:getCursorInCurrentArea()))
end

-- The automatic camera's signals: its placement changed, and the pointer
-- entered or left another camera area.
function signal_area_camera_changed()
    tour.autoChanges = tour.autoChanges + 1
    log("demo: signal_area_camera_changed " .. tour.autoChanges)
end
function signal_cursor_hint_leave() end
function signal_cursor_hint_enter() end

local function distance(a, b)
    return string.format("%.3f", world:distance2object(a, b))
end

function world_start()
    if world:getEvent(7) == "" then
        world:setEvent(7, "world_over")
    end
    for _, kind in ipairs({ World.OBJ_OBJECT, World.OBJ_SPRITE, World.OBJ_PARTICLE }) do
        local names = {}
        for i = 1, world:enum_obj(kind) do
            names[#names + 1] = world:enum_obj_name(kind, i)
        end
        log("demo: kind " .. kind .. " has " .. world:enum_obj(kind) .. " object(s) " .. table.concat(names, ", "))
    end
    log("demo: waypoint start " .. world:enum_obj_find(World.OBJ_WAYPOINT, "start")
        .. ", distance from the cube's top to start " .. distance("cube:top", "start")
        .. ", to the camera " .. distance("cube", "%CAMERA%"))
    -- The lamp hangs from the cube's top while linked.
    log("demo: lamp linked " .. tostring(world:link_objects("lamp", "cube", "top")) .. ", "
        .. distance("lamp", "cube") .. " from the cube; unlinked " .. tostring(world:unlink_object("lamp"))
        .. ", " .. distance("lamp", "cube"))
    -- The lamp's smoke, which the waypoint set hangs from the lamp: shown
    -- and pushed into the drawing (the engine logs its first drawn frame).
    local smoke = world:particle("smoke")
    if smoke then
        log("demo: the lamp's smoke is a " .. smoke:classof() .. ", visible " .. tostring(smoke.visible)
            .. ", paused " .. tostring(smoke.pause))
    end
    -- An aim half a unit from the trigger "gate" towards the cube.
    log("demo: aim " .. tostring(world:alignAim("aim_gate", "+cube", "gate")) .. " at "
        .. distance("aim_gate", "gate") .. " from the gate, tested " .. tostring(world:testObjectAim("gate"))
        .. "; picked " .. tostring(world:catchAim("picked")))
    log("demo: sky shown " .. tostring(world.sky) .. ", weather " .. world.weather .. ", time of day "
        .. world.light)
    -- world.light is the time of day; world:light(name) a light of the
    -- scene: the lamp's, stored with the lighthouse, lights the cube's side
    -- that faces it.
    local lamp = world:light("lighthouse.lamp")
    log("demo: the lamp's light is a " .. lamp:classof() .. " at time of day " .. world.light)
    -- The lantern on the quay brings its own light, named after it.
    local lantern = world:light("lantern.lamp")
    log("demo: the lantern's light is " .. (lantern and "a " .. lantern:classof() or "missing"))
    -- The rain map drawn from above the scene's models: the bounds, the
    -- segments and the progress go to the log, and the map is not written
    -- (the engine writes no data files), so the scene's own stays.
    -- world:build_rain() answers true whatever the generator did.
    log("demo: rain map asked for " .. tostring(world:build_rain()))
    world.weather = World.Rain
    world.light = World.Evening
    log("demo: now weather " .. world.weather .. ", time of day " .. world.light .. ", gate light set "
        .. tostring(world:setTriggerLightSet("gate", "lighthouse_default", World.Evening)))
    log("demo: main character " .. tostring(world:setMainCharacter("cube")) .. ", collision "
        .. tostring(world:collision("floor", true)) .. ", fixed camera "
        .. tostring(world:setCameraPose("default", 1.5)))
    -- The scene's screen, the chart: shown, its background parts take their
    -- textures; the route follows at once, and the chart keeps it while it is
    -- shown.
    local chart = world:sprite("chart")
    chart:show(0)
    log("demo: chart " .. chart:classof() .. " with " .. chart:element_count() .. " elements, route shown "
        .. tostring(chart:element_show("Route", 0)) .. ", visible " .. tostring(chart:element_visible("route")))
    world:set_fps_pose(0, 1.6, 0)
    world:set_fps_offset(0.2)
    world.clipboard = "Bellmoray keeper's log"
    log("demo: clipboard [" .. world.clipboard .. "]")
    world.camera = World.Game
    local shadows = timersAPI:getGlobal():create("demo_shadows", SHADOW_SECONDS)
    shadows:setEvent(6, "world_shadows")
end

-- The restored game's shadow has faded in: the save's picture shows it. Then
-- the still frames, and whatever waited for this save.
function world_shadows()
    log("demo: saved with the cube's shadow " .. tostring(game:save("shadows")))
    world.camera = World.Stillframe
    tour.step = 1
    demo_shadows_saved()
end

-- On the quay and back in the tower his look finds the visitor: the tour
-- takes him on (and at its end makes the cube the main character) once his
-- head has turned, for a loaded machine's game clock lags the real one (a
-- few seconds at most). Whether it waits this second.
function keeper_waits_for_his_look()
    if keeper_head_still_to_turn() and (tour.lookWaits or 0) < 15 then
        tour.lookWaits = (tour.lookWaits or 0) + 1
        return true
    end
    return false
end

-- Called each second of the real clock: at the ticks after the save the
-- chart's 2D view, the game camera again with the cube hidden by its name,
-- then the cube back. The tour's step.
function world_second()
    if tour.step == 1 and not tour.chart then
        -- The chart's 2D view: from the next update the camera stands where
        -- the chart does.
        tour.chart = true
        world.camera = World.Sprite
    elseif tour.step == 1 then
        -- On a loaded machine a second can pass without the camera's update:
        -- wait for it (a few seconds at most) rather than for the clock.
        local stands = distance("pier", "%CAMERA%")
        if stands ~= "0.000" and (tour.chartWaits or 0) < 5 then
            tour.chartWaits = (tour.chartWaits or 0) + 1
            return tour.step
        end
        log("demo: in 2d the camera stands " .. stands .. " from the pier")
        tour.step = 2
        world.camera = World.Game
        log("demo: objects of \"cub\" hidden " .. tostring(world:setGroupVisibility(World.OBJ_OBJECT, "cub", false)))
    elseif tour.step == 2 and tour.auto < #AUTO_TOUR then
        -- The automatic camera (3d): the keeper, the main character, in the
        -- tower, then on the quay, then in the tower again. Asking whether
        -- he stands in a camera area runs the camera at once: it changes
        -- its placement there and then.
        if keeper_still_to_walk() and (tour.walkWaits or 0) < 10 then
            tour.walkWaits = (tour.walkWaits or 0) + 1
            return tour.step
        end
        if tour.auto >= 2 and keeper_waits_for_his_look() then
            return tour.step
        end
        tour.auto = tour.auto + 1
        local place = AUTO_TOUR[tour.auto]
        world.camera_mask = "auto"
        world.camera = World.Auto
        -- The models have no controller: the choice holds, though it answers
        -- false.
        world:setMainCharacter("keeper")
        local keeper = world:object("keeper")
        keeper_before_teleport()
        local moved = keeper:teleport(place[1], 0)
        keeper_teleported(place[1])
        log("demo: the automatic camera follows the keeper to " .. place[2] .. ", teleported " .. tostring(moved)
            .. ", in a camera area " .. tostring(keeper:isInCameraArea()))
    elseif tour.step == 2 then
        if keeper_waits_for_his_look() then
            return tour.step
        end
        tour.step = 3
        world:setMainCharacter("cube")
        world.camera = World.Observer
        log("demo: the automatic camera changed " .. tour.autoChanges .. " times")
        log("demo: objects of \"cub\" shown " .. tostring(world:setGroupVisibility(World.OBJ_OBJECT, "cub", true)))
    end
    if tour.step >= 2 then
        skyStep = skyStep % #SKY_CYCLE + 1
        world.light = SKY_CYCLE[skyStep][1]
        world.weather = SKY_CYCLE[skyStep][2]
        log("demo: sky time of day " .. world.light .. ", weather " .. world.weather)
    end
    log("demo: camera mode " .. world.camera)
    return tour.step
end
