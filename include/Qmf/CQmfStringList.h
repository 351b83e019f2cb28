// Lists of strings carried as out-of-line data: the strings one after another, each with its
// NUL, closed by one more NUL (an empty list is a single NUL byte). The source writes such a
// list; CQmfStringList reads one.
#pragma once

#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>
#include <vector>

class CQmfPool;

// Room for DataSize bytes of strings (each with its NUL) plus the closing NUL.
class CQmfStringListOdaSrc : public CTriOda, public CQmfPoolObj
{
public:
    // Throws std::bad_alloc when the pool refuses; a null pool uses the pool-less allocation.
    CQmfStringListOdaSrc(uint32_t DataSize, CQmfPool* PoolP);

    // Appends one string; false, changing nothing, when it does not fit in the room asked for
    // at construction. The empty string cannot be stored (it ends the list) and is refused too.
    bool AddString(const char* StringP);

    uint8_t* DataP() const override { return m_OdaP->DataP(); }
    uint32_t Used() const override { return m_Used + 1; }
    uint32_t Size() const override { return m_OdaP->Size(); }

private:
    TQmfRef<CTriOda> m_OdaP;
    uint32_t m_Used = 0;
    uint32_t m_Capacity; // the room asked for, with the closing NUL
};

// Reads a list out of received data, never past its Used() bytes. The strings point into the
// data, which the list keeps referenced.
class CQmfStringList : public CQmfPoolObj, public virtual CQmfVRefObj
{
public:
    explicit CQmfStringList(TQmfRef<CTriOda> OdaP);

    // Once decoded, true at once. False for data without its closing empty string or with an
    // unterminated string; the strings read so far stay, but the list is not marked decoded.
    bool Decode();
    void Rewind() { m_Cursor = 0; }
    // The string under the cursor, advancing it; null at the end.
    const char* NextP();
    size_t Count() const { return m_Strings.size(); }
    bool Decoded() const { return m_Decoded; }

private:
    TQmfRef<CTriOda> m_OdaP;
    std::vector<const char*> m_Strings;
    size_t m_Cursor = 0;
    bool m_Decoded = false;
};
