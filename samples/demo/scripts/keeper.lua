-- The keeper at work: after the restore he is placed at the quay's west end
-- (keeper_start, turned to face east along the quay) and walks three paces
-- of his looping walk, the walk's root motion carrying him along, then
-- looks about and idles. The visitor, a second keeper standing beside his
-- path (his waypoint pose plays the idle), is the model nearest to him as
-- he passes, whom his head and eyes turn to. When the options have turned the details down (the
-- bones skinned on the processor) he walks on again for a second, so the
-- log shows the walk at both levels of detail.

local keeper = { walkedAt = nil, lowAt = nil, lowFrom = nil }

local function fromStart()
    return world:distance2object("keeper", "keeper_start")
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
    keeper.lowFrom = fromStart()
    keeper.lowAt = 1
    world:object("keeper"):sequence("[walk x2] [idle x100]")
end

-- Each second of the demo.
function keeper_second()
    if keeper.walkedAt then
        keeper.walkedAt = keeper.walkedAt - 1
        if keeper.walkedAt == 0 then
            keeper.walkedAt = nil
            log("demo: the keeper walked " .. string.format("%.3f", fromStart()) .. " from his start")
        end
    end
    if keeper.lowAt then
        keeper.lowAt = keeper.lowAt - 1
        if keeper.lowAt == 0 then
            keeper.lowAt = nil
            log("demo: at low details the keeper walked " .. string.format("%.3f", math.abs(fromStart() - keeper.lowFrom))
                .. " in a second")
        end
    end
end
