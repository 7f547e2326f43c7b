-- The rain over the lighthouse: shown at the demo's first second, while the
-- details are still high enough for it, and hidden sixty frames later. The
-- engine's log says how many cells each pass drew and that hiding gave the
-- rain map back.
local RAIN_SHOWN_AT = 1
local RAIN_FRAMES = 60
local rain = { hideAt = nil }

function rain_second(seconds, frames)
    if seconds == RAIN_SHOWN_AT then
        log("demo: rain shown " .. tostring(world:rain(true)))
        rain.hideAt = frames + RAIN_FRAMES
    end
end

function rain_frame(frames)
    if rain.hideAt and frames >= rain.hideAt then
        rain.hideAt = nil
        log("demo: rain hidden " .. tostring(world:rain(false)))
    end
end
