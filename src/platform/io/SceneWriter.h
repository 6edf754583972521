#pragma once
// Node trees back to scene data: the reverse of SceneLoader, so a tree with its components can be
// saved to a scene file and read back the same.
//
// Every live node is written with its name, active flag, local placement, components (each with its
// enabled flag and every reflected field) and children; prefabs come out expanded. References
// become the text the loader reads: "@Path/To/Node" and "@Path#Type" from the top of the written
// tree, "asset:Name" for app-wide objects, the relative path for assets loaded from files. What has
// no such text (a picture made at run time, an unregistered component type) is left out with an
// error naming the node and the field, and the rest is still written.

#include <string>
#include <vector>

#include "platform/reflect/Data.h"

namespace gz {

class Node;
class Scene;

class SceneWriter {
public:
    // The whole scene: { "scene": name, "nodes": [...] }.
    Data writeScene(const Scene& scene);
    // One node and its subtree; references into it are relative to it, as in a prefab ("@" is the node).
    Data writeNode(const Node& node);
    // Writes the scene as a file; false when it cannot be written (errors() tells why).
    bool saveScene(const Scene& scene, const std::string& file);
    const std::vector<std::string>& errors() const { return errors_; }

    // Scene data as JSON text (two-space indentation, keys in order).
    static std::string toText(const Data& d);

private:
    struct Impl;
    std::vector<std::string> errors_;
};

}  // namespace gz
