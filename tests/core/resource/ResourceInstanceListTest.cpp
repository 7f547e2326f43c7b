/*
 * Exercises the two list-release helpers on their own, without a manager. One prints a heading and
 * a line for each owner left, the other a single count; both then empty the array, and the last
 * argument silences the text but not the release.
 */
#include "NamedOwner.h"
#include "core/resource/ResourceInstanceList.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ResourceInstanceList, EmptyOwnerListReleasesSilently)
{
    ScopedLogger log;
    DynArray<ResourceOwner*> owners;
    releaseOwnerList(owners, "model", "door", "object", false);
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(ResourceInstanceList, ReportsEveryOwnerLeftIncludingEmptyPlaces)
{
    ScopedLogger log;
    test::NamedOwner chair("chair01");
    DynArray<ResourceOwner*> owners;
    ASSERT_TRUE(owners.append(&chair));
    // A null place still counts: it is printed as NULL under its index, which makes three records,
    // the heading and two lines.
    ASSERT_TRUE(owners.append(nullptr));

    releaseOwnerList(owners, "model", "chair", "object", false);
    ASSERT_EQ(log->recordCount(), 3);
    EXPECT_EQ(log->record(0).text, "Resource model [chair] has lost references to object(s):");
    EXPECT_EQ(log->record(0).channel, LOG_CHANNEL_RESOURCES);
    EXPECT_EQ(log->record(1).text, " [0]->chair01");
    EXPECT_EQ(log->record(1).kind, LOG_INFO);
    EXPECT_EQ(log->record(2).text, " [1]->NULL");
    EXPECT_TRUE(owners.empty());
    // The storage itself is given back, not just the count set to zero.
    EXPECT_EQ(owners.data(), nullptr);
}

TEST(ResourceInstanceList, QuietReleaseFreesWithoutReports)
{
    ScopedLogger log;
    test::NamedOwner chair("chair01");
    DynArray<ResourceOwner*> owners;
    ASSERT_TRUE(owners.append(&chair));
    DynArray<int32_t> instances;
    ASSERT_TRUE(instances.append(7));

    releaseOwnerList(owners, "model", "chair", "object", true);
    releaseInstanceArray(instances, true);
    EXPECT_EQ(log->recordCount(), 0);
    EXPECT_TRUE(owners.empty());
    EXPECT_TRUE(instances.empty());
}

TEST(ResourceInstanceList, InstanceArrayReportsItsCount)
{
    ScopedLogger log;
    DynArray<int32_t> instances;
    // An empty array says nothing, so the message below can only come from the second call.
    releaseInstanceArray(instances, false);
    EXPECT_EQ(log->recordCount(), 0);

    ASSERT_TRUE(instances.append(1));
    ASSERT_TRUE(instances.append(2));
    releaseInstanceArray(instances, false);
    EXPECT_EQ(log->lastText(), "Found 2 unreferenced instanced. Require release");
    EXPECT_EQ(instances.capacity(), 0);
}

} // namespace
} // namespace kv
