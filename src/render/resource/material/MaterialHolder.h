// What keeps a material current between its draws and must let go of it
// when the material is released: the primitive batch.
#pragma once

namespace kv {

class Material;

class MaterialHolder {
public:
    // A material going away stops being the current one.
    virtual void forgetMaterial(const Material* material) = 0;

protected:
    ~MaterialHolder() = default;
};

} // namespace kv
