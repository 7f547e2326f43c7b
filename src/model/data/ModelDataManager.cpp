/*
 * Forwards the resource steps of one model to the KvModel it owns, from header through data and
 * allocation to release. Without a model, readData and allocate report failure, while the
 * releasing and refreshing calls do nothing.
 */
#include "model/data/ModelDataManager.h"

#include "core/log/Logger.h"
#include "model/data/MeshRuntime.h"

namespace kv {

int32_t KvModelData::create(DataStream& stream, std::unique_ptr<KvModelData>& out)
{
    auto created = std::make_unique<KvModelData>();
    // The manager logs the failure with the resource's name.
    const int32_t result = KvModel::readHeader(stream, created->model_, "");
    // Ownership passes only on success; after a failed read the new object is destroyed on return.
    if (result >= 0)
        out = std::move(created);
    return result;
}

int32_t KvModelData::readData(DataStream& stream, int32_t mode)
{
    (void)mode;
    return model_ ? model_->read(stream, false, "") : -1;
}

void KvModelData::releaseData()
{
    if (model_)
        model_->unloadData();
}

bool KvModelData::allocate(const char* name)
{
    if (!model_ || !model_->allocate(name))
        return false;
    if (meshRuntime().settings.logResources())
        logger().info("Model data [%s] allocated", name);
    return true;
}

void KvModelData::deallocate(int32_t mode)
{
    (void)mode;
    if (model_)
        (void)model_->deallocate("");
}

void KvModelData::deallocateDebug()
{
    if (model_)
        (void)model_->dropAllocation();
}

void KvModelData::refresh()
{
    if (model_)
        model_->refresh();
}

void KvModelData::releaseHeader(const char* name)
{
    (void)name;
    if (model_)
        (void)model_->release();
    // Comes after release(), which still needs the object; from here model() returns null.
    model_.reset();
}

} // namespace kv
