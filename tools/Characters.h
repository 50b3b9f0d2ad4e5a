#pragma once

// The demo content's characters: two round friends with bones and clips (idles, a scenario
// that talks for as long as its narration, a change of hat and back), the animator
// controllers that move them between their clips, and a burst of sparkles that the
// scenario sets off.
#include <nlohmann/json.hpp>

#include "tools/ModelMaker.h"

namespace Characters {

struct Look {
    glm::vec4 body;
    glm::vec4 belly;
    glm::vec4 hat;        // the hat it wears
    glm::vec4 otherHat;   // the hat a change puts on
    float earLength = 1;  // 1: round ears; longer ears stand up
};

// `scenarioSeconds`: how long the scenario clip talks.
ModelMaker::Rig character(const Look& look, float scenarioSeconds);
// The scenario's clip moment that sets off the sparkles.
float sparkleMoment(float scenarioSeconds);
// States of the idles, the scenario and the change, twice: with the first hat and with
// the other, so that a change stays until the next; the scenario raises "ActivateEff".
nlohmann::json controller(float scenarioSeconds);

ModelMaker::Rig sparkles();
// At rest until "eff", then one burst.
nlohmann::json sparklesController();

}  // namespace Characters
