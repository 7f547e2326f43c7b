-- The scripted camera: words the camera's blender plays once the player's
-- turn is over (so that the turn starts from the observer's own place). The first text fades in on the tower's camera over
-- 2 s, holds it 5 s, then blends over 1 s to the quay's camera, which looks
-- at the keeper's place and holds 3 s; the game is saved while the list
-- plays. Then a cut to the sea's camera: the last frame, copied, fades out
-- over 2 s on top of the new view. Each step waits for the camera to stand
-- where the words put it, as the engine reports it, so a slow machine only
-- makes the demo longer.

local BLEND = "2 [5 cam_tower] 1 [3 cam_quay *keeper]"
local CUT = "b2 [3 cam_sea]"
-- Seconds the demo waits after the cut for the fade to run out.
local AFTER_CUT = 4

local words = { step = 0, waited = 0 }

local function standsAt(waypoint)
    return world:distance2object(waypoint, "%CAMERA%") < 0.01
end

-- Called once a second from the end of the player's turn on; true when
-- the words are over.
function camera_words_second()
    if words.step == 0 then
        words.step = 1
        world.camera = World.Observer
        log("demo: camera words played " .. tostring(game:camera(BLEND)))
    elseif words.step == 1 and standsAt("cam_tower") then
        words.step = 2
        log("demo: the scripted camera stands at the tower")
        log("demo: saved during the blend " .. tostring(game:save("blend")))
    elseif words.step == 2 and standsAt("cam_quay") then
        words.step = 3
        log("demo: the scripted camera blended to the quay")
        log("demo: camera cut played " .. tostring(game:camera(CUT)))
    elseif words.step == 3 and standsAt("cam_sea") then
        words.step = 4
        log("demo: the cut stands at the sea")
    elseif words.step == 4 then
        words.waited = words.waited + 1
        return words.waited >= AFTER_CUT
    end
    return false
end
