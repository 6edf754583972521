/*
 * Hands out object ids counting up from 1, and frees a control block once both its object and its
 * last Ref are gone.
 */
#include "platform/core/Object.h"

namespace gz {
namespace {
uint64_t nextObjectId = 1;
}

void ControlBlock::release() {
    if (--refs == 0 && !objectAlive) delete this;
}

Object::Object() : id_(nextObjectId++), block_(new ControlBlock) { block_->object = this; }

Object::~Object() {
    block_->object = nullptr;
    block_->objectAlive = false;
    if (block_->refs == 0) delete block_;
}

}  // namespace gz
