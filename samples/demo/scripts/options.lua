-- The sample's options screen, without a screen to show: once the restored
-- game's save with the cube's shadow is taken (its picture needs the highest
-- details) it reads the settings the engine runs with, turns
-- the brightness up a little, picks the next resolution of the list (the
-- first when the window's size is not in it), asks for low details (the
-- fixed pipeline: the scene's models then draw through the fixed-function
-- passes) and applies. The settings are written to setup.ini in
-- the user folder, so the next run starts with them.
--
-- A change that needs a new display mode makes apply answer false; the game
-- then re-creates its window, which comes back in the new size. Where the
-- window already has the display's one size (SDL's offscreen driver) the
-- options switch vertical sync instead, which needs a new display mode too.
-- Each run therefore changes the display again.

-- Called inside the frame (from a timer's handler); the display is changed
-- between frames, from a queued event.
function options_start()
    sendEvent("options_open")
end

-- The size in force: its name in the list, or the window's own size.
function options_size()
    local index = setup:VResIndex()
    if index > 0 then return setup:VResName(index) end
    return "a size not in the list"
end

function options_open()
    setup:init()
    local count = setup:VResCount()
    local index = setup:VResIndex()
    log("options: " .. count .. " resolution(s), now " .. options_size() .. ", brightness " .. setup:VGamma()
        .. ", details " .. setup:GDetails() .. " of " .. (setup:maxGDetails() + 1) .. ", vertical sync "
        .. tostring(setup:VSync()))
    setup:setVGamma(60)
    local next = index % count + 1
    if next ~= index then
        setup:setVResIndex(next)
    else
        setup:setVSync(not setup:VSync())
    end
    setup:setGDetails(1)
    local applied = setup:apply()
    log("options: applied " .. tostring(applied) .. ", now " .. options_size() .. ", vertical sync "
        .. tostring(setup:VSync()))
    if not applied then
        log("options: the display mode changes, the window is made again")
        game:recreateWindow()
    end
end

-- Around a device made again.
function options_reload_start() log("options: the device is made again") end
function options_reload_finish()
    log("options: the device is back")
    sendEvent("options_keeper_again")
end

-- On the fixed pipeline the keeper's bones are skinned on the processor: a
-- model pushed from now on gets skinned copies of its levels, so the keeper
-- is hidden and shown again (between frames) to take them.
function options_keeper_again()
    log("options: keeper hidden " .. tostring(world:setGroupVisibility(World.OBJ_OBJECT, "keeper", false))
        .. ", shown again " .. tostring(world:setGroupVisibility(World.OBJ_OBJECT, "keeper", true)))
    keeper_low_details()
end
