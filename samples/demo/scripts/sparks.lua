-- Sparks on the title screen: an unseen item over the title panel carries
-- a particle effect that emits from the opaque parts of a mask laid over
-- it, drawn just above the panel.

function sparks_start()
    local item = stillframe:create("title_sparks")
    item.x, item.y, item.width, item.height = 392, 240, 240, 232
    -- Drawn for its effect only: the item itself stays transparent.
    local shown = item:set("procwhitemap")
    local colour = item.color
    colour.a = 0
    item.color = colour
    item.order = 1
    item.particle_order = 2
    item.particle_mask_power = 0.01
    local masked = item:setParticleMask("preview_alpha")
    local sparks = item:setParticle("sparks")
    log("demo: the title's sparks " .. tostring(sparks) .. ", from a mask " .. tostring(masked and shown)
        .. ", emitted from " .. item.particle_x .. "," .. item.particle_y)
end
