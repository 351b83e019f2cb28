// Reference counting, atomics and the assertion convention.
#include "Qmf/CQmfVRefObj.h"
#include "Qmf/QmfAssert.h"
#include "Qmf/QmfAtomic.h"
#include "Qmf/TQmfRef.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each destruction adds one to an int owned by the test, so destroyed objects can still be counted
// after they are gone; that int must outlive every reference. The inner reference lets one object
// be the only holder of another.
struct Counted : CQmfVRefObj
{
    explicit Counted(int* DeletedP) : m_DeletedP(DeletedP) {}
    ~Counted() override { ++*m_DeletedP; }
    int* m_DeletedP;
    TQmfRef<Counted> m_InnerP;
};

TEST(TQmfRef, SelfAndSamePointerAssignmentKeepCount)
{
    int Deleted = 0;
    TQmfRef<Counted> A(new Counted(&Deleted));
    TQmfRef<Counted> B(A);
    EXPECT_EQ(A->RefCount(), 2u);
    TQmfRef<Counted>& Alias = A;
    // The three assignments store the pointer A already holds: through itself, through another
    // reference and as a raw pointer. A forgotten release would leave the count at 3, a forgotten
    // add at 1.
    A = Alias;
    A = B;
    A = static_cast<Counted*>(B);
    EXPECT_EQ(A->RefCount(), 2u);
    EXPECT_EQ(Deleted, 0);
}

TEST(TQmfRef, AssigningObjectHeldOnlyByOldOneKeepsItAlive)
{
    int Deleted = 0;
    TQmfRef<Counted> Outer(new Counted(&Deleted));
    Outer->m_InnerP = new Counted(&Deleted);
    Counted* InnerP = Outer->m_InnerP;
    // The new object must be referenced before the old one is released. The old one's destruction
    // drops the inner reference, so the inner count goes from 1 to 2 and back to 1; in the other
    // order both objects would die and Deleted would be 2.
    Outer = Outer->m_InnerP;
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(Outer, InnerP);
    EXPECT_EQ(InnerP->RefCount(), 1u);
}

TEST(TQmfRef, NullAssignmentReleasesAndNullDestructionIsHarmless)
{
    int Deleted = 0;
    TQmfRef<Counted> A(new Counted(&Deleted));
    A = static_cast<Counted*>(nullptr);
    EXPECT_EQ(Deleted, 1);
    EXPECT_TRUE(A == nullptr);
    {
        TQmfRef<Counted> Empty;
    }
    TQmfRef<Counted> C(new Counted(&Deleted));
    A = C;
    EXPECT_EQ(C->RefCount(), 2u);
}

TEST(TQmfRef, WorksForClassWithOwnAddRefRelease)
{
    // Own never deletes itself, so it can live on the stack.
    struct Own
    {
        int Refs = 0;
        void AddRef() { ++Refs; }
        void Release() { --Refs; }
    } O;
    {
        TQmfRef<Own> R(&O);
        TQmfRef<Own> S = R;
        EXPECT_EQ(O.Refs, 2);
    }
    EXPECT_EQ(O.Refs, 0);
}

struct Base1 : virtual CQmfVRefObj
{
};
struct Base2 : virtual CQmfVRefObj
{
};
struct Diamond : Base1, Base2
{
};

TEST(CQmfVRefObj, VirtualBaseCarriesOneCount)
{
    TQmfRef<Diamond> D(new Diamond);
    TQmfRef<Base1> B1(D.Get());
    TQmfRef<Base2> B2(D.Get());
    EXPECT_EQ(D->RefCount(), 3u);
}

TEST(QmfAtomic, Results)
{
    uint32_t V = 1;
    // The result tells whether the value is still non-zero: 1 to 0 gives false, 2 to 1 gives true.
    EXPECT_FALSE(QmfAtomicDec(&V));
    EXPECT_EQ(V, 0u);
    V = 2;
    EXPECT_TRUE(QmfAtomicDec(&V));
    EXPECT_EQ(V, 1u);
    V = 7;
    // Add and Sub return the value from before the change.
    EXPECT_EQ(QmfAtomicAdd(&V, 0), 7u);
    EXPECT_EQ(QmfAtomicAdd(&V, 3), 7u);
    EXPECT_EQ(V, 10u);
    EXPECT_EQ(QmfAtomicSub(&V, 4), 10u);
    QmfAtomicSub(&V, 1, QmfVoidReturn_t());
    QmfAtomicAdd(&V, 2, QmfVoidReturn_t());
    EXPECT_EQ(V, 7u);
    // The new value comes first, then the expected one. The result is the value found, so 7 comes
    // back whether or not 9 was stored.
    EXPECT_EQ(QmfAtomicCondExc(&V, 9u, 3u), 7u);
    EXPECT_EQ(V, 7u);
    EXPECT_EQ(QmfAtomicCondExc(&V, 9u, 7u), 7u);
    EXPECT_EQ(V, 9u);
    uint64_t Big = 0xFFFFFFFFull;
    uint32_t Collisions = 0;
    QmfAtomicInc(&Big, &Collisions);
    EXPECT_EQ(Big, 0x100000000ull);
}

TEST(QmfAssert, PrintsBothLinesOnStdoutAndAborts)
{
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        dup2(Pipe[1], STDOUT_FILENO);
        int Zero = 0;
        QMF_ASSERT(Zero == 1);
        // Reached only if the assertion returns; the normal exit then fails the signal check
        // below.
        _exit(0);
    }
    // While the parent keeps its write end open, read never reports the end and the loop would
    // hang.
    close(Pipe[1]);
    std::string Out;
    char Buf[256];
    for (ssize_t n; (n = read(Pipe[0], Buf, sizeof Buf)) > 0;)
        Out.append(Buf, n);
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGABRT);
    EXPECT_THAT(Out, testing::MatchesRegex("\nASSERT: file .*RefCountTest\\.cpp, line [0-9]+ "
                                           "failed for 'Zero == 1'\n\nCORE DUMPING NOW\n"));
}

} // namespace
