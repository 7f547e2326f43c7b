// Model data: the shared, read-only description of a model kind, loaded from
// a header file (.mh4, everything but the vertices) and a data file (.mx4,
// the vertices and indices of every mesh).
//
// Header file: u32 magic 0xFA840097, u32 type, u32 header word, the 48-byte
// source pose, then the type's body in header form.
//
// Type 0 is the mesh model of this folder; types 1 (sprites) and 2 (path
// grids) belong to other code, which the application registers through
// setKinds, as it does the reader of light records (the lights are the
// scene's).
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "model/ModelLodRanges.h"
#include "model/data/ModelLight.h"

#include <cstdint>
#include <memory>

namespace kv {

class DataStream;
class ObjectContext;
class RenderObject;
class XmlTag;
class KvModel;

// What the application adds to the model code: the model kinds it cannot make
// itself and the reader of light records.
struct ModelKinds {
    // A model of type 1 or 2, or null.
    std::unique_ptr<KvModel> (*create)(int32_t type) = nullptr;
    ModelLightReader readLight = nullptr;
    // Makes the light data entry `entryName` hold the light when it holds
    // none yet; false (reported) when the entry still holds no light. Null:
    // there is nothing to register lights with.
    bool (*registerLight)(const char* entryName, const ModelLight& light) = nullptr;
};

class KvModel {
public:
    static constexpr uint32_t HEADER_MAGIC = 0xFA840097;
    static constexpr int32_t TYPE_DEFAULT = 0;
    static constexpr int32_t TYPE_SPRITE = 1;
    static constexpr int32_t TYPE_GRID = 2;

    KvModel();
    KvModel(const KvModel&) = delete;
    KvModel& operator=(const KvModel&) = delete;
    virtual ~KvModel();

    virtual int32_t type() const = 0;
    // The body in header form (header true) or data form: bytes read or the
    // first negative result.
    [[nodiscard]] virtual int32_t read(DataStream& stream, bool header, const char* resourceName) = 0;
    [[nodiscard]] virtual int32_t write(DataStream& stream, bool header) const = 0;
    // What the resource does when it drops its data: the meshes keep what
    // they read (a later data read fills the same streams).
    virtual void unloadData() {}
    // Adds the "model" tag below parent.
    virtual void exportXml(XmlTag& parent) const;
    // The size of the box around every non-empty mesh; kinds without meshes
    // leave out alone.
    virtual void boundingSize(Vector3& out) const { (void)out; }
    // Frees everything; false when something was still in use.
    virtual bool release() { return true; }
    // The device data of the model (the resource's allocation step); false
    // when some part of it failed.
    [[nodiscard]] virtual bool allocate(const char* resourceName)
    {
        (void)resourceName;
        return true;
    }
    virtual bool deallocate(const char* resourceName)
    {
        (void)resourceName;
        return true;
    }
    // Forgets the allocation without touching the device (the device is gone).
    virtual bool dropAllocation()
    {
        allocated = false;
        return true;
    }
    virtual bool validateTextures() const { return true; }
    // Registers the model's lights as light data named "<resource>.<light>"
    // ("Can't load model [%s] light [%i:%s]" for one that cannot be); false
    // when one failed.
    virtual bool registerLights(const char* resourceName)
    {
        (void)resourceName;
        return true;
    }
    // The periodic sweep of device data not drawn for a while.
    virtual void refresh() {}

    // An empty model of the type: 0 the mesh model, 1 (sprites) and 2 (path
    // grids) what the registered kinds make; null for any other type, and
    // for 1 and 2 without registered kinds.
    static std::unique_ptr<KvModel> create(int32_t type);
    // Reads a header file; bytes read or negative, out null on every failure.
    [[nodiscard]] static int32_t readHeader(DataStream& stream, std::unique_ptr<KvModel>& out, const char* resourceName);
    // The application's kinds; null for none. The object must outlive the
    // model code's use of it.
    static void setKinds(const ModelKinds* kinds);
    static const ModelKinds* kinds();

    bool allocated = false;
    PoseMatrix pose {};
    uint32_t headerWord = 0;
    // The render context of the models of this resource in the renderer,
    // from the first model's push to the last one's pop, with its record in
    // the render queue and the distance ranges it read when it was made.
    std::unique_ptr<ObjectContext> renderContext;
    RenderObject* renderObject = nullptr;
    ModelLodRanges lodRanges;
};

} // namespace kv
