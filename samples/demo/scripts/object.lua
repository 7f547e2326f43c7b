-- What the scripts read of a model through its Object: the model file it
-- shows, its elements and its action spots, for the keeper and a crate on
-- the quay once the restored scene is up.

local function describe(name)
    local model = world:object(name)
    return name .. " " .. model:model_name() .. ", " .. model:element_count() .. " elements, first "
        .. model:element_name(0) .. ", " .. model:action_count() .. " action(s), first " .. model:action_name(0)
end

function object_start()
    log("demo: objects: " .. describe("keeper") .. "; " .. describe("crate_01"))
end
