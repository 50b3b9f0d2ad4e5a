/*
 * Logs the half-width and scale that the base class hands over once its start() has placed the
 * object.
 */
#include "app/ui/CenterPosition.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void CenterPosition::placed(float visibleHalfWidth, float s) {
    engine().log().info("visible half-width " + std::to_string(visibleHalfWidth) + ", scale " + std::to_string(s));
}
