#pragma once
// Every component type of the app, registered in one visible place, and the app-wide objects.

namespace gz {
class TypeRegistry;
void registerAllTypes(TypeRegistry& registry);
// Into the global registry, once; also adds the asset search directories.
void registerAllTypes();
// The app-wide objects ("asset:Manager"); made before the first scene, dropped at the end.
void createAppObjects();
void destroyAppObjects();
// Resets every app-wide value (depth counter, selection slots, ...) to its start value (tests).
void resetAppStatics();
}  // namespace gz
