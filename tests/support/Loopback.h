// Loopback addresses of a test's own: tests that serve the fixed module ports each bind an
// address of 127.0.0.0/8 chosen at random, so that they can run side by side.
#pragma once

#include <functional>
#include <string>

namespace QmTest {

// A random address of 127.1.0.1 to 127.254.255.254 (the test servers on 127.0.0.1 use
// ephemeral ports and are left alone).
std::string RandomLoopback();

// Calls TryServe with random loopback addresses until it returns true (at most 20 tries); the
// address it succeeded on, or empty.
std::string ServeOnOwnLoopback(const std::function<bool(const std::string& Address)>& TryServe);

} // namespace QmTest
