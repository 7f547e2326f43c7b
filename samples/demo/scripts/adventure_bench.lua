-- The adventure's quay as a benchmark, without a player: with the settings'
-- [script] start = bench_quay the game starts a new game straight into the
-- quay (adventure.lua's own functions), and once the quay is ready the
-- visitor walks back and forth along it. The frames'
-- times come from the engine's real clock: a looping timer on it whose
-- period is shorter than any frame fires once a frame, its elapsed time
-- then being the frame's time, and the handler starts it from nothing
-- again. After [script] bench_seconds (60) of frames the log has the
-- figures ("adventure: the quay benchmark's minute: ...") and the game
-- quits. bench/process/quay_minute.py runs it.

local bench = { to = nil, arrived = false, walks = 0, times = {}, total = 0, seconds = 60, skip = 2 }

-- The two spots the visitor walks between, the scene's waypoints at
-- either end of the quay (waypoints/lighthouse.txt), 4 m apart.
local SPOTS = { "quay_end", "keeper_quay" }

-- Shorter than any frame, so that the timer fires every frame.
local TICK = 0.0001

function adventure_bench_chosen()
    return game:get_ini_var("start", "tour") == "bench_quay"
end

function adventure_bench_start()
    bench.seconds = tonumber(game:get_ini_var("bench_seconds", "60")) or 60
    log("adventure: the quay benchmark starts a new game, " .. bench.seconds .. " seconds of the quay to come")
    adventure_start()
    adventure_new_game()
    local tick = timersAPI:getGlobal():create_system("adventure_bench_tick", TICK)
    tick.loop = true
    tick:setEvent(6, "adventure_bench_tick")
end

local function visitor() return world:object("visitor") end

-- Sends the visitor to the next spot over the path grid.
local function walkOn()
    bench.to = bench.to == SPOTS[1] and SPOTS[2] or SPOTS[1]
    local control = visitor():control()
    if not control then
        visitor():add_control("character")
        control = visitor():control()
    end
    if not control:go2waypoint(bench.to) then
        log("adventure: the benchmark finds no way to " .. bench.to)
    end
    -- Handlers are set after the command, which clears them.
    control:setEvent("OnMoveDone", "adventure_bench_arrived")
    bench.walks = bench.walks + 1
end

function adventure_bench_arrived()
    bench.arrived = true
end

local function report()
    local sorted = {}
    for index, time in ipairs(bench.times) do
        sorted[index] = time
    end
    table.sort(sorted)
    local count = #sorted
    local median = count % 2 == 1 and sorted[(count + 1) / 2] or (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    local p90 = sorted[math.min(count, math.floor(0.9 * count) + 1)]
    log(string.format("adventure: the quay benchmark's minute: %d frames in %.3f s, frame time median %.2f ms, "
        .. "90th percentile %.2f ms, longest %.2f ms, %.2f fps; the visitor set off %d times",
        count, bench.total, median * 1000, p90 * 1000, sorted[count] * 1000, count / bench.total, bench.walks))
end

-- Once a frame, with the frame's time on the real clock.
function adventure_bench_tick(timer)
    local frame = timer.elapsed
    -- The engine takes a period off after this call: the next frame counts
    -- from nothing.
    timer.elapsed = TICK
    if adventure_stage() ~= "playing" then
        return
    end
    if bench.to == nil then
        log("adventure: the quay benchmark walks the visitor between " .. SPOTS[1] .. " and " .. SPOTS[2])
        walkOn()
        return
    end
    if bench.arrived or visitor():control() == nil then
        -- Without a physics body his controller lets go of him near the
        -- spot, which counts as reaching it.
        bench.arrived = false
        walkOn()
    end
    -- The first frames after the quay came in still hold its setting up.
    if bench.skip > 0 then
        bench.skip = bench.skip - 1
        return
    end
    if bench.total >= bench.seconds then
        return
    end
    bench.times[#bench.times + 1] = frame
    bench.total = bench.total + frame
    if #bench.times % 100 == 0 then
        log("adventure: the quay benchmark drew " .. #bench.times .. " frames in "
            .. string.format("%.1f", bench.total) .. " s, the visitor set off " .. bench.walks .. " times, now "
            .. string.format("%.2f", world:distance2object("visitor", SPOTS[1])) .. " from " .. SPOTS[1])
    end
    if bench.total >= bench.seconds then
        report()
        timer:stop()
        world:quitGame()
    end
end
