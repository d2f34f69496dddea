#pragma once
// The kind of the Error a call throws, so that a table of failing calls reads as one line each.

#include "services/error.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavix::test {

// A call that throws no Error is a test failure; its kind is then Other.
inline ErrorKind KindOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.Kind();
    }
    ADD_FAILURE() << "no error";
    return ErrorKind::Other;
}

} // namespace tavix::test
