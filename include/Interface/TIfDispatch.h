// Inbound dispatch by identifier: a PDU goes to the Receive overload of its table class, found
// through a 256-entry table indexed by the identifier's low byte (classes are chosen by it).
#pragma once

#include "Interface/IfPduSet.h"
#include "ZerER/CTriPdu.h"

#include <array>
#include <type_traits>
#include <utility>

// The way to a target's Receive overloads, which may be private: a target that keeps them so
// declares `friend struct ::IfDispatchAccess;`.
struct IfDispatchAccess
{
    template <typename TargetT, typename PduT, typename... Args>
    static auto Receive(TargetT& Target, PduT& Pdu, Args&&... A)
        -> decltype(Target.Receive(Pdu, std::forward<Args>(A)...))
    {
        return Target.Receive(Pdu, std::forward<Args>(A)...);
    }
};

namespace IfDispatchDetail {

template <typename TargetT, typename PduT, typename ArgsT, typename = void>
struct CanReceive : std::false_type
{
};
template <typename TargetT, typename PduT, typename... Args>
struct CanReceive<TargetT, PduT, void(Args...),
                  std::void_t<decltype(IfDispatchAccess::Receive(
                      std::declval<TargetT&>(), std::declval<PduT&>(), std::declval<Args>()...))>>
    : std::true_type
{
};

} // namespace IfDispatchDetail

template <typename ListT> struct TIfDispatch;

template <typename... Pdus> struct TIfDispatch<TIfPduList<Pdus...>>
{
    // Calls Target.Receive(Pdu as its class, Args...) and returns true, when Pdu is of the class
    // its identifier's row names and Target has a Receive for that class. False otherwise (no
    // row, no Receive, or a PDU of another class, such as a sink or trash PDU that carries the
    // identifier); Target then handles the PDU as unknown.
    template <typename TargetT, typename... Args>
    static bool Call(TargetT& Target, CTriPdu& Pdu, Args&&... A)
    {
        using Fn = bool (*)(TargetT&, CTriPdu&, Args && ...);
        static constexpr std::array<Fn, 256> Table = [] {
            std::array<Fn, 256> T{};
            (Enter<Pdus, TargetT, Args...>(T), ...);
            return T;
        }();
        const Fn F = Table[Pdu.PduID() & 0xFF];
        return F && F(Target, Pdu, std::forward<Args>(A)...);
    }

private:
    template <typename PduT, typename TargetT, typename... Args>
    static bool Thunk(TargetT& Target, CTriPdu& Pdu, Args&&... A)
    {
        auto* TypedP = dynamic_cast<PduT*>(&Pdu);
        if (!TypedP) return false;
        IfDispatchAccess::Receive(Target, *TypedP, std::forward<Args>(A)...);
        return true;
    }

    template <typename PduT, typename TargetT, typename... Args, typename TableT>
    static constexpr void Enter(TableT& T)
    {
        if constexpr (!std::is_same_v<PduT, IfPduListEnd> &&
                      IfDispatchDetail::CanReceive<TargetT, PduT, void(Args && ...)>::value)
            T[PduT::ID & 0xFF] = &Thunk<PduT, TargetT, Args...>;
    }
};
