/*
 * Checks the engine as an owner of services, each kept under its type and destroyed with the
 * engine, the last installed first. The probes write their names into a vector outside the engine
 * when they are destroyed. Breaking a rule, such as asking for a service nobody installed, ends
 * the process, which the death tests observe in a child process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Verify.h"

namespace {

struct Probe {
    explicit Probe(std::vector<std::string>& gone, std::string name) : gone_(gone), name_(std::move(name)) {}
    ~Probe() { gone_.push_back(name_); }
    std::vector<std::string>& gone_;
    std::string name_;
};
// Derives from Probe but is kept under its own type, so the two can be installed side by side.
struct OtherProbe : Probe {
    using Probe::Probe;
};
struct NeverInstalled {};

engine::CoreSetup quietSetup() {
    engine::CoreSetup setup;
    setup.echoLog = false;
    return setup;
}

}  // namespace

TEST(EngineServices, ServicesAreFoundByTypeAndLetGoInReverseOrder) {
    std::vector<std::string> gone;
    {
        engine::Engine engine(quietSetup());
        auto& first = engine.install(std::make_unique<Probe>(gone, "first"));
        auto& second = engine.install(std::make_unique<OtherProbe>(gone, "second"));
        EXPECT_EQ(&engine.get<Probe>(), &first);
        EXPECT_EQ(engine.find<OtherProbe>(), &second);
        EXPECT_EQ(engine.find<NeverInstalled>(), nullptr);
    }
    // Compared only after the inner scope has closed, because the names are written by the
    // destructors.
    EXPECT_EQ(gone, (std::vector<std::string>{"second", "first"}));
}

TEST(EngineServicesDeathTest, WhatCannotHappenStopsAndSaysWhere) {
    // The expected text is a regular expression, hence the escaped plus sign.
    EXPECT_DEATH(NURA_VERIFY(1 + 1 == 3), "VERIFY failed: 1 \\+ 1 == 3 at .*EngineServicesTest.cpp:[0-9]+");
    EXPECT_DEATH(
        {
            engine::Engine engine(quietSetup());
            engine.get<NeverInstalled>();
        },
        "VERIFY failed: service != nullptr");
    // It is the type that collides; the different names do not matter.
    EXPECT_DEATH(
        {
            std::vector<std::string> gone;
            engine::Engine engine(quietSetup());
            engine.install(std::make_unique<Probe>(gone, "one"));
            engine.install(std::make_unique<Probe>(gone, "two"));
        },
        "VERIFY failed: findService\\(key\\) == nullptr");
}
