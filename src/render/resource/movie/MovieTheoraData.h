// The data of one movie in its resource entry: its decoder and its own
// stream on the ".ogv" file. The entry's header load only makes the object;
// the file is opened when an instance allocates the movie (TheoraOpen), read
// a block at a time as it plays and closed when the instance lets it go
// (TheoraClose). Instances of one movie share its data and its stream.
#pragma once

#include "core/package/ResourceDB.h"
#include "core/resource/ResourceData.h"
#include "core/stream/MemoryStream.h"
#include "render/resource/movie/TheoraDecoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class ResourceSlot;

class MovieTheoraData final : public ResourceData {
public:
    static constexpr const char* EXTENSION = ".ogv";

    MovieTheoraData(ResourceDB& files, std::string_view name);
    ~MovieTheoraData() override;
    MovieTheoraData(const MovieTheoraData&) = delete;
    MovieTheoraData& operator=(const MovieTheoraData&) = delete;

    // The entry's header reader: the object for the slot's name, nothing
    // read yet; 0.
    [[nodiscard]] static int32_t create(ResourceSlot& slot, std::unique_ptr<MovieTheoraData>& out);

    // The entry goes back to its name: the stream and the decoder go.
    void releaseHeader(const char* name) override;

    // Lets the decoder and its picture go; the stream stays as it is.
    void close();

    const std::string& name() const { return name_; }
    bool streamOpen() const { return view_.open(); }
    DataStream& stream() { return file_; }
    TheoraDecoder& decoder() { return decoder_; }
    const TheoraDecoder& decoder() const { return decoder_; }

private:
    friend bool TheoraOpen(MovieTheoraData& data);
    friend bool TheoraClose(MovieTheoraData& data);

    void closeStream();

    ResourceDB& files_;
    std::string name_;
    TheoraDecoder decoder_;
    ResourceView view_;
    MemoryStream file_;
};

// Opens the movie's own stream on its file. False when the stream is open
// already (a system error: the data is shared and stays as it is) or the
// file is missing, both logged.
[[nodiscard]] bool TheoraOpen(MovieTheoraData& data);
// Closes the stream when it is open. False, logged, when the file can no
// longer be found; the stream is closed all the same.
bool TheoraClose(MovieTheoraData& data);

} // namespace kv
