// What the model object's tests share: a logger whose texts they search, and
// a model with named elements (the stand-in data of a debug model).
#pragma once

#include "core/log/Logger.h"
#include "model/Model.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace kv::test {

class ModelObjectTest : public ::testing::Test {
protected:
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    // A model with these elements, pushed with its scene when `inScene`.
    static std::unique_ptr<Model> modelWith(const std::string& name, std::initializer_list<const char*> elements,
        bool inScene = true)
    {
        auto model = std::make_unique<Model>(name, PoseMatrix::identity());
        for (const char* element : elements)
            model->addElement(element);
        model->markStandInData();
        model->pushed = inScene;
        return model;
    }

    ScopedLogger log;
};

} // namespace kv::test
