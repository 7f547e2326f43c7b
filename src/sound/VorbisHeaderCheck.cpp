/*
 * Walks an Ogg file page by page and checks the Vorbis setup header of the logical streams in it,
 * so that a broken one is refused before a decoder builds tables from it. Pages go to a
 * StreamHeaders by serial number; it puts the packets together, takes the channel count from the
 * first and hands the third to SetupCheck. That class reads the packet bit by bit through
 * PacketBits, in the order the fields are stored, and keeps the counts that later sections refer
 * to. Faults travel back as text, and an empty string means none was found.
 */
#include "sound/VorbisHeaderCheck.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace kv {
namespace {

constexpr int IDENTIFICATION_PACKET = 1;
constexpr int SETUP_PACKET = 5;
// The bytes 0x42, 0x43, 0x56 in file order: bits are read lowest first, so the first byte ends up
// lowest.
constexpr long CODEBOOK_SYNC = 0x564342;
// Bytes handed to the page reader at a time.
constexpr size_t FEED_BYTES = 64 * 1024;

std::string numbered(const char* what, long index)
{
    return std::string(what) + " " + std::to_string(index);
}

// The width needed to write a value: 0 for 0, 3 for 7, 4 for 8.
int bitsFor(uint32_t value)
{
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The largest r whose dim-th power is at most `entries`: the number of
// values per dimension of a lattice codebook.
int64_t latticeValues(int64_t entries, int64_t dimensions)
{
    if (dimensions < 1 || entries < 1)
        return 0;
    // Leaving as soon as the power passes `entries` keeps it small: entries come from a 24-bit
    // field, so one more multiplication still fits in 64 bits.
    auto fits = [&](int64_t r) {
        int64_t power = 1;
        for (int64_t i = 0; i < dimensions; ++i) {
            power *= r;
            if (power > entries)
                return false;
        }
        return true;
    };
    // The floating-point root is only a first guess and may land just below a whole number. The
    // cube root of 27 could come out as 2.999 and be cut to 2; the loops below correct the guess
    // in either direction with whole-number arithmetic, giving 3.
    auto r = static_cast<int64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / static_cast<double>(dimensions))));
    r = std::max<int64_t>(r, 1);
    while (r > 1 && !fits(r))
        --r;
    while (fits(r + 1))
        ++r;
    return r;
}

// Bits of one packet; a read past its end marks the reader as ended.
class PacketBits {
public:
    PacketBits(const unsigned char* bytes, long size) : size_(size)
    {
        oggpack_readinit(&buffer_, const_cast<unsigned char*>(bytes), size);
    }
    long read(int bits)
    {
        if (bits == 0)
            return 0;
        // Checked before reading, so callers get 0 and not the library's -1. The mark stays:
        // bitsLeft() is 0 from then on and later reads also give 0, which is why loops over counts
        // from the packet test ended().
        if (bitsLeft() < bits) {
            ended_ = true;
            return 0;
        }
        return oggpack_read(&buffer_, bits);
    }
    void skip(int64_t bits)
    {
        if (bitsLeft() < bits) {
            ended_ = true;
            return;
        }
        while (bits > 0) {
            // The library takes the distance as an int, while a codebook's values can span more
            // bits than that holds, so long skips go in steps.
            const int step = static_cast<int>(std::min<int64_t>(bits, 1 << 24));
            oggpack_adv(&buffer_, step);
            bits -= step;
        }
    }
    int64_t bitsLeft() const { return ended_ ? 0 : int64_t{size_} * 8 - oggpack_bits(&buffer_); }
    bool ended() const { return ended_; }

private:
    // oggpack_bits takes a pointer it does not write through.
    mutable oggpack_buffer buffer_{};
    long size_;
    bool ended_ = false;
};

// The code lengths of a codebook's entries must describe a whole prefix
// code (Kraft's sum exactly one), or one entry of one bit. The decoder
// cannot build its tables from any other lengths, and a stream that it
// then tries to make ready a second time decodes through a codebook it
// had cleared: that is where it divides by zero.
class CodeLengths {
public:
    // Adds `count` codes of one length to the sum, in units of 2 to the power -32. Lengths 1, 2
    // and 2 add 2^31, 2^30 and 2^30, which is exactly WHOLE. A length must be 1 to 32 whenever the
    // count is above zero.
    void add(long length, long count)
    {
        // Also guards the shift below: once the packet has ended, the ordered form can arrive with
        // a length of 33, but then its count is 0.
        if (count <= 0)
            return;
        used_ += count;
        single_ = length;
        sum_ += static_cast<uint64_t>(count) << (32 - length);
    }
    // A codebook with no used entry passes too. The last length added stands for the whole book
    // only when a single entry is used, hence the test of used_ beside it.
    bool formACode() const { return used_ == 0 || sum_ == WHOLE || (used_ == 1 && single_ == 1); }

private:
    static constexpr uint64_t WHOLE = uint64_t{1} << 32;
    uint64_t sum_ = 0;
    long used_ = 0;
    long single_ = 0;
};

// What later sections need to know of a codebook; its place in books_ is the number they name it
// by.
struct Codebook {
    int dimensions = 0;
    int lookupType = 0;
};

// Each section method starts where the one before it stopped and must consume exactly its own
// bits, so their order is fixed and a field may not be left unread. Sections also depend on
// earlier ones: floors and residues look up books_, mappings use the floor and residue counts, and
// modes use the mapping count.
class SetupCheck {
public:
    SetupCheck(const ogg_packet& packet, int channels)
        : bits_(packet.packet, packet.bytes), channels_(channels)
    {
    }

    std::string run()
    {
        if (bits_.read(8) != SETUP_PACKET)
            return "the third header is not a setup header";
        // Steps over the six signature bytes that follow the packet type.
        bits_.skip(6 * 8);
        std::string fault = codebooks();
        if (fault.empty())
            fault = timeDomain();
        if (fault.empty())
            fault = floors();
        if (fault.empty())
            fault = residues();
        if (fault.empty())
            fault = mappings();
        if (fault.empty())
            fault = modes();
        if (fault.empty() && bits_.read(1) != 1)
            fault = "the setup header has no framing bit";
        // Tested last and given precedence, because zeros read past the end can look like some
        // other fault.
        if (bits_.ended())
            return "the setup header ends early";
        return fault;
    }

private:
    // A codebook that decodes vectors: it must have dimensions (the decoder
    // divides by them) and, for the residues' stages and LSP floors, values.
    std::string vectorBook(long book, const char* user, long index, bool needsValues)
    {
        // A book number read past the end is a meaningless 0, so no codebook is blamed for it;
        // run() reports the early end.
        if (bits_.ended())
            return {};
        const std::string prefix = numbered(user, index) + " ";
        if (book < 0 || static_cast<size_t>(book) >= books_.size())
            return prefix + "names " + numbered("codebook", book) + ", which does not exist";
        if (books_[static_cast<size_t>(book)].dimensions < 1)
            return prefix + "decodes vectors with " + numbered("codebook", book) + ", which has no dimensions";
        if (needsValues && books_[static_cast<size_t>(book)].lookupType == 0)
            return prefix + "decodes vectors with " + numbered("codebook", book) + ", which has no values";
        return {};
    }

    std::string codebooks()
    {
        // Counts here are stored less one, so a stored 0 means one codebook. The same holds for
        // the other sections.
        const long count = bits_.read(8) + 1;
        for (long i = 0; i < count && !bits_.ended(); ++i) {
            if (bits_.read(24) != CODEBOOK_SYNC && !bits_.ended())
                return numbered("codebook", i) + " has no sync pattern";
            Codebook book;
            book.dimensions = static_cast<int>(bits_.read(16));
            const long entries = bits_.read(24);
            CodeLengths lengths;
            if (bits_.read(1) == 0) {
                const bool sparse = bits_.read(1) != 0;
                // Every entry takes at least one bit: a count beyond the
                // packet is refused before it is walked.
                if (entries > bits_.bitsLeft())
                    return numbered("codebook", i) + " counts more entries than the header holds";
                for (long e = 0; e < entries && !bits_.ended(); ++e) {
                    // In a sparse book a flag bit tells whether the entry is used; an unused one
                    // has no length and adds nothing to the sum.
                    if (!sparse || bits_.read(1))
                        lengths.add(bits_.read(5) + 1, 1);
                }
            } else {
                // Runs of entries of growing lengths; a length beyond 32
                // bits is refused, which also bounds runs of none.
                long length = bits_.read(5) + 1;
                for (long entry = 0; entry < entries && !bits_.ended(); ++length) {
                    // The run is stored in just enough bits to hold the number of entries still
                    // open: with 8 left that is 4 bits, enough for 0 to 8.
                    const long run = bits_.read(bitsFor(static_cast<uint32_t>(entries - entry)));
                    if (!bits_.ended() && (length > 32 || run > entries - entry))
                        return numbered("codebook", i) + " has lengths that do not fit its entries";
                    lengths.add(length, run);
                    entry += run;
                }
            }
            if (!bits_.ended() && !lengths.formACode())
                return numbered("codebook", i) + " has code lengths that do not form a prefix code";
            book.lookupType = static_cast<int>(bits_.read(4));
            if (book.lookupType > 2)
                return numbered("codebook", i) + " has " + numbered("lookup type", book.lookupType);
            if (book.lookupType != 0) {
                bits_.skip(32 + 32);
                const int valueBits = static_cast<int>(bits_.read(4)) + 1;
                (void)bits_.read(1);
                // Type 1 stores one list of values shared by all dimensions, type 2 a value for
                // each dimension of each entry. With 81 entries of 4 dimensions that is 3 values
                // against 324.
                const int64_t values = book.lookupType == 1 ? latticeValues(entries, book.dimensions)
                                                            : int64_t{entries} * book.dimensions;
                // Compared with what the packet can still hold before anything is skipped, so an
                // inflated count is reported against its codebook.
                if (values > bits_.bitsLeft() / valueBits)
                    return numbered("codebook", i) + " has more values than the header holds";
                bits_.skip(values * valueBits);
            }
            books_.push_back(book);
        }
        return {};
    }

    std::string timeDomain()
    {
        const long count = bits_.read(6) + 1;
        for (long i = 0; i < count && !bits_.ended(); ++i) {
            if (bits_.read(16) != 0)
                return "the setup header has a time-domain transform";
        }
        return {};
    }

    // Type 0 names a list of codebooks that must decode vectors. Type 1 sorts its partitions into
    // classes, and each class names codebooks that are used for single numbers, so there it is
    // enough that they exist.
    std::string floors()
    {
        floorCount_ = bits_.read(6) + 1;
        for (long i = 0; i < floorCount_ && !bits_.ended(); ++i) {
            const long type = bits_.read(16);
            if (type == 0) {
                bits_.skip(8 + 16 + 16 + 6 + 8);
                const long books = bits_.read(4) + 1;
                for (long b = 0; b < books && !bits_.ended(); ++b) {
                    const std::string fault = vectorBook(bits_.read(8), "floor", i, true);
                    if (!fault.empty())
                        return fault;
                }
            } else if (type == 1) {
                const long partitions = bits_.read(5);
                std::vector<int> partitionClass;
                int classes = 0;
                for (long p = 0; p < partitions; ++p) {
                    partitionClass.push_back(static_cast<int>(bits_.read(4)));
                    // Classes are described up to the highest number used: partitions of classes 0
                    // and 2 make three descriptions, with class 1 among them.
                    classes = std::max(classes, partitionClass.back() + 1);
                }
                std::vector<int> classDimensions;
                for (int c = 0; c < classes && !bits_.ended(); ++c) {
                    classDimensions.push_back(static_cast<int>(bits_.read(3)) + 1);
                    const long subclasses = bits_.read(2);
                    // The extra codebook is stored only when the class has subclasses; the short
                    // circuit keeps the reader in step when it has none.
                    bool missing = subclasses && bits_.read(8) >= static_cast<long>(books_.size());
                    // Book numbers are stored plus one, so 0 means no book and becomes -1, which
                    // passes. The read stands before `|| missing` so that its bits are consumed
                    // even after a bad number was seen.
                    for (long s = 0; s < (1L << subclasses); ++s)
                        missing = bits_.read(8) - 1 >= static_cast<long>(books_.size()) || missing;
                    if (missing && !bits_.ended())
                        return numbered("floor", i) + " names a codebook that does not exist";
                }
                // The class loop may have stopped early and left classDimensions short, so the
                // partitions must not index it after the packet has ended.
                if (bits_.ended())
                    return {};
                (void)bits_.read(2);
                const int rangeBits = static_cast<int>(bits_.read(4));
                // Each partition holds as many positions as its class has dimensions, each
                // rangeBits wide: 3 dimensions at 7 bits skip 21 bits.
                for (long p = 0; p < partitions && !bits_.ended(); ++p)
                    bits_.skip(int64_t{rangeBits} * classDimensions[static_cast<size_t>(partitionClass[static_cast<size_t>(p)])]);
            } else if (!bits_.ended()) {
                return numbered("floor", i) + " has " + numbered("type", type);
            }
        }
        return {};
    }

    std::string residues()
    {
        residueCount_ = bits_.read(6) + 1;
        for (long i = 0; i < residueCount_ && !bits_.ended(); ++i) {
            const long type = bits_.read(16);
            if (type > 2)
                return numbered("residue", i) + " has " + numbered("type", type);
            bits_.skip(24 + 24 + 24);
            const long classifications = bits_.read(6) + 1;
            const long classBook = bits_.read(8);
            // All the cascades are stored before the first book number, so they are collected here
            // and walked afterwards.
            std::vector<long> cascades;
            for (long c = 0; c < classifications; ++c) {
                const long low = bits_.read(3);
                const long high = bits_.read(1) ? bits_.read(5) : 0;
                // Each set bit is a stage with a codebook of its own. A low part of 5 and a high
                // part of 2 give 21, which names books for stages 0, 2 and 4.
                cascades.push_back(high << 3 | low);
            }
            // The classification book needs dimensions but no values, unlike the books of the
            // stages.
            std::string fault = vectorBook(classBook, "residue", i, false);
            for (const long cascade : cascades) {
                for (int stage = 0; stage < 8 && fault.empty(); ++stage) {
                    if (cascade & (1L << stage))
                        fault = vectorBook(bits_.read(8), "residue", i, true);
                }
            }
            if (!fault.empty())
                return fault;
        }
        return {};
    }

    std::string mappings()
    {
        mappingCount_ = bits_.read(6) + 1;
        for (long i = 0; i < mappingCount_ && !bits_.ended(); ++i) {
            if (bits_.read(16) != 0)
                return numbered("mapping", i) + " is not of type 0";
            const long submaps = bits_.read(1) ? bits_.read(4) + 1 : 1;
            if (bits_.read(1)) {
                const long steps = bits_.read(8) + 1;
                // Wide enough for the highest channel number, so it can also hold numbers that do
                // not exist: 6 channels take 3 bits, which reach 7. With one channel the width is
                // 0, both numbers read as 0, and the coupling is refused because they are equal.
                const int channelBits = bitsFor(static_cast<uint32_t>(channels_ - 1));
                for (long s = 0; s < steps && !bits_.ended(); ++s) {
                    const long magnitude = bits_.read(channelBits);
                    const long angle = bits_.read(channelBits);
                    if (!bits_.ended() && (magnitude == angle || magnitude >= channels_ || angle >= channels_))
                        return numbered("mapping", i) + " couples channels " + std::to_string(magnitude) + " and " +
                               std::to_string(angle);
                }
            }
            if (bits_.read(2) != 0 && !bits_.ended())
                return numbered("mapping", i) + " has reserved bits set";
            // With a single submap the channels' choices are not stored, so reading them would put
            // the reader out of step.
            if (submaps > 1) {
                for (int c = 0; c < channels_; ++c) {
                    if (bits_.read(4) >= submaps && !bits_.ended())
                        return numbered("mapping", i) + " names a submap that does not exist";
                }
            }
            for (long s = 0; s < submaps && !bits_.ended(); ++s) {
                (void)bits_.read(8);
                if (bits_.read(8) >= floorCount_ && !bits_.ended())
                    return numbered("mapping", i) + " names a floor that does not exist";
                if (bits_.read(8) >= residueCount_ && !bits_.ended())
                    return numbered("mapping", i) + " names a residue that does not exist";
            }
        }
        return {};
    }

    // Ends the chain of references: a mode names a mapping, whose floors and residues have been
    // checked already.
    std::string modes()
    {
        const long count = bits_.read(6) + 1;
        for (long i = 0; i < count && !bits_.ended(); ++i) {
            (void)bits_.read(1);
            if ((bits_.read(16) != 0 || bits_.read(16) != 0) && !bits_.ended())
                return numbered("mode", i) + " has an unknown window or transform";
            if (bits_.read(8) >= mappingCount_ && !bits_.ended())
                return numbered("mode", i) + " names a mapping that does not exist";
        }
        return {};
    }

    PacketBits bits_;
    int channels_;
    std::vector<Codebook> books_;
    long floorCount_ = 0;
    long residueCount_ = 0;
    long mappingCount_ = 0;
};

// One logical stream while its headers come in.
struct StreamHeaders {
    ogg_stream_state state{};
    int packets = 0;
    int channels = 0;
    bool vorbis = true;

    explicit StreamHeaders(int serial) { ogg_stream_init(&state, serial); }
    ~StreamHeaders() { ogg_stream_clear(&state); }
    StreamHeaders(const StreamHeaders&) = delete;
    StreamHeaders& operator=(const StreamHeaders&) = delete;

    // The packets that have come in; "" while nothing is wrong.
    std::string takePackets(long link)
    {
        ogg_packet packet;
        while (vorbis && packets < 3) {
            const int result = ogg_stream_packetout(&state, &packet);
            if (result == 0)
                break;
            // The library reports a gap in the data this way; the next call goes on with the
            // packets after it.
            if (result < 0)
                continue;
            const int index = packets++;
            if (index == 0) {
                // The length is tested first, which keeps the signature and the channel byte at
                // index 11 inside the packet. A stream that fails here is another codec's and is
                // dropped without a fault.
                if (packet.bytes < 16 || packet.packet[0] != IDENTIFICATION_PACKET ||
                    std::memcmp(packet.packet + 1, "vorbis", 6) != 0) {
                    vorbis = false;
                    break;
                }
                channels = packet.packet[11];
                if (channels < 1)
                    return numbered("link", link) + " has no channels";
            } else if (index == 2) {
                // The packet at index 1, the comments, is counted but not looked into.
                const std::string fault = SetupCheck(packet, channels).run();
                if (!fault.empty())
                    return numbered("link", link) + ": " + fault;
            }
        }
        return {};
    }
    bool done() const { return !vorbis || packets >= 3; }
};

} // namespace

// Scans to the end of the file, so the links of a chained file are checked as well, and stops at
// the first fault. An empty result speaks for the setup headers that came in complete; a file
// without a Vorbis stream gives one too.
std::string checkVorbisHeaders(std::span<const uint8_t> file)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // Keyed by serial number, as the pages of several streams may be interleaved.
    std::map<int, std::unique_ptr<StreamHeaders>> open;
    std::string fault;
    long links = 0;
    size_t fed = 0;
    ogg_page page;
    while (fault.empty()) {
        const int result = ogg_sync_pageout(&sync, &page);
        // The reader skipped bytes that are no page; asking again makes it search on from there.
        if (result < 0)
            continue;
        if (result == 0) {
            if (fed >= file.size())
                break;
            const size_t bytes = std::min(FEED_BYTES, file.size() - fed);
            char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes));
            if (!buffer)
                break;
            std::memcpy(buffer, file.data() + fed, bytes);
            (void)ogg_sync_wrote(&sync, static_cast<long>(bytes));
            fed += bytes;
            continue;
        }
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            // A page that begins a stream starts afresh even if its serial number is already held,
            // because a later link may use the same number.
            open[serial] = std::make_unique<StreamHeaders>(serial);
            ++links;
        }
        const auto found = open.find(serial);
        // Pages of streams whose headers are done end up here, so audio data is framed but not
        // decoded.
        if (found == open.end())
            continue;
        StreamHeaders& stream = *found->second;
        if (ogg_stream_pagein(&stream.state, &page) == 0)
            fault = stream.takePackets(links - 1);
        // Removing the entry destroys the object `stream` refers to, so this must stay the last
        // use of it.
        if (stream.done())
            open.erase(found);
    }
    ogg_sync_clear(&sync);
    return fault;
}

} // namespace kv
