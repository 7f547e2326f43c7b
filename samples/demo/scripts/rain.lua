-- The rain over the lighthouse: shown with the restored game's first frame,
-- while the game camera looks at the scene and the details are still high
-- enough for it, and hidden sixty frames later. The still frames that follow
-- the save with the cube's shadow (1.5 s on the game clock) draw no rain, so
-- the rain starts before that save whatever the frames cost. The engine's
-- log says how many cells each pass drew and that hiding gave the rain map
-- back.
local RAIN_FRAMES = 60
local rain = { hideAt = nil }

function rain_start(frames)
    log("demo: rain shown " .. tostring(world:rain(true)))
    rain.hideAt = frames + RAIN_FRAMES
end

function rain_frame(frames)
    if rain.hideAt and frames >= rain.hideAt then
        rain.hideAt = nil
        log("demo: rain hidden " .. tostring(world:rain(false)))
    end
end
