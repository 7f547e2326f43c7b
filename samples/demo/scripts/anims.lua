-- The animations the packages hold, as the script class Animations lists
-- them: the shared set's groups (name prefixes up to the first dot), and
-- the names of the villagers' group.

function anims_start()
    local groups = {}
    for i = 0, animations:group_count() - 1 do
        groups[#groups + 1] = animations:group_name(i)
    end
    log("demo: animations shared " .. tostring(animations.shared) .. ", " .. #groups .. " groups: "
        .. table.concat(groups, " "))
    local villagers = animations:find_group("villager_tom")
    animations.group = villagers
    local names = {}
    for i = 0, animations:count() - 1 do
        names[#names + 1] = animations:name(i)
    end
    log("demo: animation group [" .. animations.group .. "] holds " .. table.concat(names, " "))
    animations.group = ""
end
