#pragma once
// Bound events: lists of calls wired in scene data, plus code listeners.
//
// A call names a target object and one of its bindable methods. It carries a fixed argument, or,
// when it has none, passes on the event's own argument (typed events). Calls run in order; a call
// whose target has been destroyed is skipped. Code listeners run after the bound calls.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/reflect/Value.h"

namespace gz {

struct MethodDesc;

struct BoundCall {
    Ref<Object> target;
    const MethodDesc* method = nullptr;
    bool hasArgument = false;
    Value argument;
};

class EventBase {
public:
    std::vector<BoundCall> calls;
    bool empty() const { return calls.empty(); }
    // Adds a call from code (the method must exist on the target's type).
    bool addCall(Object* target, const std::string& methodName);
    bool addCall(Object* target, const std::string& methodName, Value fixedArgument);
    // The argument kind the event itself passes on (None for BoundEvent).
    virtual ArgKind argKind() const { return ArgKind::None; }
    virtual const std::type_info* argObjectType() const { return nullptr; }
    virtual ~EventBase() = default;

protected:
    void invokeCalls(const Value* own) const;
};

class BoundEvent : public EventBase {
public:
    std::vector<std::function<void()>> listeners;
    void invoke() const {
        invokeCalls(nullptr);
        if (!listeners.empty()) {
            auto copy = listeners;
            for (auto& l : copy) l();
        }
    }
};

template <class A>
class Event : public EventBase {
public:
    std::vector<std::function<void(A)>> listeners;
    void invoke(A arg) const {
        Value v = ArgOf<A>::toValue(arg);
        invokeCalls(&v);
        if (!listeners.empty()) {
            auto copy = listeners;
            for (auto& l : copy) l(arg);
        }
    }
    ArgKind argKind() const override { return ArgOf<A>::kind; }
    const std::type_info* argObjectType() const override { return ArgOf<A>::objectType(); }
};

}  // namespace gz
