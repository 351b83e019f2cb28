// Taking a reference only while an object still has a holder.
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/TQmfRef.h"

#include <gtest/gtest.h>

namespace {

class CCounted : public virtual CQmfVRefObj
{
public:
    explicit CCounted(bool& Deleted) : m_Deleted(Deleted) {}
    ~CCounted() override { m_Deleted = true; }

private:
    bool& m_Deleted;
};

TEST(CQmfVRefObj, TryAddRefSucceedsOnlyWhileTheObjectIsHeld)
{
    bool Deleted = false;
    auto* ObjP = new CCounted(Deleted);
    EXPECT_FALSE(ObjP->TryAddRef()); // unheld: count stays 0
    EXPECT_EQ(ObjP->RefCount(), 0u);
    {
        TQmfRef<CCounted> HolderP(ObjP);
        ASSERT_TRUE(ObjP->TryAddRef());
        EXPECT_EQ(ObjP->RefCount(), 2u);
        ObjP->Release();
    }
    EXPECT_TRUE(Deleted);
}

} // namespace
