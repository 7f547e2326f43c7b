-- Sparks on the title screen: an unseen item over the title panel carries
-- a particle effect that emits from the opaque parts of a mask laid over
-- it, drawn just above the panel. The title screen's description
-- (screens.title.sf in globals.vars) makes it.

function sparks_start()
    local item = stillframe:get("title_sparks")
    log(string.format("demo: the title's sparks drawn at order %d from a mask of power %.2f, emitted from %s,%s",
        item.particle_order, item.particle_mask_power, item.particle_x, item.particle_y))
end
