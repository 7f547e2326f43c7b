-- The lighthouse's waypoints at work: its triggers (the game has no physics
-- scene, so none can be switched on), an aim placed from the lamp, and the
-- villager, a background character the scene draws again from its group
-- every two seconds of world time while the camera does not see him.

local function distance(a, b)
    return string.format("%.3f", world:distance2object(a, b))
end

-- After the restore, with the cube as the main character: the aim stands
-- one unit from the cube towards the lamp ("++") and faces away from it
-- ("~").
function poses_start()
    log("demo: trigger door " .. tostring(trigger:test("door")) .. ", switched on "
        .. tostring(trigger:enable("door", true)) .. "; the gate's model trigger "
        .. tostring(trigger:test("^gate")))
    log("demo: aim from the lamp " .. tostring(world:alignAim("aim", "++~lamp")) .. ", "
        .. distance("aim", "cube") .. " from the cube, " .. distance("aim", "lamp") .. " below the lamp")
end
