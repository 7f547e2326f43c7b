-- The keeper at work: after the restore he is placed at the quay's west end
-- (keeper_start, turned to face east along the quay) and walks three strides
-- of his looping walk, the walk's root motion carrying him along, then
-- looks about and idles. The visitor, a second keeper standing beside his
-- path (his waypoint pose plays the idle), is the model nearest to him as
-- he passes, whom his head and eyes turn to. Once the options have turned
-- the details down (his bones then skinned on the processor), the camera's
-- tour teleports him to the quay (keeper_quay) and he walks on from there
-- at once (no blend in from the idle) until the tour moves him again, so
-- the log shows the walk at both levels of detail. When the scene is pushed
-- he idles by the rule his placing record carries, and the log shows how
-- far his head stands turned once his look has found the visitor.

local keeper = { walkedAt = nil, lowDetails = false, lowWalk = false, headTurned = false }

-- A turn of the head (in degrees from its rest) beyond the slight sway it
-- has on its own: his look has turned it.
local HEAD_TURN = 5

local function from(place)
    return world:distance2object("keeper", place)
end

-- The animations his body plays, by name.
local function bodyAnimations(model)
    local names = {}
    for i = 0, model:animation_count() - 1 do
        names[#names + 1] = model:animation_name(i)
    end
    return table.concat(names, " ")
end

-- When the scene has been pushed: the rule his placing record carries
-- plays.
function keeper_entered()
    log("demo: at push the keeper idles by his rule, playing [" .. bodyAnimations(world:object("keeper")) .. "]")
end

-- After the restore.
function keeper_start()
    local model = world:object("keeper")
    local placed = model:teleport("keeper_start", 0)
    model:sequence("[walk x3] [look] [idle x100]")
    keeper.started = true
    keeper.walkedAt = 4
    log("demo: the keeper walks along the quay, placed " .. tostring(placed) .. ", the visitor stands "
        .. string.format("%.3f", world:distance2object("visitor", "keeper_start")) .. " from his start")
end

-- Once the options have made the device again at low details.
function keeper_low_details()
    keeper.lowDetails = true
end

-- Before the camera's tour teleports him: the walk at low details ends.
function keeper_before_teleport()
    if keeper.lowWalk then
        keeper.lowWalk = false
        log("demo: at low details the keeper walked " .. string.format("%.3f", from("keeper_quay"))
            .. " from the quay's point")
    end
end

-- After the tour has teleported him to `place`.
function keeper_teleported(place)
    if keeper.lowDetails and place == "keeper_quay" then
        keeper.lowDetails = false
        keeper.lowWalk = true
        world:object("keeper"):sequence("0[walk x2] [idle x100]")
    end
end

-- Whether the walk at low details has not yet carried him off the quay's
-- point: on a loaded machine a second of the real clock can pass with
-- hardly a frame, so the tour waits for the walk rather than the clock.
function keeper_still_to_walk()
    return keeper.lowWalk and from("keeper_quay") < 0.05
end

-- Whether his body plays nothing that turns his head itself (his look
-- does).
local function headLeftToTheLook(model)
    for i = 0, model:animation_count() - 1 do
        if model:animation_name(i) == "look" then
            return false
        end
    end
    return true
end

-- How long, on the game clock, his body must have played nothing that
-- turns his head before his head's turn is put down to his look: the last
-- pose may still hold an animation just gone.
local LOOK_SETTLE_SECONDS = 0.25

-- A game-clock timer of the settling time starts each time his body is
-- seen free of such an animation; one that rings while his body is still
-- free has settled the look.
function keeper_look_settled(timer)
    if timer:id() == keeper.lookTimer then
        keeper.lookSettled = true
    end
end

-- Each frame of the demo: once his head stands turned while the visitor is
-- within its reach and, for the settling time and two frames at least, no
-- animation of his turns his head, that is logged: his look at the visitor
-- has turned it.
function keeper_frame()
    if not keeper.started or keeper.headTurned then
        return
    end
    local model = world:object("keeper")
    if not headLeftToTheLook(model) then
        keeper.lookTimer = nil
        keeper.lookSettled = false
        return
    end
    if not keeper.lookTimer then
        keeper.lookTimers = (keeper.lookTimers or 0) + 1
        keeper.lookTimer = "keeper_look_" .. keeper.lookTimers
        keeper.lookFrames = 0
        local timer = timersAPI:getGlobal():create(keeper.lookTimer, LOOK_SETTLE_SECONDS)
        if timer then
            timer:setEvent(6, "keeper_look_settled")
        end
    end
    keeper.lookFrames = keeper.lookFrames + 1
    if not keeper.lookSettled or keeper.lookFrames < 2 then
        return
    end
    local head = model:bone_turn("bip01 head")
    local away = world:distance2object("keeper", "visitor")
    if head > HEAD_TURN and away < 2.8 then
        keeper.headTurned = true
        log("demo: the keeper turned his head to the visitor " .. string.format("%.1f", head)
            .. " degrees, his eyes " .. string.format("%.1f", model:bone_turn("eyel"))
            .. ", the visitor " .. string.format("%.3f", away) .. " away")
    end
end

-- Whether his head's turn to the visitor is still to be logged: the end of
-- the tour (the cube made the main character, then the demo's end) waits
-- for the turn rather than the clock.
function keeper_head_still_to_turn()
    return keeper.started and not keeper.headTurned
end

-- Each second of the demo: the walk from his start.
function keeper_second()
    if keeper.walkedAt then
        keeper.walkedAt = keeper.walkedAt - 1
        -- Seconds of the real clock: a loaded machine may not have moved
        -- him yet, and then the log waits for the walk (a few seconds more
        -- at most).
        if keeper.walkedAt == 0 and from("keeper_start") < 0.05 and (keeper.startWaits or 0) < 10 then
            keeper.startWaits = (keeper.startWaits or 0) + 1
            keeper.walkedAt = 1
        end
        if keeper.walkedAt == 0 then
            keeper.walkedAt = nil
            log("demo: the keeper walked " .. string.format("%.3f", from("keeper_start")) .. " from his start")
        end
    end
end
