-- The sample game: it starts, loads its scene, counts the visits to the
-- lighthouse in a global variable, saves the game, lists the saves, loads
-- the save back and shows what it restored, runs frames driven by its own
-- script events, changes its settings through its options (options.lua),
-- gives the player a turn with the mouse and the keys once the world's tour
-- is over (input.lua) and then ends (four seconds later when it started
-- with bloom or depth of field, effects.lua). screen.lua puts a few 2D
-- items over the frame, list.lua a list scrolled by its knob, sparks.lua
-- sparks from a mask, guide.lua a page of the keeper's guide book;
-- world.lua shows the world's scene commands and camera modes and saves
-- the game again, with the cube's shadow; cameras.lua
-- plays the scripted camera's words once the player's turn is over; input.lua
-- shows the cursor, the mouse-driven camera and the virtual buttons;
-- sound.lua plays the sample's ambient loop, music, clicks and voice;
-- voice.lua has the keeper say a line with his lips following it;
-- poses.lua shows the scene's triggers, an aim and its random villager.
-- areas.lua, at the end, shows the scene's visibility areas from the tower.
-- anims.lua lists the packages' animations by group.
-- desk.lua selects the scene's screen of actions and edits it.
-- object.lua logs what the keeper's and a crate's Objects say of them.
-- links.lua hangs the lantern from the keeper's hand and has the visitor wave.
-- controller.lua gives the keeper a character controller whose
-- animation rules pick his idle and walk as he walks to a waypoint.
-- savename.lua puts a "save name" button on the title screen, whose click
-- lets the player type the name into a field.
-- paths.lua shows the path grid under the visitor and the teleport
-- points that bring the following keeper back near him.
-- telescope.lua, the player's turn's second part, makes the telescope on
-- the quay the main character with a position controller that the arrow
-- keys slide within its limits.
-- boats.lua, last, makes the visitor a boat that swims to a buoy just ahead
-- and loses its controller when sent behind.
-- quest.lua selects the lighthouse quest before the first save, changes it
-- after, and shows on a label what the restore brought back.
-- dialog.lua, after the paths, plays the keeper's greeting as the scene's
-- main dialog, then saves and restores the game with it.
-- spots.lua, after the camera's words, puts the pointer on a crate's and
-- the door's action items and logs what the engine finds under it.

local demo = { frames = 0, seconds = 0 }

function system_script_precompilation()
    log("demo: scripts compiled")
end

function system_reset()
    log("demo: reset")
end

-- A system timer counts real time rather than the game clock. While the
-- window is inactive the engine runs no frames at all, so no timer counts
-- then and the demo waits until the window is active again (a pause of over
-- two seconds adds nothing to the clocks). Loading a saved game deletes
-- every timer, so the demo starts it again after the load.
function start_clock()
    local tick = timersAPI:getGlobal():create_system("demo_tick", 1.0)
    tick.loop = true
    tick:setEvent(6, "demo_second")
end

-- Restores the tour's save `name`. A save that does not load leaves no
-- scene, in which the tour could never finish: it says so and ends.
function tour_restore(name)
    local restored = game:restore(name)
    if not restored then
        log("demo: the save " .. name .. " did not load, the tour ends")
        world:quitGame()
    end
    return restored
end

-- The loading screen's events: the demo has no screen to draw, it logs.
function demo_progress_start() log("demo: loading starts") end
function demo_progress() log("demo: loading " .. math.floor(game.progress * 100) .. "%") end
function demo_initialize() log("demo: the scene's resources are allocated") end
function demo_progress_finish() log("demo: loading done") end

function game_start()
    -- [script] start = adventure in the settings plays the adventure instead (adventure.lua),
    -- start = bench_quay its quay without a player (adventure_bench.lua).
    if adventure_chosen() then return adventure_start() end
    if adventure_bench_chosen() then return adventure_bench_start() end
    log("demo: game_start, language " .. world:locales())
    game.onStartProgress = "demo_progress_start"
    game.onProgress = "demo_progress"
    game.onInitialize = "demo_initialize"
    game.onFinishProgress = "demo_progress_finish"
    game.onStartReload = "options_reload_start"
    game.onFinishReload = "options_reload_finish"
    start_clock()
    screen_start()
    list_start()
    sparks_start()
    guide_start()
    savename_start()
    -- Scenes and saved games load only from queued events.
    sendEvent("demo_enter")
end

function demo_enter()
    game:load("lighthouse")
    keeper_entered()
    local visits = globals:get("demo.visits")
    visits.value = visits.value + 1
    log("demo: scene " .. game.scene .. ", visit " .. visits.value .. ", keeper "
        .. globals:get("demo.keeper").value .. ", " .. locales:get("menu.greeting").value)
    sound_scene_start()
    quest_start()
    local saved = game:save("demo1", locales:get("menu.save_title"))
    sound_scene_hold()
    game:dir_build()
    log("demo: saved " .. tostring(saved) .. ", " .. game:dir_count() .. " save(s), first "
        .. game:dir_name(0))
    -- The first save's picture in the first slot, which the screen shows.
    log("demo: save picture shown " .. tostring(game:dir_map(0, 0)))
    -- Change the state, then restore the save: the visit count comes back.
    visits.value = 100
    globals:get("demo.keeper").value = "nobody"
    quest_change()
    sendEvent("demo_restore")
end

function demo_restore()
    local restored = tour_restore("demo1")
    log("demo: restored " .. tostring(restored) .. ", scene " .. game.scene .. ", visit "
        .. globals:get("demo.visits").value .. ", keeper " .. globals:get("demo.keeper").value)
    start_clock()
    quest_restored()
    world_start()
    desk_start()
    keeper_start()
    object_start()
    links_start()
    rain_start(demo.frames)
    poses_start()
    input_start()
    sound_start()
    effects_start()
    anims_start()
    sendEvent("demo_frame")
end

-- The save with the cube's shadow is taken on the game clock (world.lua);
-- the options turn the details, and with them the shadows, down after it.
function demo_shadows_saved()
    options_start()
end

-- Runs once per frame: each call queues the next, until paths.lua holds the
-- frames while it restores a saved game (an event queued across a restore
-- is refused).
function demo_frame()
    if paths_holding_frames() or dialog_holding_frames() or controller_holding_frames() then
        return
    end
    demo.frames = demo.frames + 1
    input_frame()
    desk_frame()
    voice_frame()
    keeper_frame()
    controller_frame()
    telescope_frame()
    list_frame()
    quest_frame()
    spots_frame()
    rain_frame(demo.frames)
    sendEvent("demo_frame")
end

-- The timer's handler, once a second.
function demo_second(timer)
    demo.seconds = demo.seconds + 1
    log("demo: " .. timer:id() .. " second " .. demo.seconds .. ", frame " .. demo.frames)
    local step = world_second()
    keeper_second()
    links_second()
    list_second()
    if input_second(demo.seconds, step) and telescope_second(demo.seconds) and effects_second(demo.seconds)
        and camera_words_second() and spots_second() and areas_second() and controller_second() and paths_second() and dialog_second()
        and boats_second() then
        log("demo: done after " .. demo.frames .. " frames")
        timer:stop()
        world:quitGame()
    end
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
