// The repeat limiter of failure lines, on a clock the test moves: a flood yields its first line
// at once and then one summary per window, distinct lines and targets are followed apart, and a
// flood of pool refusals writes standard error once and then a summary.
#include "Qmf/CBufferPool.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfPoolObj.h"
#include "Qmf/CQmfRepeatLimiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RepeatLimiter : public ::testing::Test
{
protected:
    CQmfRepeatLimiter::Emitter To(std::vector<std::string>* OutP)
    {
        return [OutP](const char* TextP) { OutP->push_back(TextP); };
    }

    uint64_t m_Now = 1000;
    CQmfRepeatLimiter m_Limiter{10000, [this] { return m_Now; }};
    std::vector<std::string> m_Out;
};

TEST_F(RepeatLimiter, AFloodIsOneLineAndThenOneSummaryPerWindow)
{
    for (int i = 0; i < 500; ++i) {
        m_Limiter.Submit(this, 'w', "pool empty", To(&m_Out));
        m_Now += 10; // 5 s of flood
    }
    EXPECT_EQ(m_Out, std::vector<std::string>{"pool empty"});
    m_Limiter.Flush(); // the window has not ended yet
    EXPECT_EQ(m_Out.size(), 1u);

    m_Now = 1000 + 10000;
    m_Limiter.Flush();
    ASSERT_EQ(m_Out.size(), 2u);
    EXPECT_EQ(m_Out[1], "pool empty repeated 499 times in the last 10 s");

    // The flood goes on: the next window is summarised too, never the line itself.
    for (int i = 0; i < 3; ++i)
        m_Limiter.Submit(this, 'w', "pool empty", To(&m_Out));
    m_Now += 12000;
    m_Limiter.Submit(this, 'w', "pool empty", To(&m_Out));
    ASSERT_EQ(m_Out.size(), 3u);
    EXPECT_EQ(m_Out[2], "pool empty repeated 4 times in the last 12 s");

    // Quiet for a window: the slot is forgotten and the next occurrence shows at once.
    m_Now += 10000;
    m_Limiter.Flush();
    m_Now += 1;
    m_Limiter.Submit(this, 'w', "pool empty", To(&m_Out));
    ASSERT_EQ(m_Out.size(), 4u);
    EXPECT_EQ(m_Out[3], "pool empty");
}

TEST_F(RepeatLimiter, LinesDifferingInTextLevelOrTargetAreFollowedApart)
{
    int Other = 0;
    m_Limiter.Submit(this, 'w', "refused", To(&m_Out));
    m_Limiter.Submit(this, 'w', "refused", To(&m_Out));
    m_Limiter.Submit(this, 'e', "refused", To(&m_Out));
    m_Limiter.Submit(&Other, 'w', "refused", To(&m_Out));
    m_Limiter.Submit(this, 'w', "bad frame", To(&m_Out));
    EXPECT_EQ(m_Out, (std::vector<std::string>{"refused", "refused", "refused", "bad frame"}));
}

TEST_F(RepeatLimiter, TheKeyGroupsLinesThatDifferOnlyInTheirVaryingPart)
{
    m_Limiter.Submit(this, 'w', "refused (10.0.0.1:5)", To(&m_Out), "refused");
    m_Limiter.Submit(this, 'w', "refused (10.0.0.2:7)", To(&m_Out), "refused");
    m_Now += 10000;
    m_Limiter.Flush();
    EXPECT_EQ(m_Out, (std::vector<std::string>{"refused (10.0.0.1:5)",
                                               "refused repeated 1 times in the last 10 s"}));
}

TEST_F(RepeatLimiter, AFullTableSummarisesTheOldestToMakeRoom)
{
    for (size_t i = 0; i < CQmfRepeatLimiter::Slots; ++i) {
        const std::string Line = "line " + std::to_string(i);
        m_Limiter.Submit(this, 'w', Line.c_str(), To(&m_Out));
        m_Limiter.Submit(this, 'w', Line.c_str(), To(&m_Out));
        m_Now += 1;
    }
    m_Limiter.Submit(this, 'w', "one more", To(&m_Out));
    ASSERT_EQ(m_Out.size(), CQmfRepeatLimiter::Slots + 2);
    EXPECT_EQ(m_Out[CQmfRepeatLimiter::Slots], "line 0 repeated 1 times in the last 1 s");
    EXPECT_EQ(m_Out.back(), "one more");
}

TEST_F(RepeatLimiter, AForgottenTargetLetsGoOfItsEmittersAndStartsAfresh)
{
    auto HeldP = std::make_shared<int>(0);
    int Other = 0;
    m_Limiter.Submit(this, 'w', "cut", [HeldP](const char*) {});
    m_Limiter.Submit(this, 'w', "cut", [HeldP](const char*) {});
    m_Limiter.Submit(&Other, 'w', "cut", To(&m_Out));
    m_Limiter.Submit(&Other, 'w', "cut", To(&m_Out));
    EXPECT_EQ(HeldP.use_count(), 2);
    m_Limiter.Forget(this);
    EXPECT_EQ(HeldP.use_count(), 1);
    m_Limiter.Submit(this, 'w', "cut", To(&m_Out));
    EXPECT_EQ(m_Out, (std::vector<std::string>{"cut", "cut"}));
    m_Now += 10000;
    m_Limiter.Flush();
    EXPECT_EQ(m_Out.back(), "cut repeated 1 times in the last 10 s");
}

// Every refusal of an exhausted pool used to write a line of its own.
TEST(RepeatedErrorLines, AnExhaustedPoolWritesStandardErrorOnceAndThenASummary)
{
    uint64_t Now = 5000;
    QmfRepeatLimiter().SetClock([&Now] { return Now; });
    TQmfRef<CQmfPool> PoolP = QmfCreateBufferPool(64, 1, false, "tiny", nullptr, false);
    struct Obj : CQmfPoolObj
    {
        char Bytes[32];
    };
    Obj* KeptP = new (PoolP.Get()) Obj;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i)
        EXPECT_THROW(new (PoolP.Get()) Obj, std::bad_alloc);
    Now += CQmfRepeatLimiter::DefaultWindowMs;
    QmfRepeatLimiter().Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              " NEW failed for CQmfPoolObject tiny\n"
              " NEW failed for CQmfPoolObject tiny repeated 999 times in the last 10 s\n");
    delete KeptP;
    QmfRepeatLimiter().SetClock({});
}

} // namespace
