// The game as a running dialog sees it, made of tables for the dialog
// runtime tests: the command side is the recorded game of the command
// tests; this side keeps the events posted, a clock the test moves, the
// particle effects and models its aliases find, and the poses of their
// heads.
#pragma once

#include "DialogCommandFakes.h"
#include "core/script/ScriptEvent.h"
#include "story/DialogHost.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

class FakeDialogHost final : public DialogHost {
public:
    RecordedDialogGame game;
    DialogCommands runner{game};
    // "label: f('a', 'b');" of every event, in order.
    std::vector<std::string> events;
    CurrentTime now;
    // Links by name; a model's interest distance by link.
    std::map<std::string, int32_t> particles;
    std::map<std::string, int32_t> models;
    std::map<int32_t, float> distances;
    // Object names whose heads have a pose, and where.
    std::map<std::string, Vector3> heads;
    std::vector<std::string> lookups;
    std::vector<std::string> poseRequests;

    void addModel(int32_t link, const std::string& name, float distance = 4.0f)
    {
        models[name] = link;
        distances[link] = distance;
        game.addModel(link, name);
    }
    void addParticle(int32_t link, const std::string& name)
    {
        particles[name] = link;
        game.addObject(link, name);
    }
    // Moves the clocks to `seconds`, `delta` after the step before.
    CurrentTime at(double seconds, double delta = 0.1)
    {
        now.game = {seconds, delta, 0.0};
        now.world = {seconds, delta, 0.0};
        now.real = {seconds, delta, 0.0};
        return now;
    }

    DialogCommands& commands() override { return runner; }
    void postEvent(const char* label, ScriptEvent& event) override
    {
        events.push_back(std::string(label) + ": " + event.callText());
    }
    CurrentTime currentTime() override { return now; }
    int32_t findParticle(const std::string& name) override
    {
        lookups.push_back("particle " + name);
        const auto found = particles.find(name);
        return found == particles.end() ? 0 : found->second;
    }
    int32_t findModel(const std::string& name, bool report) override
    {
        lookups.push_back("model " + name);
        const auto found = models.find(name);
        if (found == models.end()) {
            if (report)
                logger().error("Can't find game object with name [%s]", name.c_str());
            return 0;
        }
        return found->second;
    }
    std::optional<float> interestDistance(int32_t link) override
    {
        const auto found = distances.find(link);
        return found == distances.end() ? std::nullopt : std::optional<float>(found->second);
    }
    bool bonePose(const std::string& object, const std::string& bone, PoseMatrix& out) override
    {
        poseRequests.push_back(object + ":" + bone);
        const auto found = heads.find(object);
        if (found == heads.end())
            return false;
        out = PoseMatrix::translation(found->second);
        return true;
    }
};

} // namespace kv::test
