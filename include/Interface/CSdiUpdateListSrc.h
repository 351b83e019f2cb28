// CSdiUpdateListSrc: an update list as a server sends it (the layout of CSdiUpdateList.h), made
// from field values: the page blocks in the order the pages first come, the fields in the order
// added, then their values.
#pragma once

#include "Interface/CSdiUpdate.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>
#include <string>
#include <vector>

class CSdiUpdateListSrc
{
public:
    // Adds the update to the last page block when that is of its page, else to a new block; its
    // string or byte array value is copied. An empty string goes as kind 0, without a value.
    void Add(const CSdiUpdate& Update);
    size_t FieldCount() const;

    // The list in a new segment from PoolP (the pool-less allocation when null). False when it
    // does not fit the format (a byte array longer than 4095 bytes, a value starting beyond
    // offset 65535) or no memory is left.
    bool Encode(CQmfPool* PoolP, TQmfRef<CTriOda>* DataP) const;

private:
    struct Field
    {
        uint32_t FieldNum;
        uint32_t Kind;
        uint32_t Length;
        // The value's bytes as the wire carries them.
        std::string Value;
    };
    struct Page
    {
        uint32_t PageNum;
        std::vector<Field> Fields;
    };

    std::vector<Page> m_Pages;
};
