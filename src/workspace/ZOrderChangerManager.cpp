/*
 * Passes each depth change on to the changers found in the subtree at that moment, so ones added
 * later are included without registering.
 */
#include "workspace/ZOrderChangerManager.h"

#include "platform/reflect/TypeRegistry.h"
#include "workspace/ZOrderChanger.h"

namespace gz {

void ZOrderChangerManager::describe(TypeInfo<ZOrderChangerManager>& t) {
    t.method("addPlusValue", &ZOrderChangerManager::addPlusValue)
        .method("returnToOriginal", &ZOrderChangerManager::returnToOriginal);
}

void ZOrderChangerManager::addPlusValue() {
    // Inactive or disabled changers are skipped and keep the depth they have.
    for (ZOrderChanger* c : node()->getAllInChildren<ZOrderChanger>())
        if (c->isActiveAndEnabled()) c->addPlusValue();
}

void ZOrderChangerManager::returnToOriginal() {
    for (ZOrderChanger* c : node()->getAllInChildren<ZOrderChanger>())
        if (c->isActiveAndEnabled()) c->returnToOriginal();
}

}  // namespace gz
