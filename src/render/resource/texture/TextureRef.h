// One owner's handle on a named texture: the name it asked for, the sampler
// addressing it wants and the handlers the texture manager attached to it.
// An animated texture is a numbered run of files ("name0000", "name0001",
// ...): frame 0 is the main handler, frame k the frame list's entry k - 1,
// and the owner picks the frame that binds. The reference does not own its
// handlers; the manager does, and counts the references on each.
//
// Life: setup or read; allocate; bind any number of times; release. A
// reference that names no texture (not present) allocates, binds and
// releases as a no-op that succeeds.
#pragma once

#include "render/resource/texture/TextureBindContext.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;
class DXTextureHandler;
class TextureManager;

class TextureRef {
public:
    // Both names hold at most this many characters (a stored name at most
    // one more, its terminator).
    static constexpr size_t NAME_LIMIT = 127;
    static constexpr int32_t STORED_NAME_LIMIT = 128;
    // Allocation flags; the others are handed on to the handler's usage.
    static constexpr uint32_t ALLOCATE_ANIMATED = 0x10000;
    static constexpr uint32_t ALLOCATE_COMPRESSED = 0x20000;
    // Kinds 0 (2D) and 1 (cube); 2 is accepted in stored records only.
    static constexpr int32_t KIND_2D = 0;
    static constexpr int32_t KIND_CUBE = 1;
    static constexpr int32_t KIND_LAST = 2;
    // Results of a read that refuses its record.
    static constexpr int32_t READ_BROKEN = -1;
    static constexpr int32_t READ_EMPTY_NAME = -777;
    // Quality 0, 1, 2: the suffixes "-low", "", "-high".
    static constexpr int32_t QUALITY_COUNT = 3;
    // No animation runs past "name9999".
    static constexpr int32_t FRAME_LIMIT = 10000;

    TextureRef() = default;
    // A reference still attached reports itself (unless release reports are
    // silenced) and lets go of its handlers.
    ~TextureRef();
    TextureRef(const TextureRef&) = delete;
    TextureRef& operator=(const TextureRef&) = delete;

    // Not present, no names, no handlers; the addressing stays.
    void clear();
    // Present, both names `name` in lower case (cut to NAME_LIMIT).
    void setup(std::string_view name, int32_t kind, int32_t addressU, int32_t addressV, uint8_t alpha);
    // Every field of `other` but its handlers, which stay with `other`: for
    // stamping a stored reference into a slot before it is allocated.
    void copy(const TextureRef& other);

    // The presence byte, then the record when present: the bytes read, or a
    // negative result (READ_BROKEN, READ_EMPTY_NAME, or the stream's).
    [[nodiscard]] int32_t read(DataStream& in);
    [[nodiscard]] int32_t readData(DataStream& in);
    // The record without its presence byte: the bytes written or the first
    // negative result.
    [[nodiscard]] int32_t writeData(DataStream& out) const;

    // Attaches the handler(s) of the best candidate name: for each frame,
    // quality and variant first, then the middle quality, then without the
    // variant. False (logged unless quiet) when frame 0 has no file.
    [[nodiscard]] bool allocate(TextureManager& textures, int32_t quality, int32_t variant, uint32_t flags,
        bool check, bool quiet);
    // allocate with the settings' quality, no variant and the check on.
    [[nodiscard]] bool allocateDefault(TextureManager& textures, uint32_t flags, bool quiet);
    // One candidate name: fileName, the frame number when animated, the
    // variant and the quality suffix. True when the manager attached it.
    [[nodiscard]] bool tryAllocate(TextureManager& textures, bool animated, uint32_t flags, int32_t frame,
        int32_t quality, int32_t variant, bool check);
    // Detaches every handler; `unload` releases a texture that loses its
    // last reference (always so for a texture with a movie).
    void release(bool unload);

    // The current handler's texture and this reference's sampler states on
    // stage `stage`, with the filters of sampler kind `samplerKind`.
    void bind(const TextureBindContext& context, int32_t samplerKind, int32_t stage, bool highQuality);
    // bind, for a texture drawn over the screen texel for texel or at a
    // fixed scale of it (the post-processing passes and the items that show
    // their targets): such a footprint is never oblique, so anisotropic
    // filtering would only cost time; it samples linearly instead, whatever
    // the filter level the user chose.
    void bindOverScreen(const TextureBindContext& context, int32_t samplerKind, int32_t stage);
    // bind, after allocating (allocateDefault, not quiet) a present
    // reference that has no handler yet; a texture that is not found leaves
    // the stage as bind leaves it without one.
    void allocateAndBind(const TextureBindContext& context, uint32_t flags, int32_t stage, int32_t samplerKind, bool highQuality);

    bool present() const { return present_; }
    int32_t kind() const { return kind_; }
    int32_t addressU() const { return addressU_; }
    int32_t addressV() const { return addressV_; }
    // The address-mode indices the next bind uses.
    void setAddressing(int32_t u, int32_t v)
    {
        addressU_ = u;
        addressV_ = v;
    }
    uint8_t alpha() const { return alpha_; }
    void setAlpha(uint8_t alpha) { alpha_ = alpha; }
    const std::string& name() const { return name_; }
    const std::string& fileName() const { return fileName_; }
    // Owners may append a suffix to the name looked up (cut to NAME_LIMIT).
    void setFileName(std::string_view fileName);
    DXTextureHandler* handler() const { return handler_; }
    const std::vector<DXTextureHandler*>& frames() const { return frames_; }
    // Frames attached: the main handler and the frame list.
    int32_t frameCount() const { return handler_ ? 1 + static_cast<int32_t>(frames_.size()) : 0; }
    int32_t currentFrame() const { return currentFrame_; }
    void setCurrentFrame(int32_t frame) { currentFrame_ = frame; }
    // The handler currentFrame selects; none past the end of the frames.
    DXTextureHandler* currentHandler() const;

    // The handler in slot `index` (0 the main handler, k frame k), none
    // when empty or past the end; a handler's attach and detach fill and
    // empty the slots (the frame list grows as needed).
    DXTextureHandler* slot(int32_t index) const;
    void setSlot(int32_t index, DXTextureHandler* handler);

private:
    bool present_ = false;
    int32_t kind_ = KIND_2D;
    int32_t addressU_ = 0;
    int32_t addressV_ = 0;
    uint8_t alpha_ = 0;
    std::string name_;
    std::string fileName_;
    DXTextureHandler* handler_ = nullptr;
    std::vector<DXTextureHandler*> frames_;
    int32_t currentFrame_ = 0;
    // The manager that attached the handlers: it says whether release
    // reports are silenced when the reference goes still attached.
    const TextureManager* manager_ = nullptr;
};

} // namespace kv
