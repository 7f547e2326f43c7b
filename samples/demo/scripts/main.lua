-- The sample game: it starts, runs a few seconds of frames driven by its own
-- script events, and quits.

local demo = { started = 0, frames = 0 }

function system_script_precompilation()
    log("demo: scripts compiled")
end

function system_reset()
    log("demo: reset")
end

-- The variable stores: the title and texts come with the game; the visit
-- count is the game's own state, saved with it once assigned.
local function greet()
    if not globals or not locales then
        log("demo: no variable stores")
        return
    end
    log("demo: " .. globals:get("system.SF_ui_title").value)
    log("demo: " .. locales:get("menu.greeting").value)
    local visits = globals:get("demo.visits")
    visits.value = visits.value + 1
    local line = locales_temp1
    line:clear()
    line:add(globals:get("demo.keeper").value)
    line:add(" has seen ")
    line:add(visits.value)
    line:add(" visits")
    log("demo: " .. line.value)
end

function game_start()
    demo.started = os.time()
    log("demo: game_start, language " .. world:locales())
    greet()
    sendEvent("demo_frame")
end

-- Runs once per frame: each call queues the next.
function demo_frame()
    demo.frames = demo.frames + 1
    if demo.frames % 1000 == 0 then
        log("demo: frame " .. demo.frames)
    end
    if os.time() - demo.started >= 3 then
        log("demo: done after " .. demo.frames .. " frames")
        world:quitGame()
        return
    end
    sendEvent("demo_frame")
end

function game_close_window()
    log("demo: the window's close button asks to quit")
    world:quitGame()
end

function game_window_ncactivate(active)
    log("demo: window active " .. active)
end

function game_window_alt_enter()
    log("demo: Alt+Enter")
end
