// The shader package: body round trips, lookups, loading from disk, the
// refused save, and malformed bodies.
#include "render/resource/shader/Container.h"

#include "core/log/Logger.h"
#include "support/FailingStream.h"
#include "support/PackedSamples.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kv {
namespace {

// Package bodies are put together by hand and compared with what Container reads, writes and
// finds. A body is a 4-byte count followed by the entries: a 2-byte name length, the name, a
// 4-byte data size and the data, with names in rising order of their unsigned bytes. Body builds
// such bytes, test::packed wraps them into a file, and load brings them back for find and share.
// Tables are also filled through insert, without a file. Failures are checked for what they leave
// behind: a block that does not inflate keeps the old table, a malformed body empties it.
std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A missing entry becomes a text of its own, so a failed lookup shows up as an unequal string
// instead of a crash on a null pointer.
std::string dataOf(MemoryStream* stream)
{
    return stream == nullptr ? std::string("<missing>") : test::contentsOf(*stream);
}

// Body bytes built field by field, for well-formed and broken bodies alike.
class Body {
public:
    Body& count(int32_t value) { return raw(&value, 4); }
    // Writes the length that belongs to the text. Cases that need a wrong length call length and
    // data separately.
    Body& name(std::string_view text)
    {
        const auto length = static_cast<uint16_t>(text.size());
        raw(&length, 2);
        bytes_ += text;
        return *this;
    }
    // Writes a name length by itself, so that it can disagree with the bytes that follow.
    Body& length(uint16_t value) { return raw(&value, 2); }
    Body& size(int32_t value) { return raw(&value, 4); }
    Body& data(std::string_view text)
    {
        bytes_ += text;
        return *this;
    }
    // A well-formed entry: its length and size fields are taken from the arguments and so agree
    // with the bytes.
    Body& entry(std::string_view entryName, std::string_view entryData)
    {
        return name(entryName).size(static_cast<int32_t>(entryData.size())).data(entryData);
    }
    // The reference is into this object. After a chain on a temporary Body it must be used or
    // copied before the statement ends.
    const std::string& bytes() const { return bytes_; }

private:
    // Copies the value as it lies in memory, in the machine's own byte order.
    Body& raw(const void* value, size_t n)
    {
        bytes_.append(static_cast<const char*>(value), n);
        return *this;
    }
    std::string bytes_;
};

TEST(Container, BodyRoundTripKeepsEntriesSorted)
{
    Container written("render shaders", 79);
    // Inserted out of order on purpose; the bytes expected below have the names sorted.
    ASSERT_TRUE(written.insert("vs_2_0VS_B", bytesOf("second")));
    ASSERT_TRUE(written.insert("ps_2_0PS_A", bytesOf("first")));
    ASSERT_TRUE(written.insert("vs_2_0VS_", bytesOf("")));
    MemoryStream body;
    const int32_t total = written.writeBody(body);
    EXPECT_EQ(total, body.size());
    EXPECT_EQ(test::contentsOf(body),
        Body().count(3).entry("ps_2_0PS_A", "first").entry("vs_2_0VS_", "").entry("vs_2_0VS_B", "second").bytes());
    // An allowance of 128 for each entry plus 6 + 5 + 0 bytes of data, 395 in all. The body really
    // written takes 62 bytes, so this number must not be used as the exact length.
    EXPECT_EQ(written.bodySize(), 3 * 128 + 11);

    Container read("render shaders", 79);
    // Writing leaves the position at the end; reading from there would find no count.
    body.setPosition(0);
    EXPECT_EQ(read.readBody(body), total);
    ASSERT_EQ(read.count(), 3);
    EXPECT_EQ(read.entry(0).name, "ps_2_0PS_A");
    EXPECT_EQ(dataOf(read.find("vs_2_0VS_B", false)), "second");
    EXPECT_EQ(dataOf(read.find("vs_2_0VS_", false)), "");
}

TEST(Container, LookupsAreExactAndOrderedByUnsignedBytes)
{
    Container package("render shaders", 79);
    for (const char* name : {"b", "a", "ab", "B", "\xE9t\xE9", "z"}) {
        ASSERT_TRUE(package.insert(name, bytesOf(name)));
    }
    std::vector<std::string> order;
    for (int32_t i = 0; i < package.count(); ++i) {
        order.push_back(package.entry(i).name);
    }
    // 0xE9 is 233 and sorts after z at 122. Compared as signed characters it would be negative and
    // come first, and a search relying on the other order would miss names.
    EXPECT_EQ(order, (std::vector<std::string> {"B", "a", "ab", "b", "z", "\xE9t\xE9"}));
    for (const char* name : {"b", "a", "ab", "B", "\xE9t\xE9", "z"}) {
        EXPECT_EQ(dataOf(package.find(name, true)), name);
    }

    // Set up after the lookups that succeed, so the counts below start from zero.
    ScopedLogger log;
    EXPECT_EQ(package.find("A", false), nullptr);
    EXPECT_EQ(package.find("abc", false), nullptr);
    // The second argument decides whether a miss is logged: false has left no record, while the
    // calls with true below add one each.
    EXPECT_EQ(log->recordCount(), 0);
    EXPECT_EQ(package.find("", true), nullptr);
    EXPECT_EQ(log->lastText(), "Container render shaders: can't find resource [] in database");
    // A null name counts as a miss, is logged like the others and gives back null.
    EXPECT_EQ(package.find(nullptr, true), nullptr);
    EXPECT_EQ(log->recordCount(), 2);
    EXPECT_EQ(package.find("Z", true), nullptr);
    EXPECT_EQ(log->lastText(), "Container render shaders: can't find resource [Z] in database");
    // Third record of this logger: the empty name, the null name, then Z.
    EXPECT_EQ(log->record(2).kind, LOG_SYSERROR);
}

TEST(Container, InsertRefusesNamesTheFileCannotHold)
{
    Container package("render shaders", 79);
    ScopedLogger log;
    EXPECT_FALSE(package.insert("", bytesOf("x")));
    // 127 characters is the longest name taken, as the accepted insert below shows; 128 is one too
    // many.
    EXPECT_FALSE(package.insert(std::string(128, 'n'), bytesOf("x")));
    // The length is given because a plain literal would end at the zero byte and pass as the name
    // a.
    EXPECT_FALSE(package.insert(std::string_view("a\0b", 3), bytesOf("x")));
    EXPECT_TRUE(package.insert(std::string(127, 'n'), bytesOf("x")));
    // The same name again is refused even with other data; the first entry stays.
    EXPECT_FALSE(package.insert(std::string(127, 'n'), bytesOf("y")));
    // One record for each of the four refusals and none for the insert that went through.
    EXPECT_EQ(log->recordCount(), 4);
    EXPECT_EQ(package.count(), 1);
}

TEST(Container, NameIsCutTo127Characters)
{
    // Unlike insert, which refuses a name that is too long, the constructor shortens the package's
    // own name.
    const Container package(std::string(200, 'c'), 79);
    EXPECT_EQ(package.name(), std::string(127, 'c'));
    EXPECT_EQ(package.pathSlot(), 79);
    EXPECT_EQ(package.flags(), 0u);
}

class ContainerFile : public testing::Test {
protected:
    // Every call writes to the same file name, so a new body replaces the one before.
    std::string writeFile(const std::string& body, bool compress)
    {
        dir.write("shaders.0050", test::packed(body, compress));
        return dir.file("shaders.0050");
    }

    // Declared first and so destroyed last: the package and the logger are gone before the
    // directory is.
    test::TempDir dir;
    ScopedLogger log;
    Container package {"render shaders", 79};
};

TEST_F(ContainerFile, LoadsPackedAndStoredFiles)
{
    // The second round loads over the table left by the first, so it also shows that a load
    // replaces entries and does not trip over names already there.
    for (const bool compress : {true, false}) {
        SCOPED_TRACE(compress);
        package.setPath(writeFile(Body().count(2).entry("ps_2_0A", "alpha").entry("vs_2_0B", "beta").bytes(),
            compress));
        ASSERT_TRUE(package.load()) << log->lastText();
        EXPECT_EQ(dataOf(package.find("ps_2_0A", true)), "alpha");
        EXPECT_EQ(dataOf(package.find("vs_2_0B", true)), "beta");
    }
    // Loading says nothing unless asked to; the message below appears after load logging is
    // switched on.
    EXPECT_EQ(log->recordCount(), 0);
    package.setLoadLogging(true);
    ASSERT_TRUE(package.load());
    EXPECT_EQ(log->lastText(), "Loaded container render shaders from file [" + package.path() + "]");
}

TEST_F(ContainerFile, LoadedEntriesBorrowBytesThatTheirHoldersKeep)
{
    for (const bool compress : {true, false}) {
        SCOPED_TRACE(compress);
        package.setPath(writeFile(Body().count(2).entry("ps_2_0A", "alpha").entry("vs_2_0B", "beta").bytes(),
            compress));
        ASSERT_TRUE(package.load()) << log->lastText();
        // These pointers belong to the package's table and are not to be used once it is cleared
        // or loaded again.
        MemoryStream* alpha = package.find("ps_2_0A", true);
        MemoryStream* beta = package.find("vs_2_0B", true);
        ASSERT_NE(alpha, nullptr);
        ASSERT_NE(beta, nullptr);
        // The entry's stream is a view of bytes held elsewhere, so finding an entry copies no
        // data.
        EXPECT_FALSE(alpha->ownsBuffer());
        EXPECT_FALSE(beta->ownsBuffer());
        // The distance is checked for the stored file alone, where entries lie as they do in the
        // body. An inflated package may place its data differently.
        if (!compress) {
            // A stored body is borrowed where the file has them: "alpha",
            // then the next name's length, name and size.
            EXPECT_EQ(beta->data() - alpha->data(), 5 + 2 + 7 + 4);
        }

        // Must be taken while beta is still valid. The blob then holds on to the bytes through the
        // clear and through the load of another file, when the stream itself is gone.
        const ContainerBlob kept = package.share(*beta);
        package.clear();
        package.setPath(writeFile(Body().count(1).entry("x", "other").bytes(), compress));
        ASSERT_TRUE(package.load());
        EXPECT_EQ(std::string(kept.bytes.begin(), kept.bytes.end()), "beta");
    }
}

TEST_F(ContainerFile, AnInflatedPackageKeepsEachRepeatedEntryOnce)
{
    // Large entries (past the store's block share) and small ones alike.
    const std::string large = test::compressible(300 * 1024);
    // Same length as the first large text and different at the last byte, so entries that match in
    // size and in nearly all their content still have to be told apart.
    const std::string otherLarge = large.substr(0, large.size() - 1) + "!";
    package.setPath(writeFile(Body()
                                  .count(6)
                                  .entry("a", "alpha")
                                  .entry("b", "beta")
                                  .entry("c", "alpha")
                                  .entry("d", large)
                                  .entry("e", otherLarge)
                                  .entry("f", large)
                                  .bytes(),
        true));
    ASSERT_TRUE(package.load()) << log->lastText();
    // The data member is a reference. The strings made from the literals live as long as the
    // array, because brace initialisation of an aggregate extends them.
    const struct {
        const char* name;
        const std::string& data;
        const char* sharedWith;
    } expected[] = {
        {"a", "alpha", "c"}, {"b", "beta", nullptr}, {"d", large, "f"}, {"e", otherLarge, nullptr}};
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.name);
        MemoryStream* found = package.find(entry.name, true);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(dataOf(found), entry.data);
        // Equal addresses prove that the data is stored once; comparing the contents would pass
        // for two copies as well.
        if (entry.sharedWith != nullptr) {
            EXPECT_EQ(found->data(), package.find(entry.sharedWith, true)->data());
        }
    }
    // The counterpart: entries whose data differ must not end up at the same address.
    EXPECT_NE(package.find("b", true)->data(), package.find("a", true)->data());
    EXPECT_NE(package.find("e", true)->data(), package.find("d", true)->data());
    EXPECT_EQ(log->recordCount(), 0);
}

TEST_F(ContainerFile, ABlockThatDoesNotInflateLeavesTheTable)
{
    const std::string body = Body().count(2).entry("a", test::compressible(4000)).entry("b", "beta").bytes();
    const std::string good = test::packed(body);
    // Puts a new header before the same compressed data, so that nothing but the declared unpacked
    // size changes.
    const auto withHeader = [&](uint32_t unpackedSize) {
        return test::headerBytes(PACKED_ZLIB, static_cast<uint32_t>(good.size() - PackedBlockHeader::SIZE),
                   unpackedSize) +
            good.substr(PackedBlockHeader::SIZE);
    };
    std::string corrupt = good;
    // Twenty bytes into the compressed data, past the block header, which stays as it was.
    corrupt[PackedBlockHeader::SIZE + 20] = static_cast<char>(corrupt[PackedBlockHeader::SIZE + 20] ^ 0x5A);
    std::string badChecksum = good;
    // A zlib stream ends with its checksum, so changing the last byte leaves the compressed data
    // itself intact.
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"corrupt data", corrupt},
        {"a bad checksum", badChecksum},
        {"more data than the header declares", withHeader(static_cast<uint32_t>(body.size() - 1))},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        package.clear();
        // A marker for the old table: if the failed load had touched the entries, the lookup at
        // the end of the round would miss it.
        ASSERT_TRUE(package.insert("old", bytesOf("entry")));
        dir.write("broken", testCase.file);
        package.setPath(dir.file("broken"));
        EXPECT_FALSE(package.load());
        EXPECT_EQ(log->lastText(), "Container render shaders: Can't read data from file [" + dir.file("broken") + "]");
        // The cause is logged first and the container's own message after it, which is why this
        // one is second from the end.
        EXPECT_EQ(log->record(log->recordCount() - 2).text, "Can't decompress memory stream data");
        EXPECT_EQ(dataOf(package.find("old", true)), "entry");
    }

    // A header that declares more than the data holds reads what is there.
    dir.write("long", withHeader(static_cast<uint32_t>(body.size() + 100)));
    package.setPath(dir.file("long"));
    // Too large a declared size is accepted while too small a one is refused: the entries are read
    // from the bytes that really came out.
    ASSERT_TRUE(package.load()) << log->lastText();
    EXPECT_EQ(dataOf(package.find("b", true)), "beta");
    // A load that succeeds replaces the table, so the marker from the last round is gone.
    EXPECT_EQ(package.find("old", false), nullptr);
}

TEST(Container, ASharedInsertedEntryOutlivesTheTable)
{
    Container package("render shaders", 79);
    ASSERT_TRUE(package.insert("a", bytesOf("alpha")));
    // This entry was put in by insert and not loaded from a file; share must keep its bytes alive
    // in the same way.
    const ContainerBlob kept = package.share(*package.find("a", true));
    package.clear();
    EXPECT_EQ(std::string(kept.bytes.begin(), kept.bytes.end()), "alpha");
}

TEST_F(ContainerFile, AnEmptyTableLoadsAndMissesEverything)
{
    package.setPath(writeFile(Body().count(0).bytes(), true));
    ASSERT_TRUE(package.load());
    // A count of zero is a valid package and not an error, and lookups in it just miss.
    EXPECT_EQ(package.count(), 0);
    EXPECT_EQ(package.find("vs_2_0VS", false), nullptr);
}

TEST_F(ContainerFile, LoadFailuresSayWhichStepFailed)
{
    package.setPath(dir.file("missing"));
    EXPECT_FALSE(package.load());
    EXPECT_EQ(log->lastText(), "Container render shaders: Can't open source file [" + dir.file("missing") + "]");
    EXPECT_EQ(log->record(log->recordCount() - 1).kind, LOG_SYSERROR);

    // The file can be opened but holds nothing to read, so the message differs from that of a
    // missing file.
    dir.write("empty", "");
    package.setPath(dir.file("empty"));
    EXPECT_FALSE(package.load());
    EXPECT_EQ(log->lastText(), "Container render shaders: Can't read data from file [" + dir.file("empty") + "]");

    // Both bodies are packed properly, so unpacking succeeds and reading the entries is what
    // fails. Cutting two bytes leaves beta with a size of 4 and just two bytes of data.
    const std::string good = Body().count(2).entry("a", "alpha").entry("b", "beta").bytes();
    for (const std::string& broken : {std::string("not a package at all"), good.substr(0, good.size() - 2)}) {
        package.setPath(writeFile(broken, true));
        EXPECT_FALSE(package.load());
        EXPECT_EQ(log->lastText(), "Container render shaders: Can't read data from memory file");
        EXPECT_EQ(package.count(), 0);
    }
}

TEST_F(ContainerFile, SaveIsRefusedAndLeavesTheFile)
{
    const std::string packedBytes = test::packed(Body().count(1).entry("a", "alpha").bytes());
    dir.write("shaders.0050", packedBytes);
    package.setPath(dir.file("shaders.0050"));
    ASSERT_TRUE(package.load());
    // Makes the table differ from the file, so an actual save would change the bytes compared
    // below.
    ASSERT_TRUE(package.insert("b", bytesOf("beta")));
    EXPECT_FALSE(package.save());
    // Two records for one refusal: first the reason, then the container's message with the path.
    ASSERT_EQ(log->recordCount(), 2);
    EXPECT_EQ(log->record(0).text, "Stream save not possible in release exe");
    EXPECT_EQ(log->record(0).kind, LOG_ERROR);
    EXPECT_EQ(log->record(1).text, "Container render shaders: Can't write data to file [" + package.path() + "]");
    EXPECT_EQ(log->record(1).kind, LOG_SYSERROR);
    EXPECT_EQ(dir.read("shaders.0050"), packedBytes);
    // The package does not report itself as modified after the refused save, even though b exists
    // only in memory.
    EXPECT_FALSE(package.modified());
}

TEST_F(ContainerFile, WriterMakesFilesTheLoaderReads)
{
    Container written("render shaders", 79);
    ASSERT_TRUE(written.insert("vs_2_0VS", bytesOf(test::compressible(5000))));
    // Neither folder is made by this test before the write.
    const std::string path = dir.file("out/sub/shaders.0050");
    ASSERT_TRUE(writeContainerFile(written, path, true));
    package.setPath(path);
    ASSERT_TRUE(package.load());
    EXPECT_EQ(dataOf(package.find("vs_2_0VS", false)), test::compressible(5000));
    // Smaller than its single entry's 5000 bytes, so the data was really compressed.
    EXPECT_LT(dir.read("out/sub/shaders.0050").size(), 5000u);
}

struct MalformedBody {
    const char* what;
    std::string bytes;
    int32_t claimedSize = 0; // the size the stream reports, when not 0
};

// A memory stream that reports more bytes than it holds, as a damaged or
// hostile source may: a count is only checked against the reported size.
class ClaimingStream final : public DataStream {
public:
    ClaimingStream(const std::string& bytes, int32_t claimedSize)
        : memory_(test::memoryStreamOf(bytes)), claimedSize_(claimedSize)
    {
    }
    bool reserve(int32_t n) override { return memory_.reserve(n); }
    int32_t write(const void* bytes, int32_t n) override { return memory_.write(bytes, n); }
    int32_t read(void* bytes, int32_t n) override { return memory_.read(bytes, n); }
    int32_t tell() override { return memory_.tell(); }
    int32_t setPosition(int32_t position) override { return memory_.setPosition(position); }
    // The one call that may report something false; the rest go to the real stream, so a read past
    // the true end still comes up short.
    int32_t size() override { return claimedSize_ != 0 ? claimedSize_ : memory_.size(); }

private:
    MemoryStream memory_;
    int32_t claimedSize_;
};

TEST(Container, RefusesMalformedBodies)
{
    // The last count is (2147483647 - 4) / 6 = 357913940: 4 bytes for the count itself and 6 for
    // an entry's length and size fields. It just fits the claimed size, so the check on the count
    // lets it through and the reading has to fail at the missing entries.
    const MalformedBody cases[] = {
        {"no count", ""},
        {"count cut off", std::string("\x01\x00", 2)},
        {"negative count", Body().count(-1).bytes()},
        {"count past the data", Body().count(1000).entry("a", "x").bytes()},
        {"name longer than 127", Body().count(1).length(128).data(std::string(128, 'n')).size(0).bytes()},
        {"name cut off", Body().count(1).length(10).data("abc").bytes()},
        {"name holding a zero byte", Body().count(1).entry(std::string_view("a\0b", 3), "x").bytes()},
        {"names out of order", Body().count(2).entry("b", "x").entry("a", "y").bytes()},
        {"the same name twice", Body().count(2).entry("a", "x").entry("a", "y").bytes()},
        {"negative data size", Body().count(1).name("a").size(-5).bytes()},
        {"data size past the end", Body().count(1).name("a").size(1 << 30).data("xyz").bytes()},
        {"data cut off", Body().count(2).entry("a", "x").name("b").size(8).data("1234").bytes()},
        {"second entry missing", Body().count(2).entry("a", "xxxxxxxx").bytes()},
        // Every claimed entry made up front would take tens of gigabytes.
        {"count claiming 357 million entries", Body().count((INT32_MAX - 4) / 6).entry("a", "x").bytes(), INT32_MAX},
    };
    for (const MalformedBody& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Container package("render shaders", 79);
        // An entry from before, so that the count of 0 at the end shows the table was emptied and
        // not merely never filled.
        ASSERT_TRUE(package.insert("old", bytesOf("entry")));
        ClaimingStream stream(testCase.bytes, testCase.claimedSize);
        ScopedLogger log;
        EXPECT_LT(package.readBody(stream), 0);
        EXPECT_EQ(package.count(), 0);
    }
}

TEST(Container, StreamFailuresArePassedOn)
{
    const std::string body = Body().count(2).entry("a", "alpha").entry("b", "beta").bytes();
    // Each round moves the failure one call further along, so that it strikes at different points
    // of the body.
    for (int32_t goodCalls = 0; goodCalls < 8; ++goodCalls) {
        SCOPED_TRACE(goodCalls);
        Container package("render shaders", 79);
        test::FailingStream reading(body, goodCalls, -7);
        // The stream's own code must come back unchanged, not a general error of the container.
        EXPECT_EQ(package.readBody(reading), -7);

        // These inserts also rely on the failed read having left no entries: a name still in the
        // table would be refused as a duplicate.
        ASSERT_TRUE(package.insert("a", bytesOf("alpha")));
        ASSERT_TRUE(package.insert("b", bytesOf("beta")));
        // A different code from the one used for reading, so the two results cannot be mistaken
        // for each other.
        test::FailingStream writing(goodCalls, -9);
        EXPECT_EQ(package.writeBody(writing), -9);
    }
}

} // namespace
} // namespace kv
