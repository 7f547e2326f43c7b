-- A "save name" button on the title screen: clicking it lets the player
-- type a name for the save into the field beside it, through the text input
-- box. The field shows the name with its caret as it is typed; RETURN
-- finishes (the handler logs the name), Esc puts the field back as it was.
-- Nothing types for the player: in a run without one the field stays
-- empty.

local save = { button = nil, field = nil }

local function tinted(name, x, y, width, height, r, g, b)
    local item = stillframe:create(name)
    item.x, item.y, item.width, item.height = x, y, width, height
    if not item:set("procwhitemap") then
        log("demo: no texture for " .. name)
    end
    local colour = item.color
    colour.r, colour.g, colour.b = r, g, b
    item.color = colour
    item.order = 3
    return item
end

function savename_start()
    save.button = tinted("save_name", 40, 240, 160, 40, 0.3, 0.3, 0.4)
    save.button:setEvent(3, "savename_click")
    local label = stillframe:create("save_name_label")
    label.x, label.y, label.width = 52, 250, 136
    label.order = 4
    label:setText("save name", 1, "console.center")
    label:attachImage(save.button)
    -- The field: the name typed shows in white over a dark strip.
    tinted("save_name_back", 40, 288, 320, 40, 0.05, 0.05, 0.1)
    save.field = stillframe:create("save_name_field")
    save.field.x, save.field.y, save.field.width, save.field.height = 48, 296, 304, 24
    save.field.order = 4
    save.field:setText("", 1, "console")
    log("demo: the save name button waits for a click")
end

function savename_click(item)
    unicode_edit.max_length = 24
    -- Path separators have no place in a save's name.
    unicode_edit.disable_symbol = "/\\"
    unicode_edit.onFinish = "savename_finished"
    local started = unicode_edit:edit(save.field, globals:get("demo.save_name"), true)
    log("demo: typing the save name " .. tostring(started) .. ", editing " .. tostring(unicode_edit.enabled))
end

function savename_finished()
    log("demo: the save name is [" .. globals:get("demo.save_name").value .. "]")
end
