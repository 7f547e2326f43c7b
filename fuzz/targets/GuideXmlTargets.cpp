// The guide book's XML: whatever a document holds, the reader takes what it
// understands and every part it answers for stays inside what it read.
#include "FuzzTargets.h"

#include "core/path/PathTable.h"
#include "core/stream/DataStream.h"
#include "ui/XmlData.h"

#include <string_view>

namespace kv::fuzz {
namespace {

// Two chapters of two and one pages, quote entities, a nested element and
// pictures with and without a position.
constexpr std::string_view SEED = R"(<?xml version="1.0"?>
<xml>
  <toc><h2>Contents</h2><ul><li>&ldquo;One&rdquo;</li><li>Two<b>bold</b></li></ul></toc>
  <guide>
    <chapter><h2>First</h2>
      <page><ul><li>a &lsquo;b&rsquo;</li><li>c</li></ul><img src="x" position="left"/><img src="y"/></page>
      <page/>
    </chapter>
    <chapter><page><ul><li>d</li></ul></page></chapter>
  </guide>
</xml>)";

// Every part the script can ask for, through the numbers just around it.
void readEverything(const XmlData& guide)
{
    size_t total = guide.tocHeader().size();
    for (int32_t i = -1; i <= guide.tocEntryCount(); ++i)
        total += guide.tocEntry(i).size();
    for (int32_t chapter = -1; chapter <= guide.chapterCount(); ++chapter)
        total += guide.header(chapter).size() + static_cast<size_t>(guide.pagesInChapter(chapter));
    for (int32_t page = -1; page <= guide.pageCount(); ++page) {
        for (int32_t i = -1; i <= guide.textCount(page); ++i)
            total += guide.text(page, i).size();
        for (int32_t i = -1; i <= guide.imageCount(page); ++i)
            total += guide.imageSource(page, i).size() + guide.imagePosition(page, i).size()
                   + guide.imageStyle(page, i).size();
    }
    (void)total;
}

} // namespace

void fuzzGuideXml(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    PathTable paths;
    XmlData guide(paths);
    if (guide.openText(text, "fuzz.xml"))
        readEverything(guide);
    // A second document adds to the first.
    if (guide.openText(SEED, "seed.xml"))
        readEverything(guide);
}

int32_t writeGuideXmlSeed(DataStream& out)
{
    return out.write(SEED.data(), static_cast<int32_t>(SEED.size()));
}

} // namespace kv::fuzz
