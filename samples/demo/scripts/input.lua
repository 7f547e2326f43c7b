-- The demo's input: the cursor starts in the middle of the virtual screen; a
-- small 2D item follows it while the still frames show (the cursor follows
-- the mouse there). Otherwise the Observer camera takes the mouse: moving it
-- turns the view, the wheel moves the view forward and back (the log shows
-- the camera's distance from the cube as it changes). Input is locked and
-- unlocked once, which the log shows too.
--
-- The virtual buttons post the texts this script gives them: W, A, S, D and
-- the arrows log their down and up texts (and fly the Observer camera,
-- faster with Shift), the left button (or a joystick's first button) logs
-- the cursor, the wheel logs its scrolling, Esc opens the "main menu", which
-- ends the demo, and F5 catches the next key and binds it as the hint's
-- second key, written to setup.ini.
--
-- Once the world's tour is over (its last step, world.lua) it is the
-- player's turn: the demo waits until the wheel has moved the camera, W was
-- pressed, the left button clicked and the hint's key rebound, or until no
-- input came for ten seconds, and only then goes on (to the turn's second
-- part, the telescope of telescope.lua). So a player, or a test
-- that drives the game from outside, is never raced by the tour's clock.

local marker = { item = nil, at = "", distance = -1, done = false }

-- The player's turn: what was done, and the tour's second of the last input.
local QUIET_SECONDS = 10
local turn = { viewAgain = false, started = false, now = 0, quietSince = 0, wheel = false, forward = false,
               click = false, hint = false }

-- The world's tour steps (world.lua) at which the Observer camera takes the
-- view again (after the game camera's step) and the player's turn begins.
local VIEW_AGAIN_STEP = 2
local TURN_STEP = 3

local function input_seen(what)
    if what then
        turn[what] = true
    end
    turn.quietSince = turn.now
end

local function observe(why)
    world.camera = World.Observer
    marker.distance = world:distance2object("cube", "%CAMERA%")
    log("demo: " .. why .. ", the Observer camera follows the mouse from "
        .. string.format("%.2f", marker.distance) .. " before the cube")
end

-- A button text that logs itself.
local function logged(text, what)
    local handler = "input_" .. text
    _G[handler] = function()
        log("demo: button " .. text)
        input_seen(what)
    end
    input.button[text] = handler
end

function input_action()
    log("demo: action at " .. input.cursor.x .. "," .. input.cursor.y)
    input_seen("click")
end

function input_main_menu()
    log("demo: Esc opens the main menu, which ends the demo")
    world:quitGame()
end

function input_rebind()
    input_seen(nil)
    log("demo: press a key for the hint")
    input.button.onCatch = "input_caught"
    input.button:doCatch()
end

function input_caught()
    local key = input.button.catchedButton
    input.button:get(InputButton.btnHint).action1 = key
    setup:init()
    log("demo: the hint's second key is " .. input.button:getName(key) .. ", written " .. tostring(setup:apply()))
    input_seen("hint")
end

local function buttons_start()
    for _, text in ipairs({ "onBtnFwUp", "onBtnBkDown", "onBtnBkUp", "onBtnStepLeftDown",
                            "onBtnStepLeftUp", "onBtnStepRightDown", "onBtnStepRightUp", "onSetMoveModeDown",
                            "onSetMoveModeUp", "onScrollUp", "onScrollDown", "onBtnHint" }) do
        logged(text)
    end
    logged("onBtnFwDown", "forward")
    input.button.onAction = "input_action"
    input.button.onOpenMainMenu = "input_main_menu"
    input.button.onF5 = "input_rebind"
    local forward = input.button:get(InputButton.btnMoveFw)
    log("demo: forward is " .. input.button:getName(forward.action0) .. " and "
        .. input.button:getName(forward.action1) .. ", the hint " .. input.button:getName(
            input.button:get(InputButton.btnHint).action0))
end

function input_start()
    input.cursor:set(512, 384)
    log("demo: the cursor starts at " .. input.cursor.x .. "," .. input.cursor.y .. " within "
        .. input.cursor.maxX .. "x" .. input.cursor.maxY .. ", buttons hold "
        .. input.setup.button_hold_limit .. " s")
    marker.item = stillframe:create("cursor_marker")
    marker.item.width, marker.item.height = 12, 12
    if not marker.item:set("procwhitemap") then
        log("demo: no texture for the cursor marker")
    end
    marker.item.order = 2
    -- The marker follows the pointer by itself, centred on it.
    marker.item.x, marker.item.y = input.cursor.x - 6, input.cursor.y - 6
    log("demo: the cursor marker follows the pointer " .. tostring(marker.item:attach(true) and marker.item.attached))
    input:lock()
    log("demo: input locked " .. tostring(input:isLocked()))
    input:unlock()
    buttons_start()
    observe("the view")
end

-- Each frame: a move of the cursor is logged.
function input_frame()
    local x, y = input.cursor.x, input.cursor.y
    local at = string.format("%d,%d", x, y)
    if at ~= marker.at then
        marker.at = at
        log("demo: cursor at " .. at .. " in camera mode " .. world.camera)
    end
    if world.camera == World.Observer and not marker.done then
        local distance = world:distance2object("cube", "%CAMERA%")
        if math.abs(distance - marker.distance) > 0.1 then
            marker.distance = distance
            log("demo: the wheel moved the camera to " .. string.format("%.2f", distance) .. " from the cube")
            input_seen("wheel")
        end
    end
end

-- Each second, given the world's tour step; true once the player's turn is
-- over.
function input_second(seconds, step)
    turn.now = seconds
    if step >= VIEW_AGAIN_STEP and not turn.viewAgain then
        turn.viewAgain = true
        observe("the view again")
    end
    if step < TURN_STEP then
        return false
    end
    if not turn.started then
        turn.started = true
        turn.quietSince = seconds
        log("demo: your turn: turn the wheel, press W, click, press F5 and then a key; Esc ends the demo")
        return false
    end
    local why = nil
    if turn.wheel and turn.forward and turn.click and turn.hint then
        why = "all done"
    elseif seconds - turn.quietSince >= QUIET_SECONDS then
        why = "no input for " .. QUIET_SECONDS .. " s"
    end
    if why and not marker.done then
        -- The demo ends: the scene goes with it.
        marker.done = true
        log("demo: the player's turn is over, " .. why)
    end
    return marker.done
end
