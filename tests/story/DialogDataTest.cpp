// The .dlg reader and writer: the stored layout field by field, round trips
// byte for byte, the label lookup, the XML dump, and one damaged file per
// fault the reader must refuse without keeping anything.
#include "DialogDataFiles.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"
#include "support/LoggedTexts.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using tools::DialogRawWriter;

// Checks the binary form of a dialog package in both directions, from KvDialogData to bytes and
// back to equal data. Input comes from structs filled by hand, from kvdlg text through
// dialogFrom(), and from DialogRawWriter, which lays down fields one by one and so can state false
// counts and lengths. read() returns the number of bytes consumed or a negative number, and
// write() gives -1 for a command it can't store; both explain a failure in the log, which a
// ScopedLogger captures. Label lookup depends on the sorted order kvdlg stores, and a failed read
// must leave the labels already held untouched.
TEST(DialogDataTest, WritesItsFieldsInTheStoredOrder)
{
    // The struct lists kind, delay, object, text, but the file holds delay, object, kind, text, so
    // a writer that followed the member order would fail here.
    DialogCommand voice{DIALOG_COMMAND_VOICE, 0.5f, "keeper", "keeper\\hello"};
    DialogCommand bare{DIALOG_COMMAND_HIDE, 1.0f, "", ""};
    KvDialogData data;
    // In the phrase the first list holds the commands and the second the skip program. In the file
    // each list is preceded by its own count, here 1 and 1.
    data.labels.push_back({"greeting", {{"hello", 1.5f, {voice}, {bare}}}});

    // Phrases before the label's name; in a command the delay, the object,
    // then the kind and the text; empty strings are their lengths alone.
    const std::string expected = DialogRawWriter()
                                     .int32(1)
                                     .int32(1)
                                     .name8("hello")
                                     .float32(1.5f)
                                     .int32(1)
                                     .command(0.5f, "keeper", DIALOG_COMMAND_VOICE, "keeper\\hello")
                                     .int32(1)
                                     .command(1.0f, "", DIALOG_COMMAND_HIDE, "")
                                     .name8("greeting")
                                     .bytes();
    EXPECT_EQ(tools::dialogFileBytes(data), expected);

    MemoryStream stream = memoryStreamOf(expected);
    KvDialogData read;
    // The result is the number of bytes consumed, so equality with the size also proves that
    // nothing is left unread at the end.
    EXPECT_EQ(read.read(stream, "keeper"), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(read.labels, data.labels);
}

TEST(DialogDataTest, RoundTripsByteForByte)
{
    const std::string bytes = dialogBytes(KEEPER_SOURCE);
    ASSERT_FALSE(bytes.empty());
    MemoryStream stream = memoryStreamOf(bytes);
    KvDialogData read;
    ASSERT_EQ(read.read(stream, "keeper"), static_cast<int32_t>(bytes.size()));
    // Getting the same bytes again shows that read() drops no stored field and changes no order.
    EXPECT_EQ(tools::dialogFileBytes(read), bytes);

    // kvdlg lower-cases and sorts the labels; the end program is the last
    // phrase "#end" only.
    ASSERT_EQ(read.labels.size(), 2u);
    // This label comes second in the source; sorting puts it before greeting.
    EXPECT_EQ(read.labels[0].name, "farewell.again");
    const DialogLabel& greeting = read.labels[1];
    EXPECT_EQ(greeting.name, "greeting");
    ASSERT_EQ(greeting.phrases.size(), 3u);
    // Index 1 is the phrase lamp. A negative delay is kept as it stands, unlike a negative count,
    // which the reader refuses.
    EXPECT_EQ(greeting.phrases[1].delay, -1.0f);
    EXPECT_EQ(greeting.phrases[1].skip, (std::vector<DialogCommand>{{DIALOG_COMMAND_ANIM, 0.25f, "speaker", "idle"}}));
    ASSERT_NE(greeting.endPhrase(), nullptr);
    EXPECT_EQ(greeting.endPhrase()->id, "#end");
    // The source line "command 0 voice -" gives an empty object for the dash and an empty text for
    // the field left out.
    EXPECT_EQ(read.labels[0].phrases[0].commands[0], (DialogCommand{DIALOG_COMMAND_VOICE, 0.0f, "", ""}));

    // Here #end is the first of two phrases, so it doesn't count as an end program and the lookup
    // gives null.
    KvDialogData early = dialogFrom("label a\nphrase #end 0\nphrase last 0\n");
    EXPECT_EQ(early.labels[0].endPhrase(), nullptr);
}

TEST(DialogDataTest, RefusesToWriteACommandOfTheInvalidKind)
{
    KvDialogData data = dialogFrom(KEEPER_SOURCE);
    // After sorting, index 1 is greeting, and its phrase 1 is lamp. The package came from valid
    // source, which leaves the added command as the cause of the failure.
    data.labels[1].phrases[1].commands.push_back({DIALOG_COMMAND_INVALID, 0.0f, "speaker", "x"});
    ScopedLogger log;
    MemoryStream out;
    // The bad command sits deep inside a label and a phrase, and its failure must still come out
    // as the result of the outermost write().
    EXPECT_EQ(data.write(out), -1);
    EXPECT_EQ(log->lastText(), "Can't write invalid dialog command");
}

TEST(DialogDataTest, FindsLabelsByBinarySearchOverTheStoredOrder)
{
    // kvdlg stores these as a, b, ba, c.d, the order the search relies on.
    const KvDialogData data = dialogFrom("label b\nlabel ba\nlabel c.d\nlabel a\n");
    // The match is exact. B fails because findLabel() does not fold case, so a caller must pass
    // the name in lower case; c fails although c.d begins with it.
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"a", true}, {"b", true}, {"ba", true}, {"c.d", true}, {"B", false}, {"c", false}, {"", false},
    };
    for (const auto& c : cases) {
        const DialogLabel* const label = data.findLabel(c.name);
        EXPECT_EQ(label != nullptr, c.found) << c.name;
        if (label) {
            EXPECT_EQ(label->name, c.name);
        }
    }

    // A label stored in capitals is never asked for; labels stored out of
    // order are missed by the search.
    KvDialogData stored;
    // A search for zeta starts at the middle label, Alpha, goes right because zeta sorts after it,
    // passes beta and ends, without looking at index 0 where zeta is stored.
    stored.labels = {{"zeta", {}}, {"Alpha", {}}, {"beta", {}}};
    EXPECT_EQ(stored.findLabel("alpha"), nullptr);
    EXPECT_EQ(stored.findLabel("zeta"), nullptr);

    KvDialogData empty;
    MemoryStream none = memoryStreamOf(int32Bytes(0));
    // A count of zero is a valid file: the result is the four bytes of the count itself, and a
    // lookup in the empty list gives null.
    EXPECT_EQ(empty.read(none, "empty"), 4);
    EXPECT_EQ(empty.findLabel("greeting"), nullptr);
}

TEST(DialogDataTest, ExportsItsXmlDump)
{
    // The dash becomes an empty object, which the dump still writes as an empty attribute, and the
    // less-than sign in the skip command's text has to come out escaped.
    const KvDialogData data = dialogFrom("label greeting\nphrase hello 1.5\ncommand 0.5 voice keeper keeper\\hello\n"
                                         "skip 0 script - a<b\n");
    XmlTag root("root");
    // The dump is added as a package element below the tag passed in, so the caller chooses and
    // owns the root.
    data.exportXml(root);
    MemoryStream text;
    ASSERT_GT(root.write(text, 0), 0);
    // Line breaks come before the tags rather than after them, so the text starts with one and
    // ends without.
    EXPECT_EQ(contentsOf(text), "\r\n<root>"
                                "\r\n  <package>"
                                "\r\n    <label id='greeting'>"
                                "\r\n      <phrase id='hello' delay='1.500000'>"
                                "\r\n        <commands>"
                                "\r\n          <cmd name='voice' delay='0.500000' object='keeper'>keeper\\hello</cmd>"
                                "\r\n        </commands>"
                                "\r\n        <skip>"
                                "\r\n          <cmd name='script' delay='0.000000' object=''>a&lt;b</cmd>"
                                "\r\n        </skip>"
                                "\r\n      </phrase>"
                                "\r\n    </label>"
                                "\r\n  </package>"
                                "\r\n</root>");
    // 99 lies outside the kind table, and the name lookup answers with a fixed text instead of
    // null.
    EXPECT_STREQ(dialogCommandKindName(99), "-- invalid command --");
}

// The stored bytes of one phrase alone, with no label or phrase count in front, as
// DialogPhrase::read() takes them.
std::string phraseBytes(const DialogPhrase& phrase)
{
    return DialogRawWriter().phrase(phrase).bytes();
}

TEST(DialogDataTest, RefusesDamagedFilesAndKeepsNothing)
{
    const DialogPhrase hello{"hello", 1.0f, {{DIALOG_COMMAND_VOICE, 0.0f, "keeper", "keeper\\hello"}}, {}};
    const std::string good = dialogBytes(KEEPER_SOURCE);
    // The field is complete in the file, so what the reader must refuse is the length of 128, not
    // missing bytes.
    const std::string longName(128, 'n');
    ScopedLogger log;
    // Counts are held against the bytes present: 1000 labels are refused at the count, outside a
    // label, while 50 phrases fail inside the label that claims them. The overlong text states a
    // length of 500 for the two characters of "hi". Of the two cuts, the first loses the last
    // three bytes, which belong to the name closing the last label, and the second keeps two of
    // the label count's four bytes.
    const struct {
        const char* what;
        std::string bytes;
        bool inLabel; // the failure is met inside a label
    } cases[] = {
        {"negative label count", DialogRawWriter().int32(-1).bytes(), false},
        {"more labels than bytes", DialogRawWriter().int32(1000).int32(0).name8("a").bytes(), false},
        {"negative phrase count", DialogRawWriter().int32(1).int32(-2).name8("a").bytes(), true},
        {"more phrases than bytes", DialogRawWriter().int32(1).int32(50).phrase(hello).name8("a").bytes(), true},
        {"negative command count",
         DialogRawWriter().int32(1).int32(1).name8("p").float32(0).int32(-1).int32(0).name8("a").bytes(), true},
        {"negative skip count",
         DialogRawWriter().int32(1).int32(1).name8("p").float32(0).int32(0).int32(-7).name8("a").bytes(), true},
        {"more skip commands than bytes",
         DialogRawWriter().int32(1).int32(1).name8("p").float32(0).int32(0).int32(9).name8("a").bytes(), true},
        {"label name of 128", DialogRawWriter().int32(1).int32(0).name8(longName).bytes(), true},
        {"phrase id of 128",
         DialogRawWriter().int32(1).int32(1).name8(longName).float32(0).int32(0).int32(0).name8("a").bytes(), true},
        {"command object of 128",
         DialogRawWriter()
             .int32(1)
             .int32(1)
             .name8("p")
             .float32(0)
             .int32(1)
             .command(0, longName, DIALOG_COMMAND_HIDE, "")
             .int32(0)
             .name8("a")
             .bytes(),
         true},
        {"text longer than the file",
         DialogRawWriter()
             .int32(1)
             .int32(1)
             .name8("p")
             .float32(0)
             .int32(1)
             .float32(0)
             .text16("keeper")
             .int32(DIALOG_COMMAND_VOICE)
             .text16("hi", 500)
             .int32(0)
             .name8("a")
             .bytes(),
         true},
        // Kinds index the kind table; the runtime's "done" mark never comes
        // from a file.
        {"command kind past the table",
         DialogRawWriter()
             .int32(1)
             .int32(1)
             .name8("p")
             .float32(0)
             .int32(1)
             .command(0, "keeper", DIALOG_COMMAND_DONE, "")
             .int32(0)
             .name8("a")
             .bytes(),
         true},
        {"negative command kind",
         DialogRawWriter()
             .int32(1)
             .int32(1)
             .name8("p")
             .float32(0)
             .int32(1)
             .command(0, "keeper", -1, "")
             .int32(0)
             .name8("a")
             .bytes(),
         true},
        {"cut inside a label", good.substr(0, good.size() - 3), true},
        {"cut inside the label count", good.substr(0, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        KvDialogData data;
        // Content from before the read, so a reader that cleared or filled labels before it had
        // accepted the whole file would be caught below.
        data.labels.push_back({"kept", {}});
        MemoryStream stream = memoryStreamOf(c.bytes);
        EXPECT_LT(data.read(stream, "keeper"), 0);
        // Stops the test on a wrong size, because the next line needs an element at index 0.
        ASSERT_EQ(data.labels.size(), 1u);
        EXPECT_EQ(data.labels[0].name, "kept");
        // The inner failure logs first, so the package's text comes last, and the label's text,
        // when the fault lies in a label, stands right before it.
        const std::vector<std::string> texts = loggedTexts(log.get());
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "Can't read dialog [keeper]");
        if (c.inLabel) {
            // With a single text the unsigned size() - 2 would wrap to a huge index.
            ASSERT_GE(texts.size(), 2u);
            EXPECT_EQ(texts[texts.size() - 2], "Can't read dialog DATA");
        }
    }
    // The phrase a damaged file was made around reads on its own.
    MemoryStream alone = memoryStreamOf(phraseBytes(hello));
    // Since hello reads back equal, the refusal of the file claiming 50 phrases comes from its
    // count and not from the phrase in it.
    DialogPhrase read;
    EXPECT_GT(read.read(alone), 0);
    EXPECT_EQ(read, hello);
}

} // namespace
} // namespace kv::test
