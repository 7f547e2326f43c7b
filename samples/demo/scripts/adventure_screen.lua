-- The 2D pieces every screen of the adventure is made of (the title, the
-- save slots, the options, the talk's answers, the inventory, the loading
-- and ending screens): plain rectangles of the white map, tinted. Colours
-- are doubled when drawn, so 0.5 shows white as it is.

-- Gives the item's colour new red, green and blue, keeping its alpha.
function adventure_tint(item, r, g, b)
    local colour = item.color
    colour.r, colour.g, colour.b = r, g, b
    item.color = colour
end

-- A rectangle of the white map at (x, y), `width` x `height` on the virtual
-- screen, drawn at `order`, tinted.
function adventure_plate(name, x, y, width, height, order, r, g, b)
    local item = stillframe:create(name)
    item.x, item.y, item.width, item.height = x, y, width, height
    if not item:set("procwhitemap") then
        log("adventure: no texture for " .. name)
    end
    item.order = order
    adventure_tint(item, r, g, b)
    return item
end
