-- The sample's sounds: music fading in over two seconds by its envelope, the
-- scene's ambient loop (its envelope running; made before the game is saved,
-- it comes back when the save is restored), a random click each second
-- (the 2D items raise no click events yet), a voice line whose events log,
-- and an options step that halves the master volume and restores it.

-- The scene's own sounds, saved with the game.
function sound_scene_start()
    local waves = soundManager:create(SoundManager.AmbientLoop, "waves", "waves_loop")
    if waves then
        waves.blend:start(0, 1)
        waves.blend:run()
        log("demo: the scene's ambient loop " .. waves:name() .. ", " .. soundManager:getCount(SoundManager.AmbientLoop)
            .. " on its channel")
    end
end

function sound_start()
    local music = soundManager:gCreate(SoundManager.Music, "theme", "theme")
    if music then
        music.blend:start(0, 2)
        music.blend:run()
        log("demo: music " .. music:name() .. " fades in, " .. string.format("%.1f", music:duration()) .. " s")
    end
    -- The scene's ambient loop was saved with the game and came back with it.
    local waves = soundManager:get(SoundManager.AmbientLoop, "waves")
    if waves then
        log("demo: the scene's ambient loop " .. waves:name() .. " came back with the saved game, "
            .. soundManager:getCount(SoundManager.AmbientLoop) .. " on its channel")
    end
    local voice = soundManager:gCreate(SoundManager.Voice, "keeper", "keeper_hello")
    if voice then
        voice:setEvent(13, "sound_voice_play")
        voice:setEvent(14, "sound_voice_stop")
        voice:play()
    end
    sound_click()
    local clicks = timersAPI:getGlobal():create_system("demo_clicks", 1.0)
    clicks.loop = true
    clicks:setEvent(6, "sound_click")
    local timer = timersAPI:getGlobal():create_system("demo_sound_options", 1.5)
    timer:setEvent(6, "sound_options")
end

-- A click01..click03 at random, deleted once it stopped.
function sound_click()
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
