#pragma once
// Scene and prefab files (JSON) to nodes.
//
// A scene file:  { "scene": "Name", "camera": { Camera fields }, "nodes": [ node, ... ] }
// A prefab file: one node object.
// A node:        { "name": "N", "active": true, "position": [x, y, z], "rotation": degrees | [x, y, z, w],
//                  "scale": [x, y, z] | s, "components": [ { "type": "T", "enabled": true, field: value } ],
//                  "children": [ node, ... ] }
// A component whose own fields include "type" names its type with "component" instead.
// A prefab instance is a node with "prefab": "prefabs/x.json"; its own keys override the prefab's
// root (a listed component whose type the root already has sets fields on it, others are added,
// children are appended), and "set" overrides fields deeper down:
//                  "set": { "Child/Path#Type.field": value, "#Type.field": value }
// ("events" is accepted as another name for "set", for wiring).
// References: "@path" is a node, "@path#Type" a component, paths relative to the file's root (the
// scene's top level, or the prefab's root node, which "@" alone names); "asset:Name" is an app-wide
// object; any other text in a reference field is an asset file path. References are resolved after
// every node of the file exists. Each fault is an error naming the file and the JSON path.

#include <memory>
#include <string>
#include <vector>

#include "platform/reflect/Data.h"

namespace gz {

class Scene;
class Node;

class SceneLoader {
public:
    // Appends the scene file's nodes to `scene`, then runs onCreate and activation hooks.
    bool loadScene(const std::string& file, Scene& scene);
    // Instantiates a prefab file under `parent` (none: a scene root); hooks run. None on error.
    Node* instantiatePrefab(const std::string& file, Scene& scene, Node* parent);
    // Appends the scene file's nodes to `scene` as written, without running any hook (no onCreate,
    // no activation): the tree a file describes, for saving and comparing.
    bool buildScene(const std::string& file, Scene& scene);
    // Builds a scene or prefab file into `scratch` without running hooks, to find its faults.
    bool check(const std::string& file, Scene& scratch);
    const std::vector<std::string>& errors() const { return errors_; }

    // JSON text to Data; false with an error message on a syntax error.
    static bool parse(const std::string& text, Data& out, std::string& error);
    // Arrays and objects nested deeper than this are an error: some 40 levels of nodes and more.
    static constexpr int kMaxNesting = 128;

    // What a scene or prefab file will ask for, read without building anything: the picture asset
    // files its texts name, through its prefabs too (full paths, not yet loaded ones only), and the
    // scenes its literal runScene calls name. A file that cannot be read needs nothing.
    struct Needs {
        std::vector<std::string> pictureFiles;
        std::vector<std::string> sceneNames;
    };
    static Needs needsOf(const std::string& file, const std::vector<std::string>& sceneDirs);

private:
    struct Impl;
    std::vector<std::string> errors_;
};

// Checks every scene and prefab under `dir`; prints each error; returns the number of errors.
int lintScenes(const std::string& dir);

}  // namespace gz
