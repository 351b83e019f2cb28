// CSoakSubscribers: the check of the subscribers (provisioning accounts of ids of their own)
// the soak added and deleted: each, with what its answers told, against the rows the server
// holds of it at the end.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

// What the soak knows of a subscriber after its add and its delete.
enum class SoakSubscriber : uint8_t
{
    // The add was answered with success and no delete was: it must exist.
    Added,
    // The delete was answered with success: it must not exist.
    Deleted,
    // Refused by an answer: it must not exist.
    Refused,
    // An add or delete ended without an answer: either.
    Unsure,
};

class CSoakSubscribers
{
public:
    // Counts one subscriber against the rows the server holds of it, or none when no read of
    // it was answered. Any thread.
    void Check(SoakSubscriber State, std::optional<uint32_t> Rows);

    struct Figures
    {
        uint64_t Checked = 0;
        uint64_t Unsure = 0;
        // Expected and missing; expected gone and present; present more than once; not read.
        uint64_t Lost = 0;
        uint64_t Stale = 0;
        uint64_t Doubled = 0;
        uint64_t Unread = 0;
    };
    Figures Tally() const;

private:
    mutable std::mutex m_Lock;
    Figures m_Figures;
};
