// Which error a call raised; a call that raises nothing fails the test.
#pragma once

#include "Errors.h"

#include <gtest/gtest.h>

namespace brevolin::test {

template <typename F> ErrorKind kindRaisedBy(F &&f) {
    try {
        f();
    } catch (const BrevolinError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error raised";
    return ErrorKind::File;
}

} // namespace brevolin::test
