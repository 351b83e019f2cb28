// The fault file of qmsim --faults: faults on demand for the server kit's fault list, in the
// library's text form:
//
//     file faults; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;
//     {
//         node fault[1] { string interface="ssi"; string pdu="SysFile_Get";
//                         string action="answer"; u32 code=0x41200000; u32 count=1; }
//         node fault[2] { string pdu="0x0022"; string action="delay"; u32 ms=1500; }
//         node fault[3] { string pdu="SystemPause"; string action="cut"; string when="mid-frame"; }
//     }
//
// Faults apply in the order of their indexes; a request takes the first that matches it.
// - pdu: the request's name in its interface's table ("SysFile_Get", any case) or its number;
//   a name without an interface must belong to one interface only, and limits the fault to it.
// - interface (optional): one served interface ("ssi"); without it, every interface.
// - action: answer (u32 code: the general response carrying it), drop (never answered), delay
//   (u32 ms before the answer goes out), cut (string when: before, the default, after or
//   mid-frame, with u32 bytes of the answer's frame written first, 4 by default), malformed
//   (binary data, 1 to 256 bytes, written in place of the answer); bytes="random" cuts anywhere
//   in the answer's frame. refuse (u32 code, without pdu) refuses logins with the code.
// - count (optional, at least 1): the next N matching requests; without it, every one.
// - percent (optional, 1 to 100): the chance that the fault applies to a matching request; the
//   chances and random cuts follow from qmsim's --fault-seed.
#pragma once

#include "serverkit/CKitFaults.h"

#include <string>
#include <vector>

// Reads the faults of Path; throws std::runtime_error naming the file, the line and the fault.
std::vector<KitFault> SimReadFaults(const std::string& Path);
