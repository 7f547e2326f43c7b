-- The adventure's quay as a benchmark, without a player: with the settings'
-- [script] start = bench_quay the game starts a new game straight into the
-- quay (adventure.lua's own functions), and once the quay is ready the
-- visitor walks back and forth between the crates and the keeper for as
-- long as the game runs. Each frame is told to whoever measures: with
-- [script] bench_frames = <path> (a named pipe that bench/process/quay_minute.py
-- reads) a line goes there at every frame and is flushed at once, so the
-- reader can time the frames by when they arrive; the log has one line
-- every 100 frames.

local bench = { frames = 0, out = nil, to = nil, arrived = false, walks = 0 }

-- The two spots the visitor walks between: a place just before each.
local SPOTS = { "crate_01", "keeper" }

function adventure_bench_chosen()
    return game:get_ini_var("start", "tour") == "bench_quay"
end

function adventure_bench_start()
    log("adventure: the quay benchmark starts a new game")
    local path = game:get_ini_var("bench_frames", "")
    if path ~= "" then
        local out, why = io.open(path, "w")
        if out then
            bench.out = out
        else
            log("adventure: the benchmark cannot write its frames to " .. path .. ": " .. tostring(why))
        end
    end
    adventure_start()
    adventure_new_game()
    sendEvent("adventure_bench_frame")
end

local function visitor() return world:object("visitor") end

-- Sends the visitor to the next spot; its aim "aim_<spot>" is where
-- go2waypoint("{<spot>}") takes him.
local function walkOn()
    bench.to = bench.to == SPOTS[1] and SPOTS[2] or SPOTS[1]
    if not world:alignAim("aim_" .. bench.to, "~visitor", bench.to) then
        log("adventure: the benchmark finds no way to " .. bench.to)
        return
    end
    local control = visitor():control()
    if not control then
        visitor():add_control("character")
        control = visitor():control()
    end
    control:go2waypoint("{" .. bench.to .. "}")
    control:setEvent("OnMoveDone", "adventure_bench_arrived")
    bench.walks = bench.walks + 1
end

function adventure_bench_arrived()
    bench.arrived = true
end

-- Each frame: once the quay is ready the visitor walks, and on from each
-- spot he reaches (without a physics body his controller lets go of him
-- near the spot, which counts as reaching it).
function adventure_bench_frame()
    -- While the quay loads the engine queues no calls: the chain waits for
    -- the adventure's own to start again.
    local stage = adventure_stage()
    if stage == "playing" then
        if bench.to == nil then
            log("adventure: the quay benchmark walks the visitor between " .. SPOTS[1] .. " and " .. SPOTS[2])
            walkOn()
        elseif bench.arrived or visitor():control() == nil then
            bench.arrived = false
            walkOn()
        end
        bench.frames = bench.frames + 1
        if bench.out then
            bench.out:write(bench.frames, "\n")
            bench.out:flush()
        end
        if bench.frames % 100 == 0 then
            log("adventure: the quay benchmark drew " .. bench.frames .. " frames, the visitor set off "
                .. bench.walks .. " times")
        end
    end
    sendEvent("adventure_bench_frame")
end
