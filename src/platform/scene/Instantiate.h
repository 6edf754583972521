#pragma once
// Copying a node tree. The reflected fields of every component are copied; references that point
// into the copied tree are remapped to the copy, references outside it are kept; everything else in a
// component starts at its defaults. Hooks: onCreate for every copied component (tree order), then the
// activation hooks, as for a loaded scene.

namespace gz {

class Node;

// Copies `original` under `parent` (none: a scene root), keeping the original's local placement.
Node* instantiate(const Node& original, Node* parent);

}  // namespace gz
