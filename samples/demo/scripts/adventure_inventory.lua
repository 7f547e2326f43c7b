-- What the visitor carries in the adventure. The list lives in the global
-- variables adventure.inventory (item names joined by commas) and
-- adventure.held (the item he holds to use on a thing), so that a save
-- keeps it and a new game starts empty.

local function cell(name)
    return globals:get("adventure." .. name)
end

local function items()
    local list = {}
    for item in string.gmatch(cell("inventory").value or "", "[^,]+") do
        list[#list + 1] = item
    end
    return list
end

local function store(list)
    cell("inventory").value = table.concat(list, ",")
end

function adventure_inventory_items()
    return items()
end

function adventure_inventory_has(item)
    for _, carried in ipairs(items()) do
        if carried == item then
            return true
        end
    end
    return false
end

-- Adds the item once; true when it was not carried before.
function adventure_inventory_add(item)
    if adventure_inventory_has(item) then
        return false
    end
    local list = items()
    list[#list + 1] = item
    store(list)
    log("adventure: the inventory gets " .. item .. ", " .. #list .. " item(s)")
    return true
end

-- Removes the item (and lets go of it when held); true when it was carried.
function adventure_inventory_remove(item)
    local list, kept = items(), {}
    for _, carried in ipairs(list) do
        if carried ~= item then
            kept[#kept + 1] = carried
        end
    end
    if #kept == #list then
        return false
    end
    store(kept)
    if adventure_inventory_held() == item then
        cell("held").value = ""
    end
    log("adventure: the inventory loses " .. item .. ", " .. #kept .. " item(s)")
    return true
end

-- The item the visitor holds to use on the next thing he walks to; nil
-- for none.
function adventure_inventory_held()
    local held = cell("held").value or ""
    if held == "" then
        return nil
    end
    return held
end

function adventure_inventory_hold(item)
    if item ~= nil and not adventure_inventory_has(item) then
        return false
    end
    cell("held").value = item or ""
    log("adventure: the visitor holds " .. (item or "nothing"))
    return true
end
