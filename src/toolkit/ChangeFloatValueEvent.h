#pragma once
// A bound event that hands its callbacks one float (a slider's delivered value).

#include "platform/reflect/Events.h"

namespace gz {

class ChangeFloatValueEvent : public Event<float> {};

}  // namespace gz
