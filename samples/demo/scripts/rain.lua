-- The rain over the lighthouse: shown for a few seconds of the demo, then
-- hidden again. The engine's log says what each pass drew and that hiding
-- gave the rain map back.
local RAIN_SHOWN_AT = 3
local RAIN_HIDDEN_AT = 7

function rain_second(seconds)
    if seconds == RAIN_SHOWN_AT then
        log("demo: rain shown " .. tostring(world:rain(true)))
    elseif seconds == RAIN_HIDDEN_AT then
        log("demo: rain hidden " .. tostring(world:rain(false)))
    end
end
