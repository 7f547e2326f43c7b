-- The demo's last seconds with bloom and depth of field. game.ini keeps
-- both effects off (its keys are locked); with game-effects.ini copied over
-- game.ini they are on from the start, but the options soon ask for the
-- fixed pipeline, which has none. So when the run started with either
-- effect, the demo goes back to its highest details when the tour is over
-- (the display changes, so the window is made again) and shows the scene
-- for four more seconds: the bright sky glows over the cube's edges and
-- the cube's near faces, in front of the camera's focus, are blurred.
--
-- They come last because a software rasterizer builds its code for each
-- new pass at the first frame that draws it, which holds the game up for a
-- second or two: the mouse-driven parts of the demo run before.

local effects = { wanted = false, last = nil }

-- After the restore: whether the settings in force run either effect.
function effects_start()
    setup:init()
    effects.wanted = setup:GBloom() or setup:GDeph()
    log("demo: bloom " .. tostring(setup:GBloom()) .. ", depth of field " .. tostring(setup:GDeph()))
end

-- Each second of the demo once the player's turn is over; true when the
-- demo is over.
function effects_second(seconds)
    if not effects.last then
        effects.last = seconds
    end
    if seconds == effects.last and effects.wanted then
        effects.wanted = false
        effects.last = seconds + 4
        setup:init()
        setup:setGDetails(setup:maxGDetails() + 1)
        local applied = setup:apply()
        log("demo: the effects' last seconds at details " .. setup:GDetails() .. ", applied " .. tostring(applied))
        if not applied then
            game:recreateWindow()
        end
    end
    return seconds >= effects.last
end
