-- The keeper says his line: voice() starts the voice "keeper_hello" in the
-- scene with its lip-sync track (anims/keeper_hello.trk.txt, made into a
-- .lip by kvanim) and answers the line's length. His lips follow the line
-- each frame while test_voice() holds; once it is over the demo logs for
-- how many frames they moved. The lip-sync tracks of the game are listed
-- through `morphs`.

local voice = { speaking = false, frames = 0 }

-- Once the restored ambient loop has faded in alone (sound.lua).
function voice_start()
    local keeper = world:object("keeper")
    local length = keeper:voice("keeper_hello")
    log(string.format("demo: the keeper says his line, %.2f seconds", length))
    log("demo: lip-sync tracks " .. morphs:count() .. ", first " .. morphs:name(1) .. ", none at 0: "
        .. morphs:name(0))
    voice.speaking = length > 0
end

-- Each frame: the line goes on until the game says the voice is over.
function voice_frame()
    if not voice.speaking then
        return
    end
    if world:object("keeper"):test_voice() then
        voice.frames = voice.frames + 1
    else
        voice.speaking = false
        log("demo: the keeper's lips moved for " .. voice.frames .. " frames of his line")
    end
end
