// Paths that a client sends, held to one directory of the simulator.
#pragma once

#include <cstdint>
#include <string>

// The path under Base that the client's Text names, in *PathP: a path relative to Base, an
// absolute path inside Base, or either as a "file://" URL. Returns 0; InvalidName for an empty
// text, a control character, a path that names Base itself, more than 64 names or a name
// longer than the system takes; UnsupportedTransport for a URL of another scheme; AccessDenied
// for a path that leaves Base: absolute elsewhere, with a ".." component, or through a symbolic
// link that points out of Base or to nothing. Base must exist.
uint32_t SimConfinedPath(const std::string& Base, const std::string& Text, std::string* PathP);
