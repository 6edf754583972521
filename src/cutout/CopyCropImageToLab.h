#pragma once
// Copies one renderer's sprite onto another and gives the destination a fresh collider fitted to it.

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace gz {

template <class T>
class TypeInfo;

class CopyCropImageToLab : public Component {
public:
    Ref<SpriteRenderer> source;
    Ref<SpriteRenderer> destination;

    static void describe(TypeInfo<CopyCropImageToLab>& t);

    void makeCopy();
};

}  // namespace gz
