-- The keeper talks with the visitor in the adventure (adventure.lua calls
-- the hooks below). Once the quay is in, his action item "talk" is switched
-- on, so the pointer rests on him; a click walks the visitor to him as to a
-- crate, and at the walk's end the keeper turns his head to the visitor and
-- greets him: the dialog "keeper_talk" (dialogs/keeper_talk.txt, compiled
-- by kvdlg) plays its label "greeting", his voice keeper\hello with a
-- subtitle, as the scene's main dialog, whose alias "speaker" looks at the
-- visitor until the talk ends. Then the visitor's answers stand at the foot of the screen as
-- clickable items in the title's menu style. "Where is the oil can?" plays
-- the label "oil", whose script call "reveal crate_02" (dlg_reveal) records
-- in the lighthouse quest which crate holds the can and marks that crate;
-- "Goodbye" plays "goodbye", after which he looks about again. While he
-- talks, clicks in the scene walk nobody.

local talk = { stage = nil, dialogs = {}, items = {}, made = false, labelled = false }

local DIALOG = "keeper_talk"
local QUEST = "lighthouse"

-- What the keeper says in each label; his recording is the same for all.
local LINES = {
    greeting = "Keeper: Evening, stranger. The lamp went dark last night, and I am too old for the stairs.",
    oil = "Keeper: The oil can? I left it in the crate in the middle, by the lantern.",
    goodbye = "Keeper: Mind the rain on the quay.",
}

-- The visitor's answers, top to bottom: the item's name, its label and the
-- dialog label it plays.
local ANSWERS = {
    { name = "adventure_keeper_ask_oil", label = "Where is the oil can?", plays = "oil" },
    { name = "adventure_keeper_goodbye", label = "Goodbye", plays = "goodbye" },
}
local ANSWER_X, ANSWER_Y, ANSWER_WIDTH, ANSWER_HEIGHT, ANSWER_PITCH = 232, 600, 560, 44, 56
local ANSWER_ORDER = 6

-- The subtitle over the answers, made the first time.
local function subtitle(text)
    local label = talk.labelled and stillframe:get("adventure_keeper_subtitle")
        or stillframe:create("adventure_keeper_subtitle")
    talk.labelled = true
    label.x, label.y, label.width = 32, 540, 960
    label.order = ANSWER_ORDER + 1
    label:setText(text, 1, "console.center")
    label.visible = text ~= "" and adventure_subtitles_on()
end

local function makeAnswers()
    for index, answer in ipairs(ANSWERS) do
        local y = ANSWER_Y + (index - 1) * ANSWER_PITCH
        local button = stillframe:create(answer.name)
        button.x, button.y, button.width, button.height = ANSWER_X, y, ANSWER_WIDTH, ANSWER_HEIGHT
        if not button:set("procwhitemap") then
            log("adventure: no texture for " .. answer.name)
        end
        button.order = ANSWER_ORDER
        adventure_tint(button, 0.25, 0.3, 0.4)
        button:setEvent(0, "adventure_keeper_answer_over")
        button:setEvent(1, "adventure_keeper_answer_out")
        button:setEvent(3, "adventure_keeper_answer_click")
        local label = stillframe:create(answer.name .. "_text")
        label.x, label.y, label.width = ANSWER_X + 8, y + 12, ANSWER_WIDTH - 16
        label.order = ANSWER_ORDER + 1
        label:setText(answer.label, 1, "console.center")
        -- The button takes its label's clicks.
        label:attachImage(button)
        talk.items[#talk.items + 1] = button
        talk.items[#talk.items + 1] = label
    end
    talk.made = true
end

local function showAnswers(shown)
    if shown and not talk.made then
        makeAnswers()
    end
    for _, item in ipairs(talk.items) do
        item.visible = shown
    end
    if shown then
        for _, answer in ipairs(ANSWERS) do
            adventure_tint(stillframe:get(answer.name), 0.25, 0.3, 0.4)
        end
    end
end

-- The dialog of a label, made the first time and played again after.
local function dialogOf(label)
    local name = DIALOG .. "." .. label
    local dialog = talk.dialogs[label]
    if dialog and dlg:test(name) then
        return dialog
    end
    -- The greeting is the scene's main dialog, whose looks the models
    -- follow: the keeper's head stays turned to the visitor while they
    -- talk.
    if label == "greeting" then
        dialog = dlg:createMain(name)
    else
        dialog = dlg:create(name)
    end
    if not dialog then
        log("adventure: the keeper's dialog " .. name .. " was not made")
        return nil
    end
    dialog:alias("keeper", "speaker", "visitor")
    dialog.onStarted = "adventure_keeper_dialog_started"
    dialog.onFinished = "adventure_keeper_dialog_finished"
    dialog.onSubtitleStarted = "adventure_keeper_subtitle_on"
    dialog.onSubtitleFinished = "adventure_keeper_subtitle_off"
    talk.dialogs[label] = dialog
    return dialog
end

local function play(label)
    local dialog = dialogOf(label)
    talk.stage = "speaking"
    talk.label = label
    local played = dialog ~= nil and dialog:play(1)
    if not played then
        log("adventure: the keeper's " .. label .. " does not play")
        talk.stage = nil
    end
    return played
end

-- Once the quay is in: the pointer can rest on the keeper.
function adventure_keeper_ready()
    quest:setAction(QUEST, "keeper:talk", 0)
    talk.stage = nil
    log("adventure: the keeper can be talked to, his action item talk " .. quest:getAction(QUEST, "keeper:talk"))
end

-- Whether the keeper's talk holds the clicks in the scene.
function adventure_keeper_talking()
    return talk.stage ~= nil
end

-- The visitor's walk has ended at `target`: at the keeper, he talks.
-- True when the keeper was the target.
function adventure_keeper_walk_ended(target)
    if target ~= "keeper" then
        return false
    end
    if talk.stage ~= nil then
        return true
    end
    local keeper = world:object("keeper")
    -- His own look about would turn his head away again.
    -- His idle alone, looping, as a plain sequence: an idle sequence
    -- wants two animations or more to choose among.
    keeper:sequence("[idle]")
    log("adventure: the keeper turns to the visitor, "
        .. string.format("%.3f", world:distance2object("keeper", "visitor")) .. " away, and greets him "
        .. tostring(play("greeting")))
    return true
end

function adventure_keeper_dialog_started(name)
    log("adventure: the keeper's dialog [" .. name .. "] starts")
end

function adventure_keeper_subtitle_on(name, group, voice)
    local line = LINES[talk.label] or ""
    subtitle(line)
    log("adventure: the keeper says " .. group .. "\\" .. voice .. ", the subtitle reads \"" .. line .. "\"")
end

function adventure_keeper_subtitle_off(name, group, voice)
    subtitle("")
end

function adventure_keeper_dialog_finished(name)
    -- A voice that never started leaves its subtitle up.
    subtitle("")
    if talk.stage ~= "speaking" then
        return
    end
    log("adventure: the keeper's dialog [" .. name .. "] is over")
    if talk.label == "goodbye" then
        if talk.dialogs.greeting then
            talk.dialogs.greeting:aim("speaker", "none")
        end
        world:object("keeper"):sequence_idle("[idle] [look]")
        talk.stage = nil
        log("adventure: the visitor leaves the keeper, click where he should go")
        return
    end
    talk.stage = "answering"
    showAnswers(true)
    log("adventure: the keeper waits for an answer, " .. #ANSWERS .. " answers shown")
end

function adventure_keeper_answer_over(item)
    if talk.stage == "answering" then
        adventure_tint(item, 0.9, 0.75, 0.3)
        log("adventure: " .. item:getName() .. " lit under the pointer")
    end
end

function adventure_keeper_answer_out(item)
    adventure_tint(item, 0.25, 0.3, 0.4)
end

function adventure_keeper_answer_click(item)
    if talk.stage ~= "answering" then
        return
    end
    for _, answer in ipairs(ANSWERS) do
        if answer.name == item:getName() then
            log("adventure: the visitor answers \"" .. answer.label .. "\", the keeper's head turned "
                .. string.format("%.1f", world:object("keeper"):bone_turn("bip01 head")) .. " degrees to him")
            soundManager:gPlay(SoundManager.Effect, nil, "click##")
            showAnswers(false)
            play(answer.plays)
            return
        end
    end
end

-- The oil-can line's script call: the quest records which crate holds the
-- can (the object "oil_can", state 1: the keeper told where it is, its
-- mode the crate), and that crate is marked in the scene.
function dlg_reveal(full, data, crate)
    quest:setMode(QUEST, "oil_can", crate)
    quest:setState(QUEST, "oil_can", 1)
    local model = world:object(crate)
    if model then
        model:highlight(true)
    end
    log("adventure: the keeper tells the oil can is in " .. crate .. ": quest " .. quest.name .. ", oil_can state "
        .. quest:getState(QUEST, "oil_can") .. " in [" .. quest:getMode(QUEST, "oil_can") .. "], its lid "
        .. quest:getAction(QUEST, crate .. ":open"))
end

-- Esc leaves the talk: the answers and the subtitle go, the dialog stops.
function adventure_keeper_leave()
    if talk.stage == nil then
        return
    end
    local dialog = talk.label and talk.dialogs[talk.label]
    if dialog and dialog:isPlay() then
        dialog:stop()
    end
    if talk.dialogs.greeting then
        talk.dialogs.greeting:aim("speaker", "none")
    end
    talk.stage, talk.label = nil, nil
    showAnswers(false)
    subtitle("")
    log("adventure: the talk with the keeper is left")
end
