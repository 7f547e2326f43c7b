-- The keeper's guide book (keeper.xml beside game.ini), read through QGuide:
-- the chapters are counted and the first page's first text shows in a 2D
-- item under the title.

function guide_start()
    if not QGuide:open("keeper") then
        log("demo: the guide could not be read")
        return
    end
    local text = QGuide:getText(1, 1)
    log("demo: guide of " .. QGuide:getChptrCount() .. " chapters, " .. QGuide:getPageCountInChptr(1)
        .. " pages in the first, headed [" .. QGuide:getHeader(1) .. "], page 1 says: " .. text)
    local page = stillframe:create("guide_page")
    page.x, page.y, page.width = 160, 736, 560
    page:setText(text, 0.75, "console")
end
