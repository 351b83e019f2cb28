// The end of the transport's served ports and connections when the task stops (not installed).
#pragma once

// On the task thread, as its stop begins.
void TriTransportStopping();
// Revokes every served port, stopping its sessions.
void TriRevokeAllPorts();
