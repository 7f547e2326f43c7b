-- The demo's 2D layer: a few items over the 3D shapes, placed on the
-- 1024 x 768 virtual screen whatever the window's size. Item colours are
-- doubled when drawn, so 0.5 shows a texture as it is.

local function place(name, texture, x, y, width, height)
    local item = stillframe:create(name)
    item.x, item.y, item.width, item.height = x, y, width, height
    if not item:set(texture) then
        log("demo: no texture " .. texture .. " for " .. name)
    end
    return item
end

function screen_start()
    -- A plain picture in the top-left corner.
    place("plain", "preview_dds", 16, 16, 160, 120)
    -- The same photo as the shapes show, through the alpha of another picture.
    local masked = place("masked", "preview_photo", 192, 16, 160, 120)
    masked:setMask("preview_alpha")
    -- A turned picture, about a point right of its centre.
    local turned = place("turned", "preview_dds", 16, 600, 128, 128)
    turned.angle = 30
    turned.rx = 16
    -- Its drop shadow, four units right and down, half dark.
    turned.shadow_dx, turned.shadow_dy = 4, 4
    local shadow = turned.shadow_color
    shadow.a = 0.5
    turned.shadow_color = shadow
    -- A red, half-transparent panel drawn over the others.
    local panel = place("panel", "procwhitemap", 64, 560, 320, 96)
    local colour = panel.color
    colour.r, colour.g, colour.b, colour.a = 0.5, 0.1, 0.1, 0.5
    panel.color = colour
    panel.order = 1
    -- The photo again in black and white, and in sepia at three quarters:
    -- post effects drawn by the shader package's pixel programs.
    local grey = place("grey", "preview_photo", 368, 16, 160, 120)
    if not grey:setEffect("bw") then
        log("demo: no black-and-white effect")
    end
    grey.power = 1
    local sepia = place("sepia", "preview_photo", 544, 16, 160, 120)
    if not sepia:setEffect("sepia") then
        log("demo: no sepia effect")
    end
    sepia.power = 0.75
    -- A loose picture beside the game, imported by name.
    if world:importExternalTexture("badge.png") then
        place("badge", "badge", 928, 16, 80, 80)
    end
    -- The lighthouse movie, looping; its ambient sound fades in with it.
    place("lighthouse", "lighthouse_loop", 752, 560, 256, 192)
    -- The picture of the first listed save, once the game has shown it in
    -- the first save slot (empty until then).
    place("save", "procSaveScreenShot0", 720, 16, 160, 120)
    -- The water's reflection: the scene seen from below its water plane.
    place("mirror", "ProcMirror", 848, 176, 160, 120)
    title_start()
    log("demo: " .. stillframe:count() .. " items on the screen, the window is "
        .. window.width .. "x" .. window.height)
end

-- The title screen: three shadowed buttons that light up under the pointer
-- and log their clicks, a panel behind them fading in and out, and a strip of four
-- cells stepping along.
local BUTTONS = {"title_start", "title_load", "title_quit"}
local title_fades = 0

local function tint(item, r, g, b)
    local colour = item.color
    colour.r, colour.g, colour.b = r, g, b
    item.color = colour
end

function title_over(item)
    tint(item, 0.9, 0.8, 0.3)
end

function title_out(item)
    tint(item, 0.3, 0.3, 0.4)
end

function title_click(item)
    log("demo: clicked " .. item:getName())
    sound_click()
end

-- Each completed fade starts the other; the first one shown is logged.
function title_panel_faded(item)
    title_fades = title_fades + 1
    if title_fades == 1 then
        log("demo: the title panel faded in on the game clock")
    end
    if item.visible and item.color.a >= 1 then
        item:setEffect(Image.Hide, 2)
    else
        item:setEffect(Image.Show, 2)
    end
end

function title_start()
    local panel = place("title_panel", "procwhitemap", 392, 240, 240, 232)
    tint(panel, 0.1, 0.1, 0.2)
    panel.order = 2
    local colour = panel.color
    colour.a = 0
    panel.color = colour
    panel:setEvent(6, "title_panel_faded")
    panel:setEffect(Image.Show, 1)
    for i, name in ipairs(BUTTONS) do
        local button = place(name, "procwhitemap", 432, 200 + 72 * i, 160, 48)
        button.order = 3
        -- A half-dark drop shadow, four units right and down.
        button.shadow_dx, button.shadow_dy = 4, 4
        local shadow = button.shadow_color
        shadow.a = 0.5
        button.shadow_color = shadow
        title_out(button)
        button:setEvent(0, "title_over")
        button:setEvent(1, "title_out")
        button:setEvent(3, "title_click")
    end
    -- The game's name over the panel, centred in the "console" font.
    local title = stillframe:create("title_name")
    title.x, title.y, title.width = 312, 196, 400
    title.order = 3
    title:setText("Bellmoray", 1, "console.center")
    log(string.format("demo: the title name is %.0f wide in the console font, %.0f high",
        title:textWidth(), title.height))
    -- Four cells side by side, one shown at a time, four a second.
    local strip = place("title_strip", "preview_dds", 656, 272, 64, 64)
    strip.order = 3
    strip.anim_frames, strip.anim_speed = 4, 4
    strip:setEffect(Image.Animate, 1e9)
end
