#include "sound/SoundFixture.h"

#include "core/stream/MemoryStream.h"
#include "platform/audio/AudioDevice.h"

namespace kv::test {

void SoundFixture::addSound(const std::string& folder, const std::string& name, const PcmSound& sound)
{
    const std::vector<uint8_t> bytes = encodeVorbis(sound);
    ASSERT_FALSE(bytes.empty());
    addBytes(folder, name, std::string(bytes.begin(), bytes.end()));
}

void SoundFixture::addBytes(const std::string& folder, const std::string& name, const std::string& bytes)
{
    game_.loose(folder + "/" + name + ".ogg", bytes);
}

void SoundFixture::openGame(const std::string& settingsText)
{
    ASSERT_TRUE(game_.build());
    ASSERT_TRUE(game_.open());
    if (!settingsText.empty()) {
        MemoryStream stream;
        ASSERT_EQ(stream.write(settingsText.data(), static_cast<int32_t>(settingsText.size())),
                  static_cast<int32_t>(settingsText.size()));
        stream.setPosition(0);
        ASSERT_GE(settings_.parse(stream, false), 0);
    }
    auto factory = [this](std::unique_ptr<platform::AudioDevice>& device) {
        auto output = std::make_unique<platform::NullAudioOutput>(512);
        output_ = output.get();
        device = std::make_unique<platform::AudioDevice>(std::move(output));
        return platform::DS_OK;
    };
    sound_ = std::make_unique<SoundCore>(factory);
    sound_->setHost(&host_);
    sound_->setResources(game_.db.get());
    readSoundSettings(settings_, *sound_);
    // Full volume, so levels read straight.
    for (auto& pair : sound_->volumes().pairs)
        pair = {1.0f, 1.0f};
}

void SoundFixture::startSound()
{
    ASSERT_TRUE(sound_->initialize());
}

bool SoundFixture::logged(const std::string& text)
{
    return countLogged(text) > 0;
}

int SoundFixture::countLogged(const std::string& text)
{
    int count = 0;
    for (int32_t i = 0; i < game_.log->recordCount(); ++i) {
        if (game_.log->record(i).text.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

} // namespace kv::test
