/*
 * Gives the same rate to the engine and to the app service.
 */
#include "store/FPS60.h"

#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace gz {

void FPS60::onStart() {
    engine().targetFrameRate = 60;
    Services::current().app->setTargetFrameRate(60);
}

}  // namespace gz
