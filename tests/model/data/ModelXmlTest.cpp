// The XML export of model data, as `kvmodel dump` prints it from the files
// kvmodel writes.
#include "model/data/ModelFiles.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>

namespace kv::test {
namespace {

// Expected text with bare line feeds and no line break at either end. The plane of 2 by 4 lies
// flat, which gives length 2, width 4 and height 0. The elements tag stays empty although the
// source has the element lid.
const char* const SMALL_MODEL_XML = R"(<model type='default'>
  <BBOXsize length='2.0000' height='0.0000' width='4.0000'/>
  <source-position x='1.000000' y='2.000000' z='3.000000'/>
  <action_zone count='1'>
    <open No='0' bone='root'>
      <action2parent>
        <v-x class='Vector' x='1.000000' y='0.000000' z='0.000000'/>
        <v-y class='Vector' x='0.000000' y='1.000000' z='0.000000'/>
        <v-z class='Vector' x='0.000000' y='0.000000' z='1.000000'/>
        <c class='Vector' x='0.000000' y='1.000000' z='0.000000'/>
      </action2parent>
      <spot2action class='Vector' x='0.000000' y='0.000000' z='0.000000'/>
      <size class='Vector' x='1.000000' y='2.000000' z='3.000000'/>
    </open>
  </action_zone>
  <property texture-set='2'>
    <light-rules>
      <morning/>
      <day/>
      <evening>dusk</evening>
      <nighttime/>
    </light-rules>
    <animation-rules rules-count='1'>
      <rule id='idle' animation-count='1'>
        <animation id='stand' speed='1.500000'>
          <flag>loop</flag>
        </animation>
      </rule>
    </animation-rules>
  </property>
  <elements/>
  <lights/>
  <particles>
    <particle No='0' name='smoke' particle='smoke' bone='root'>
      <local>
        <v-x class='Vector' x='1.000000' y='0.000000' z='0.000000'/>
        <v-y class='Vector' x='0.000000' y='1.000000' z='0.000000'/>
        <v-z class='Vector' x='0.000000' y='0.000000' z='1.000000'/>
        <c class='Vector' x='0.000000' y='1.000000' z='0.000000'/>
      </local>
      <size class='Vector' x='1.000000' y='1.000000' z='1.000000'/>
    </particle>
  </particles>
</model>)";

// The animation's flag number 257 is 256 + 1: the low bit prints as the loop tag, and the other is
// the bit without a name.
TEST_F(ModelFileTest, DumpPrintsTheXmlExportOfTheWrittenFiles)
{
    // Flag bit 8 of the rule's animation has no name and no tag.
    std::unique_ptr<KvModelDefault> model = modelFromSource(R"(
position 1 2 3
texture-set 2
lightset evening dusk
rule idle stand 1.5 257
element lid
lod 0 plane 2 4
particle Smoke smoke root 0 1 0 1 1 1
zone open root 0 1 0 1 2 3
)");
    ASSERT_TRUE(model);
    TempDir dir;
    std::string error;
    ASSERT_TRUE(writeModelFiles(*model, dir.file("lid.mh4"), error)) << error;
    // Only the header's path is given; the data file is found beside it under the same name with
    // the .mx4 ending.
    std::string dumped = dumpModelFile(dir.file("lid.mh4"), error);
    ASSERT_TRUE(error.empty()) << error;
    // The dump ends its lines with a carriage return and a line feed. The counts are compared
    // before the carriage returns are removed, because afterwards a missing one could no longer be
    // noticed.
    EXPECT_EQ(std::count(dumped.begin(), dumped.end(), '\r'), std::count(dumped.begin(), dumped.end(), '\n'));
    dumped.erase(std::remove(dumped.begin(), dumped.end(), '\r'), dumped.end());
    EXPECT_EQ(dumped, SMALL_MODEL_XML);
}

// A refused dump returns an empty string and puts the reason in `error`, so each case checks both.
TEST_F(ModelFileTest, DumpRefusesWhatIsNotModelData)
{
    TempDir dir;
    std::string error;
    EXPECT_TRUE(dumpModelFile(dir.file("missing.mh4"), error).empty());
    EXPECT_NE(error.find("can't read"), std::string::npos);
    std::unique_ptr<KvModelDefault> model = modelFromSource("element a\nlod 0 box 1 1 1\n");
    ASSERT_TRUE(model);
    ASSERT_TRUE(writeModelFiles(*model, dir.file("a.mh4"), error)) << error;
    // The data of another model does not fit this header.
    std::unique_ptr<KvModelDefault> other = modelFromSource("element a\nlod 1 box 1 1 1\n");
    // The two sources differ only in the level that holds the box, lod 1 here against lod 0 in the
    // first model.
    ASSERT_TRUE(other);
    ASSERT_TRUE(writeModelFiles(*other, dir.file("b.mh4"), error)) << error;
    std::rename(dir.file("b.mx4").c_str(), dir.file("a.mx4").c_str());
    // The text of the missing file's failure may still be in `error`. Clearing it makes sure that
    // the message checked below comes from this dump.
    error.clear();
    EXPECT_TRUE(dumpModelFile(dir.file("a.mh4"), error).empty());
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
}

} // namespace
} // namespace kv::test
