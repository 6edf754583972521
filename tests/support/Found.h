#pragma once
// Look-ups in fixture helpers: a miss fails the test it happens in, with a message naming what was
// looked for, instead of dereferencing null and taking the whole test run down.

#include <stdexcept>
#include <string>

namespace gz::test {

struct LookupMiss : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `*p`, or a LookupMiss (GoogleTest reports it as this test's failure with the message).
template <class T>
T& found(T* p, const std::string& what) {
    if (!p) throw LookupMiss("not found: " + what);
    return *p;
}

}  // namespace gz::test
