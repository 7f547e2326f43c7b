-- The sample's sounds: the scene's ambient loop (its envelope running; made
-- before the game is saved, it comes back when the save is restored and
-- fades in over two seconds), then music fading in over two seconds by its
-- envelope, a random click for each click on a title button (screen.lua), a
-- voice line whose events log, and an options step that halves the
-- master volume and restores it.
--
-- After the restore the ambient loop fades in alone: the other sounds wait
-- until its fade is over, half a second of the game clock more, so that the
-- fade can be heard (and measured) on its own. The fade runs on the game
-- clock from the moment the loop starts playing, and so does the wait. The
-- loop made before the save is held once the game is saved, so the restored
-- one is the first sound the game plays. The effect channel stays silent
-- meanwhile, for the keeper's footsteps, and he says his line (voice.lua)
-- only once the others start.
local AMBIENT_FADE_SECONDS = 2
local AMBIENT_ALONE_SECONDS = AMBIENT_FADE_SECONDS + 0.5

local ambient = { restored = false, started = false, others = false }

-- The scene's own sounds, saved with the game (with their handlers).
function sound_scene_start()
    local waves = soundManager:create(SoundManager.AmbientLoop, "waves", "waves_loop")
    if waves then
        waves:setEvent(13, "sound_waves_play")
        waves.blend:start(0, AMBIENT_FADE_SECONDS)
        waves.blend:run()
        log("demo: the scene's ambient loop " .. waves:name() .. ", " .. soundManager:getCount(SoundManager.AmbientLoop)
            .. " on its channel")
    end
end

-- The game is saved: the live loop waits, silent, for the restore that
-- replaces it.
function sound_scene_hold()
    local waves = soundManager:get(SoundManager.AmbientLoop, "waves")
    if waves then
        waves.blend:stop()
    end
end

function sound_start()
    ambient.restored = true
    soundManager:set_volume(SoundManager.Effect, 0)
    -- The scene's ambient loop was saved with the game and came back with it.
    local waves = soundManager:get(SoundManager.AmbientLoop, "waves")
    if waves then
        log("demo: the scene's ambient loop " .. waves:name() .. " came back with the saved game, "
            .. soundManager:getCount(SoundManager.AmbientLoop) .. " on its channel")
    else
        sound_others_start()
    end
end

-- The restored ambient loop starts playing: its fade has begun.
function sound_waves_play(sound)
    if not ambient.restored or ambient.started then
        return
    end
    ambient.started = true
    log("demo: the ambient loop " .. sound:name() .. " fades in alone")
    local timer = timersAPI:getGlobal():create("demo_sound_others", AMBIENT_ALONE_SECONDS)
    timer:setEvent(6, "sound_others_start")
end

function sound_others_start()
    ambient.others = true
    soundManager:set_volume(SoundManager.Effect, 100)
    voice_start()
    local music = soundManager:gCreate(SoundManager.Music, "theme", "theme")
    if music then
        music.blend:start(0, 2)
        music.blend:run()
        log("demo: music " .. music:name() .. " fades in, " .. string.format("%.1f", music:duration()) .. " s")
    end
    local voice = soundManager:gCreate(SoundManager.Voice, "keeper", "keeper_hello")
    if voice then
        voice:setEvent(13, "sound_voice_play")
        voice:setEvent(14, "sound_voice_stop")
        voice:play()
    end
    local timer = timersAPI:getGlobal():create_system("demo_sound_options", 1.5)
    timer:setEvent(6, "sound_options")
    local ambience = timersAPI:getGlobal():create_system("demo_tower_ambience", 0.5)
    ambience.loop = true
    ambience:setEvent(6, "sound_tower_ambience")
end

-- The tower's ambience, which the scene plays by itself while the camera
-- stands in the tower's sound area (the scripted camera's first place) and
-- fades out once it has left; looked at twice a second.
local TOWER_AMBIENCE = "auto#amb@snd=sea"
local towerAmbience = { heard = false }

-- The scene's sound of that name on the channel, or nil (quietly).
local function sceneSound(channel, name)
    for index = 0, soundManager:getCount(channel) - 1 do
        local sound = soundManager:getByIndex(channel, index)
        if sound and sound:name() == name then
            return sound
        end
    end
    return nil
end

function sound_tower_ambience()
    local sound = sceneSound(SoundManager.Ambient, TOWER_AMBIENCE)
    if sound and not towerAmbience.heard then
        towerAmbience.heard = true
        log("demo: the tower's ambience " .. sound:name() .. " plays")
    elseif not sound and towerAmbience.heard then
        towerAmbience.heard = false
        log("demo: the tower's ambience faded out")
    end
end

-- A click01..click03 at random for a title button's click, deleted once it
-- stopped. Until the other sounds start the effect channel keeps quiet, so
-- an early click never comes before the restored ambient loop.
function sound_click()
    if not ambient.others then
        return
    end
    local click = soundManager:gPlay(SoundManager.Effect, nil, "click##")
    if click then
        log("demo: click " .. click:name())
    end
end

function sound_voice_play(sound) log("demo: voice " .. sound:name() .. " plays") end
function sound_voice_stop(sound) log("demo: voice " .. sound:name() .. " stopped") end

function sound_options(timer)
    timer:stop()
    local before = soundManager:get_volume(SoundManager.Master)
    soundManager:set_volume(SoundManager.Master, before / 2)
    log("demo: master volume " .. before .. " -> " .. soundManager:get_volume(SoundManager.Master))
    soundManager:set_volume(SoundManager.Master, before)
    log("demo: master volume restored to " .. soundManager:get_volume(SoundManager.Master))
end
