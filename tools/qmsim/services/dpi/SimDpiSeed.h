// The example population of a new provisioning database (listed in CSimDpiService.h).
#pragma once

class CSimDpiStore;

// Adds the example rows; throws std::runtime_error when the database refuses them.
void SimDpiSeed(CSimDpiStore& Store);
