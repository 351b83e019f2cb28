// The protocol configurations of the interfaces.
#include "ZerER/TriConfig.h"

namespace TriConfigs {
// Connect ms, 4, reconnects, login ms, break hold ms, 2, tag, 0, version, max pending, name.
const TriConfig Ssi = {10000, 4, 4, 5000, 5000, 2, {0x2B, 0xA7}, {0, 0}, 0, 10, "ssi"};
const TriConfig Sqi = {10000, 4, 4, 10000, 60000, 2, {0x10, 0xA7}, {0, 0}, 0, 10, "sqi"};
const TriConfig Sdi = {5000, 4, 4, 5000, 5000, 2, {0x2B, 0xA1}, {0, 0}, 0, 10, "sdi"};
const TriConfig Dpi = {5000, 4, 4, 5000, 5000, 2, {0x2B, 0xA2}, {0, 0}, 2, 10, "dpi"};
const TriConfig Cmi = {10000, 4, 4, 10000, 5000, 2, {0x2B, 0xA9}, {0, 0}, 2, 40, "cmi"};
const TriConfig Bdi = {10000, 4, 0, 10000, 0, 2, {0x2B, 0xEE}, {0, 0}, 0, 1, "bdi"};
} // namespace TriConfigs
