#pragma once
// A bound event that hands its callbacks one picture (the frame's crop).

#include "platform/reflect/Events.h"
#include "platform/render/Picture.h"

namespace gz {

class AdjustTexture2DEvent : public Event<Ref<Picture>> {};

}  // namespace gz
