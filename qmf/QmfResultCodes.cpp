// Name tables of the framework, transport and payload-codec code families.
#include "Qmf/QmfResultCodes.h"

const QmfCodeEntry* QmfFindCode(const QmfCodeEntry* TableP, size_t Count, uint32_t Value)
{
    for (size_t i = 0; i < Count; ++i)
        if (TableP[i].Value == Value) return &TableP[i];
    return nullptr;
}

QMF_DEFINE_CODE_FAMILY(QmfErrorCode, QMF_ERROR_CODE_TABLE)
QMF_DEFINE_CODE_FAMILY(ZerERErrorCode, ZERER_ERROR_CODE_TABLE)
QMF_DEFINE_CODE_FAMILY(FspErrorCode, FSP_ERROR_CODE_TABLE)
