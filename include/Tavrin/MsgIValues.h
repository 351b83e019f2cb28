// The value classes of the messaging client: a message's key, head and delivery parameters, a
// device's location and service level, aliases and their records, and what devices send back
// (canned messages, multiple-choice and group responses), addresses and device information.
// Numbers the interface carries in 32 bits or fewer are widened without sign.
#pragma once

#include "Tavrin/MsgIEnumerations.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Tavrin::QuillmorDotNet {

// A message as the server numbers it: its device (or group) and its sequence number there.
class MsgIMessageKey
{
public:
    MsgIMessageKey(int64_t deviceId, int64_t msn) : m_DeviceId(deviceId), m_Msn(msn) {}

    int64_t DeviceId() const noexcept { return m_DeviceId; }
    int64_t Msn() const noexcept { return m_Msn; }

    friend bool operator==(const MsgIMessageKey& A, const MsgIMessageKey& B) noexcept
    {
        return A.m_DeviceId == B.m_DeviceId && A.m_Msn == B.m_Msn;
    }
    friend bool operator!=(const MsgIMessageKey& A, const MsgIMessageKey& B) noexcept
    {
        return !(A == B);
    }

private:
    int64_t m_DeviceId;
    int64_t m_Msn;
};

// How a message is to be delivered. DeliverBefore and MsgTag are sent as their low 32 bits,
// Flags as its low 16 bits.
class MsgIMsgInfo
{
public:
    MsgIMsgInfo() = default;
    MsgIMsgInfo(int64_t deliverBefore, int64_t msgTag, MsgIMsgType msgType, uint8_t priority,
                MsgIMsgFlag flags, MsgIServiceLevelFlag svcLevelAllowed)
        : m_DeliverBefore(deliverBefore), m_MsgTag(msgTag), m_MsgType(msgType),
          m_Priority(priority), m_Flags(flags), m_SvcLevelAllowed(svcLevelAllowed)
    {
    }

    int64_t DeliverBefore() const noexcept { return m_DeliverBefore; }
    void SetDeliverBefore(int64_t value) noexcept { m_DeliverBefore = value; }
    int64_t MsgTag() const noexcept { return m_MsgTag; }
    void SetMsgTag(int64_t value) noexcept { m_MsgTag = value; }
    MsgIMsgType MsgType() const noexcept { return m_MsgType; }
    void SetMsgType(MsgIMsgType value) noexcept { m_MsgType = value; }
    uint8_t Priority() const noexcept { return m_Priority; }
    void SetPriority(uint8_t value) noexcept { m_Priority = value; }
    MsgIMsgFlag Flags() const noexcept { return m_Flags; }
    void SetFlags(MsgIMsgFlag value) noexcept { m_Flags = value; }
    MsgIServiceLevelFlag SvcLevelAllowed() const noexcept { return m_SvcLevelAllowed; }
    void SetSvcLevelAllowed(MsgIServiceLevelFlag value) noexcept { m_SvcLevelAllowed = value; }

private:
    int64_t m_DeliverBefore = 0;
    int64_t m_MsgTag = 0;
    MsgIMsgType m_MsgType = MsgIMsgType::Fwd_Tone;
    uint8_t m_Priority = 0;
    MsgIMsgFlag m_Flags = MsgIMsgFlag::NoFlags;
    MsgIServiceLevelFlag m_SvcLevelAllowed = MsgIServiceLevelFlag::NoFlags;
};

// The head of a message: its device's primary address (sent as its low 32 bits) and, when
// present, its delivery parameters (without them they are all zero).
class MsgIMsgHead
{
public:
    MsgIMsgHead() = default;
    explicit MsgIMsgHead(int64_t pAddr, std::optional<MsgIMsgInfo> info = std::nullopt)
        : m_PAddr(pAddr), m_Info(std::move(info))
    {
    }

    int64_t PAddr() const noexcept { return m_PAddr; }
    void SetPAddr(int64_t value) noexcept { m_PAddr = value; }
    const std::optional<MsgIMsgInfo>& Info() const noexcept { return m_Info; }
    void SetInfo(std::optional<MsgIMsgInfo> value) { m_Info = std::move(value); }

private:
    int64_t m_PAddr = 0;
    std::optional<MsgIMsgInfo> m_Info;
};

// Where a device is.
class MsgILocation
{
public:
    MsgILocation() = default;
    MsgILocation(double latitude, double longitude, double elevation, int64_t locationError,
                 int64_t elevationError)
        : m_Latitude(latitude), m_Longitude(longitude), m_Elevation(elevation),
          m_LocationError(locationError), m_ElevationError(elevationError)
    {
    }

    double Latitude() const noexcept { return m_Latitude; }
    void SetLatitude(double value) noexcept { m_Latitude = value; }
    double Longitude() const noexcept { return m_Longitude; }
    void SetLongitude(double value) noexcept { m_Longitude = value; }
    double Elevation() const noexcept { return m_Elevation; }
    void SetElevation(double value) noexcept { m_Elevation = value; }
    int64_t LocationError() const noexcept { return m_LocationError; }
    void SetLocationError(int64_t value) noexcept { m_LocationError = value; }
    int64_t ElevationError() const noexcept { return m_ElevationError; }
    void SetElevationError(int64_t value) noexcept { m_ElevationError = value; }

private:
    double m_Latitude = 0;
    double m_Longitude = 0;
    double m_Elevation = 0;
    int64_t m_LocationError = 0;
    int64_t m_ElevationError = 0;
};

// An alias name; the interface carries at most 64 bytes of it.
class MsgIAlias
{
public:
    MsgIAlias() = default;
    explicit MsgIAlias(std::string data) : m_Data(std::move(data)) {}

    const std::string& Data() const noexcept { return m_Data; }
    void SetData(std::string value) { m_Data = std::move(value); }

private:
    std::string m_Data;
};

// One record of an alias: a member's names (at most 16 bytes each reach the interface), address
// and flags.
class MsgIAliasData
{
public:
    MsgIAliasData(std::string firstName, std::string lastName, int64_t address, MsgIAliasFlag flags)
        : m_FirstName(std::move(firstName)), m_LastName(std::move(lastName)), m_Address(address),
          m_Flags(flags)
    {
    }

    const std::string& FirstName() const noexcept { return m_FirstName; }
    const std::string& LastName() const noexcept { return m_LastName; }
    int64_t Address() const noexcept { return m_Address; }
    MsgIAliasFlag Flags() const noexcept { return m_Flags; }

private:
    std::string m_FirstName;
    std::string m_LastName;
    int64_t m_Address;
    MsgIAliasFlag m_Flags;
};

// A canned message or response: the indexes of its address and message, and their texts.
class MsgICannedMsgInfo
{
public:
    MsgICannedMsgInfo(int64_t addr, int64_t msg, std::string addrStr, std::string msgStr)
        : m_Addr(addr), m_Msg(msg), m_AddrStr(std::move(addrStr)), m_MsgStr(std::move(msgStr))
    {
    }

    int64_t Addr() const noexcept { return m_Addr; }
    int64_t Msg() const noexcept { return m_Msg; }
    const std::string& AddrStr() const noexcept { return m_AddrStr; }
    const std::string& MsgStr() const noexcept { return m_MsgStr; }

private:
    int64_t m_Addr;
    int64_t m_Msg;
    std::string m_AddrStr;
    std::string m_MsgStr;
};

// A multiple-choice response: the number chosen and its text.
class MsgIMCRInfo
{
public:
    MsgIMCRInfo(int64_t mcr, std::string msgStr) : m_MCR(mcr), m_MsgStr(std::move(msgStr)) {}

    int64_t MCR() const noexcept { return m_MCR; }
    const std::string& MsgStr() const noexcept { return m_MsgStr; }

private:
    int64_t m_MCR;
    std::string m_MsgStr;
};

// One member's response to a group message.
class MsgIGrpRspInfo
{
public:
    MsgIGrpRspInfo(int64_t deviceId, int64_t readRcpt, int64_t deliveryRcpt, int64_t mcr,
                   std::string msgStr)
        : m_DeviceId(deviceId), m_ReadRcpt(readRcpt), m_DeliveryRcpt(deliveryRcpt), m_MCR(mcr),
          m_MsgStr(std::move(msgStr))
    {
    }

    int64_t DeviceId() const noexcept { return m_DeviceId; }
    int64_t ReadRcpt() const noexcept { return m_ReadRcpt; }
    int64_t DeliveryRcpt() const noexcept { return m_DeliveryRcpt; }
    int64_t MCR() const noexcept { return m_MCR; }
    const std::string& MsgStr() const noexcept { return m_MsgStr; }

private:
    int64_t m_DeviceId;
    int64_t m_ReadRcpt;
    int64_t m_DeliveryRcpt;
    int64_t m_MCR;
    std::string m_MsgStr;
};

// A device's service level as the network reports it.
class MsgIServiceLevel
{
public:
    MsgIServiceLevel(int64_t pAddr, int64_t serviceLevel, int64_t zone, int64_t spid,
                     int64_t region, int64_t state)
        : m_PAddr(pAddr), m_ServiceLevel(serviceLevel), m_Zone(zone), m_Spid(spid),
          m_Region(region), m_State(state)
    {
    }

    int64_t PAddr() const noexcept { return m_PAddr; }
    int64_t ServiceLevel() const noexcept { return m_ServiceLevel; }
    int64_t Zone() const noexcept { return m_Zone; }
    int64_t Spid() const noexcept { return m_Spid; }
    int64_t Region() const noexcept { return m_Region; }
    int64_t State() const noexcept { return m_State; }

private:
    int64_t m_PAddr;
    int64_t m_ServiceLevel;
    int64_t m_Zone;
    int64_t m_Spid;
    int64_t m_Region;
    int64_t m_State;
};

// An address of a payload: its type and text.
class MsgIAddress
{
public:
    MsgIAddress(MsgIAddressType addressType, std::string address)
        : m_AddressType(addressType), m_Address(std::move(address))
    {
    }

    MsgIAddressType AddressType() const noexcept { return m_AddressType; }
    const std::string& Address() const noexcept { return m_Address; }

private:
    MsgIAddressType m_AddressType;
    std::string m_Address;
};

class MsgIDeviceInfo
{
public:
    explicit MsgIDeviceInfo(int64_t deviceTypeId) : m_DeviceTypeId(deviceTypeId) {}

    int64_t DeviceTypeId() const noexcept { return m_DeviceTypeId; }

private:
    int64_t m_DeviceTypeId;
};

} // namespace Tavrin::QuillmorDotNet
