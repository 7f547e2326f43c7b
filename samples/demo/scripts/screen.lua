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
    log("demo: " .. stillframe:count() .. " items on the screen, the window is "
        .. window.width .. "x" .. window.height)
end
