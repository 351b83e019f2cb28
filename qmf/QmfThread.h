// Thread helpers shared by the actors and the ticker (not installed).
#pragma once

#include <ace/Task.h>

#include <cstdint>

// Names the calling thread for debuggers (the platform keeps the first 15 characters).
void QmfNameThread(const char* NameP);

// Starts Count threads of Task with the flags and priority asked for. When the platform refuses
// that scheduling (an ordinary user may not ask for a real-time class), it logs a warning and
// starts them with the default scheduling instead. False when no thread could be started.
bool QmfActivate(ACE_Task_Base& Task, long Flags, int Count, long Priority, const char* NameP);
