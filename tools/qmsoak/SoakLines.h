// The soak's connections, one kind per interface: what each issues.
//   ssi  alarm summaries, the system file "system", the computer index;
//   cmi  device messages with texts of their own, to the simulator's devices;
//   dpi  subscribers (accounts of ids of their own) added, read and deleted, synchronously
//        on a thread of the connection's own (the interface has no asynchronous form);
//   sdi  the page directory, page subscriptions and their ends;
//   sqi  the last hour, the file directory, the page sums of the last hour;
//   bdi  billing record batches, every record handed to the billing check.
#pragma once

#include "qmsoak/CSoakLine.h"

#include <memory>

// A line of Iface with Window transactions under way (dpi: one).
std::unique_ptr<CSoakLine> SoakMakeLine(SoakIface Iface, SoakContext& Ctx, uint32_t Number,
                                        bool Tls, uint32_t Window);
