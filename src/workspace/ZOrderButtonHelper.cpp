/*
 * Forwards two button actions to the ZOrderChanger on the director's current target. The changer
 * is looked up anew at each call and never stored, so no pointer to a replaced item is kept.
 */
#include "workspace/ZOrderButtonHelper.h"

#include "cutout/UsgImageItemDirector.h"
#include "platform/reflect/TypeRegistry.h"
#include "workspace/ZOrderChanger.h"

namespace gz {

void ZOrderButtonHelper::describe(TypeInfo<ZOrderButtonHelper>& t) {
    t.field("usgImageItemDirector", &ZOrderButtonHelper::usgImageItemDirector)
        .method("addValue", &ZOrderButtonHelper::addValue)
        .method("returnToOriginal", &ZOrderButtonHelper::returnToOriginal);
}

namespace {

ZOrderChanger* changerOf(const Ref<UsgImageItemDirector>& director) {
    // A missing director, target or changer ends in null, and both callers then do nothing.
    if (!director || !director->target) return nullptr;
    return director->target->get<ZOrderChanger>();
}

}  // namespace

void ZOrderButtonHelper::addValue() {
    if (ZOrderChanger* c = changerOf(usgImageItemDirector)) c->addPlusValue();
}

void ZOrderButtonHelper::returnToOriginal() {
    if (ZOrderChanger* c = changerOf(usgImageItemDirector)) c->returnToOriginal();
}

}  // namespace gz
