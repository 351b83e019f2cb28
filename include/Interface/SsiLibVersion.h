// The system status client's start-up check of the libraries beneath it.
#pragma once

// As IfLibVersionCheckCascade.
void SsiLibVersionCheckCascade();
