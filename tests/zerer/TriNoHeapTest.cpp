// A client in its steady state takes nothing from the heap for a synchronous request: request
// and response PDUs come from its pool, the command, the transmit cell and the time-out cell from
// the transport's pools, the waiting event from the task's. Counted, for the threads a test
// marks, with a global operator new (or a sanitizer's allocation hook), and with the malloc
// pools' count of heap blocks.
#include "Qmf/CMallocPool.h"
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/QmfResultCodes.h"
#include "support/CScriptedServer.h"
#include "support/TestProtocol.h"
#include "support/TransportFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Sanitizers bring their own malloc and new; they tell a hook of every allocation instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QM_TEST_SANITIZED 1
#endif
#endif

#ifdef QM_TEST_SANITIZED
#include <sanitizer/allocator_interface.h>
#endif

namespace {

thread_local bool t_Counted = false;
std::atomic<uint64_t> g_News{0};

void NoteAllocation()
{
    if (t_Counted) g_News.fetch_add(1, std::memory_order_relaxed);
}

#ifdef QM_TEST_SANITIZED
void OnMalloc(const volatile void*, size_t)
{
    NoteAllocation();
}

void OnFree(const volatile void*) {}

// Installed before any thread starts, as the sanitizers ask.
[[maybe_unused]] const int g_Hooks = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
#endif

} // namespace

#ifndef QM_TEST_SANITIZED
namespace {

void* CountedMalloc(std::size_t Size)
{
    NoteAllocation();
    return std::malloc(Size ? Size : 1);
}

} // namespace

// Every allocation with new in the test program goes through here: all plain and nothrow forms
// map onto malloc and free, and those of the marked threads are counted. Not inlined, so that
// the compiler pairs no free here with a new elsewhere.
[[gnu::noinline]] void* operator new(std::size_t Size)
{
    if (void* P = CountedMalloc(Size)) return P;
    throw std::bad_alloc();
}

[[gnu::noinline]] void* operator new[](std::size_t Size)
{
    if (void* P = CountedMalloc(Size)) return P;
    throw std::bad_alloc();
}

[[gnu::noinline]] void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
    return CountedMalloc(Size);
}

[[gnu::noinline]] void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept
{
    return CountedMalloc(Size);
}

[[gnu::noinline]] void operator delete(void* P) noexcept
{
    std::free(P);
}

[[gnu::noinline]] void operator delete[](void* P) noexcept
{
    std::free(P);
}

[[gnu::noinline]] void operator delete(void* P, std::size_t) noexcept
{
    std::free(P);
}

[[gnu::noinline]] void operator delete[](void* P, std::size_t) noexcept
{
    std::free(P);
}

[[gnu::noinline]] void operator delete(void* P, const std::nothrow_t&) noexcept
{
    std::free(P);
}

[[gnu::noinline]] void operator delete[](void* P, const std::nothrow_t&) noexcept
{
    std::free(P);
}

#endif

namespace {

using namespace QmTest;

class NoHeap : public TransportTest
{
protected:
    // No tick runs during the count: the ticker's own commands are not the request's.
    NoHeap() { m_ManualClock = true; }

    void TearDown() override
    {
        t_Counted = false;
        if (m_PeerThread.joinable()) m_PeerThread.join();
        TransportTest::TearDown();
    }

    // The server answers every request with a response of its values, on a thread of its own,
    // from bytes alone (the heap blocks of PDUs would be counted).
    void ServeEcho()
    {
        m_PeerThread = std::thread([this] {
            if (!m_Server.AcceptLogin()) return;
            while (auto F = m_Server.ReadFrame()) {
                const Bytes Answer = CWire()
                                         .U8(0xF7)
                                         .U8(0x40)
                                         .U16(TestRsp)
                                         .U16(uint16_t(F->Body.size()))
                                         .U16(0)
                                         .U32(0)
                                         .U32(F->Head.SerN)
                                         .U32(0)
                                         .U32(0)
                                         .Raw(F->Body)
                                         .Data();
                if (!m_Server.Send(Answer)) return;
            }
        });
    }

    CScriptedServer m_Server;
    std::thread m_PeerThread;
};

TEST_F(NoHeap, ASteadySynchronousRequestTakesNothingFromTheHeap)
{
    ServeEcho();
    TQmfRef<CTestClient> ClientP(new CTestClient(TestConfig()));
    ASSERT_EQ(ClientP->ConnectTo(m_Server.Port()), 0u);
    ASSERT_TRUE(ClientP->WaitNote(ClientNote::Connect));
    auto Trip = [&](uint32_t i) {
        uint32_t Result = 0xFFFFFFFF;
        TQmfRef<CTriPdu> RspP = ClientP->XactReq(new (ClientP->PoolP().Get())
                                                     CQmfPdu_2Value(TestReq, Now() + 1000, i, 0),
                                                 &Result, "Trip");
        return Result == 0 && RspP && RspP->PduID() == TestRsp;
    };
    // The pools and the tables fill up to what one request at a time needs.
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_TRUE(Trip(i));
    OnTask([] {
        t_Counted = true;
        return 0u;
    });
    t_Counted = true;
    // The count sees what a marked thread allocates.
    const uint64_t Probe = g_News.load();
    ::operator delete(::operator new(16));
    ASSERT_EQ(g_News.load() - Probe, 1u);
    const uint64_t NewsBefore = g_News.load();
    const uint64_t BlocksBefore = CMallocPool::HeapBlocks();
    bool AllOk = true;
    for (uint32_t i = 0; i < 300; ++i)
        AllOk = Trip(i) && AllOk;
    t_Counted = false;
    EXPECT_TRUE(AllOk);
    EXPECT_EQ(g_News.load() - NewsBefore, 0u);
    EXPECT_EQ(CMallocPool::HeapBlocks() - BlocksBefore, 0u);
    OnTask([] {
        t_Counted = false;
        return 0u;
    });
    ClientP->Disconnect();
}

} // namespace
