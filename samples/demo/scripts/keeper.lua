-- The keeper at work: after the restore he is placed at the quay's west end
-- (keeper_start, turned to face east along the quay) and walks three strides
-- of his looping walk, the walk's root motion carrying him along, then
-- looks about and idles. The visitor, a second keeper standing beside his
-- path (his waypoint pose plays the idle), is the model nearest to him as
-- he passes, whom his head and eyes turn to. Once the options have turned
-- the details down (his bones then skinned on the processor), the camera's
-- tour teleports him to the quay (keeper_quay) and he walks on from there
-- at once (no blend in from the idle) until the tour moves him again, so
-- the log shows the walk at both levels of detail.

local keeper = { walkedAt = nil, lowDetails = false, lowWalk = false }

local function from(place)
    return world:distance2object("keeper", place)
end

-- After the restore.
function keeper_start()
    local model = world:object("keeper")
    local placed = model:teleport("keeper_start", 0)
    model:sequence("[walk x3] [look] [idle x100]")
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

-- Each second of the demo.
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
