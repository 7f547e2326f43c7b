-- The demo's world: what the loaded scene holds, poses measured between its
-- entities, aims and a linked lamp, the sky and its light sets, the fixed and
-- first-person cameras, a camera command text, the clipboard, and the camera
-- switched to the still frames (the 3D shapes go, the 2D items stay) and back,
-- then the cube hidden by name and shown again.

function world_over(w)
    log("demo: the camera is over " .. w:classof() .. "'s " .. world:getActionModel() .. ", action "
        .. world:getActionName() .. ", layer " .. world:getActionLayer() .. ", in the area "
        .. tostring(world:getCursorInCurrentArea()))
end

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
    -- An aim half a unit from the trigger "gate" towards the cube.
    log("demo: aim " .. tostring(world:alignAim("aim_gate", "+cube", "gate")) .. " at "
        .. distance("aim_gate", "gate") .. " from the gate, tested " .. tostring(world:testObjectAim("gate"))
        .. "; picked " .. tostring(world:catchAim("picked")))
    log("demo: sky shown " .. tostring(world.sky) .. ", weather " .. world.weather .. ", time of day "
        .. world.light)
    world.weather = World.Rain
    world.light = World.Evening
    log("demo: now weather " .. world.weather .. ", time of day " .. world.light .. ", gate light set "
        .. tostring(world:setTriggerLightSet("gate", "_default", World.Evening)))
    log("demo: main character " .. tostring(world:setMainCharacter("cube")) .. ", collision "
        .. tostring(world:collision("floor", true)) .. ", fixed camera "
        .. tostring(world:setCameraPose("default", 1.5)))
    world:set_fps_pose(0, 1.6, 0)
    world:set_fps_offset(0.2)
    log("demo: camera commands " .. tostring(game:camera("fov 60; move 0 1 -3")))
    world.clipboard = "Bellmoray keeper's log"
    log("demo: clipboard [" .. world.clipboard .. "]")
    world.camera = World.Game
end

-- Called each second: a save whose picture shows the cube's shadow, the
-- still frames alone, then the game camera again with the cube hidden by its
-- name, then the cube back.
function world_second(seconds)
    if seconds == 1 then
        -- A second after the restored game began the cube's shadow from the
        -- scene's light has faded in on the water: the save's picture shows it.
        log("demo: saved with the cube's shadow " .. tostring(game:save("shadows")))
        world.camera = World.Stillframe
    elseif seconds == 2 then
        world.camera = World.Game
        log("demo: objects of \"cub\" hidden " .. tostring(world:setGroupVisibility(World.OBJ_OBJECT, "cub", false)))
    elseif seconds == 3 then
        log("demo: objects of \"cub\" shown " .. tostring(world:setGroupVisibility(World.OBJ_OBJECT, "cub", true)))
    end
    log("demo: camera mode " .. world.camera)
end
