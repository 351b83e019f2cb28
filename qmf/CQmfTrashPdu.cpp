// The trash PDU.
#include "Qmf/CQmfTrashPdu.h"

CQmfTrashPdu::CQmfTrashPdu() : CTriPdu(0, PduTrash, false)
{
    EncSize(AreaSize);
    PduTrunc(true);
}
