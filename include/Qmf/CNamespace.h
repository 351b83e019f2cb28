// CNamespace: a file's names by text, compared without regard to ASCII case, so that names that
// differ only in case are one name (the first spelling registered stays).
#pragma once

#include "Qmf/CQmfCfgName.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfVRefObj.h"

#include <cstddef>
#include <set>
#include <string_view>

class CNamespace : public CQmfPoolObj, public virtual CQmfVRefObj
{
    struct Less
    {
        using is_transparent = void;
        bool operator()(const CQmfCfgName* a, const CQmfCfgName* b) const
        {
            return QmfCfgNameCmp(a->Text(), b->Text()) < 0;
        }
        bool operator()(const CQmfCfgName* a, std::string_view b) const
        {
            return QmfCfgNameCmp(a->Text(), b) < 0;
        }
        bool operator()(std::string_view a, const CQmfCfgName* b) const
        {
            return QmfCfgNameCmp(a, b->Text()) < 0;
        }
    };
    using Names = std::set<CQmfCfgName*, Less>;

public:
    CQmfCfgName* Find(std::string_view Text) const;
    size_t Count() const { return m_Names.size(); }

    // In namespace order.
    Names::const_iterator begin() const { return m_Names.begin(); }
    Names::const_iterator end() const { return m_Names.end(); }

private:
    friend class CQmfCfgName;
    void Register(CQmfCfgName* NameP);
    void Unregister(CQmfCfgName* NameP);

    Names m_Names;
};
