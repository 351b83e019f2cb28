// The start-up check, shared by the interfaces, that the framework and transport libraries match
// the interface layer.
#pragma once

// Aborts the process with "Library Version Mismatch on 'Qmf'" (or 'Tri') unless the framework is
// version 2 and the transport version 14, then runs both libraries' own checks.
void IfLibVersionCheckCascade();
