#pragma once
// Keeps a handle the size it has at scale 1 on screen, whatever its item's scale: the handle is
// detached keeping its world placement, given world scale 1, attached again keeping its world
// placement (so its local scale becomes the inverse of the item's) and put back at its local spot.

namespace gz {

class Node;

void reattachAtUnitScale(Node* handle, Node* item);

}  // namespace gz
