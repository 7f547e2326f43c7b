-- The demo's world: what the loaded scene holds, poses measured between its
-- entities, a camera command text, the clipboard, and the camera switched
-- to the still frames (the 3D shapes go, the 2D items stay) and back.

function world_over(w)
    log("demo: the camera is over " .. w:classof() .. "'s " .. world:enum_obj_name(World.OBJ_OBJECT, 1))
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
        .. ", distance from the cube's top to start "
        .. string.format("%.3f", world:distance2object("cube:top", "start"))
        .. ", to the camera " .. string.format("%.3f", world:distance2object("cube", "%CAMERA%")))
    log("demo: camera commands " .. tostring(game:camera("fov 60; move 0 1 -3")))
    world.clipboard = "Bellmoray keeper's log"
    log("demo: clipboard [" .. world.clipboard .. "]")
    world.camera = World.Game
end

-- Called each second: the still frames alone, then the game camera again.
function world_second(seconds)
    if seconds == 1 then
        world.camera = World.Stillframe
    elseif seconds == 2 then
        world.camera = World.Game
    end
    log("demo: camera mode " .. world.camera)
end
