#pragma once
// The typed events toolkit menus fire: one that hands over the menu entry, one that hands over a
// node (the standalone scrolling menu reports the tapped node).

#include "platform/core/Node.h"
#include "platform/reflect/Events.h"

namespace gz {

class VelMenuItem;

class VelMenuItemUpdateEvent : public Event<VelMenuItem*> {};
class VelMenuItemEvent : public Event<Node*> {};

}  // namespace gz
