#include "store/ExitApplication.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace gz {

void ExitApplication::describe(TypeInfo<ExitApplication>& t) {
    t.field("askFirst", &ExitApplication::askFirst)
        .method("exitApplication", &ExitApplication::exitApplication)
        .method("requestQuit", &ExitApplication::requestQuit);
}

void ExitApplication::exitApplication() {
    // The engine's request runs every onQuit (the project reset among them); the service's ends the shell.
    engine().quit();
    Services::current().app->quit();
}

void ExitApplication::requestQuit() {
    if (Services::current().app->quitAsksFirst()) {
        askFirst.invoke();
        return;
    }
    exitApplication();
}

}  // namespace gz
