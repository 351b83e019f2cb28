// The recording system status client and the answers of its asynchronous requests.
#include "SsiSimFixture.h"

#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfProcBufOda.h"
#include "Qmf/CQmfSegOda.h"
#include "support/WaitFor.h"

#include <cstring>
#include <future>

namespace SsiSim {

// The three notifications work alike: each fills only the fields that belong to its kind and hands
// the event to Add. What tells a reader which fields count.
void CRecordingClient::Notify_FileEvent(const char* FileNameP, SsiSysFileAction Action,
                                        uint32_t DataVersion)
{
    Event E;
    E.What = Event::File;
    E.Name = FileNameP;
    E.Action = Action;
    E.Version = DataVersion;
    Add(E);
}

void CRecordingClient::Notify_ModuleEvent(uint32_t Key, SsiModuleState State)
{
    Event E;
    E.What = Event::Module;
    E.Key = Key;
    E.State = State;
    Add(E);
}

void CRecordingClient::Notify_NewAlarmEvent(TQmfRef<CSsiAlarmSummary> SummaryP)
{
    Event E;
    E.What = Event::Alarms;
    // The alarms are copied by value, so the event doesn't depend on the summary staying alive. A
    // summary with several alarms still makes one event, which matters when events are counted.
    for (uint32_t i = 0; i < SummaryP->AlarmCount(); ++i)
        E.List.push_back(*SummaryP->AlarmP(i));
    Add(E);
}

// Gives out a copy made under the lock, so a caller can walk through it while further events
// arrive.
std::vector<Event> CRecordingClient::Events() const
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Events;
}

void CRecordingClient::ClearEvents()
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Events.clear();
}

// Filters the copy from Events and takes no lock itself. Holding m_Lock here would deadlock,
// because Events takes the same non-recursive mutex.
std::vector<Event> CRecordingClient::Of(Event::Kind What) const
{
    std::vector<Event> Out;
    for (const Event& E : Events())
        if (E.What == What) Out.push_back(E);
    return Out;
}

// Asks for at least Count events since the last ClearEvents, so extra ones also satisfy it. A test
// that allows no extras must compare the list afterwards.
bool CRecordingClient::WaitEvents(Event::Kind What, size_t Count) const
{
    return WaitFor([&] { return Of(What).size() >= Count; });
}

void CRecordingClient::Add(Event E)
{
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Events.push_back(std::move(E));
}

namespace {

// Receivers delete themselves in Reply and hand the outcome to the waiting test.
class CGeneralRx : public CSsiRspRx_General
{
public:
    // The promise is shared with the waiting function. If that gives up after its time limit, a
    // late reply still has a valid promise to write to.
    CGeneralRx(CTriEndpoint* EndpointP, std::shared_ptr<std::promise<uint32_t>> OutP)
        : CSsiRspRx_General(EndpointP, "Test"), m_OutP(std::move(OutP))
    {
    }
    void Reply(uint32_t Result) override
    {
        // Must come before the delete, which ends the life of m_OutP. Since the object deletes
        // itself, it has to be made with new and answered once.
        m_OutP->set_value(Result);
        delete this;
    }

private:
    std::shared_ptr<std::promise<uint32_t>> m_OutP;
};

using DataOutcome = std::pair<uint32_t, std::vector<uint8_t>>;

std::vector<uint8_t> Bytes(const CTriOda* DataP)
{
    return DataP ? std::vector<uint8_t>(DataP->DataP(), DataP->DataP() + DataP->Used())
                 : std::vector<uint8_t>();
}

// Serves both the challenge and the cipher receivers through Base. A failure arrives as a code and
// is stored with no bytes; data means success and is stored with code 0.
template <typename Base> class CDataRx : public Base
{
public:
    CDataRx(CTriEndpoint* EndpointP, std::shared_ptr<std::promise<DataOutcome>> OutP)
        : Base(EndpointP, "Test"), m_OutP(std::move(OutP))
    {
    }
    void Reply(uint32_t Result) override
    {
        m_OutP->set_value({Result, {}});
        delete this;
    }
    void Reply(TQmfRef<CTriOda> DataP) override
    {
        m_OutP->set_value({0, Bytes(DataP)});
        delete this;
    }

private:
    std::shared_ptr<std::promise<DataOutcome>> m_OutP;
};

// Calling get() makes the future invalid, while running out of time leaves it valid. General
// relies on that difference.
template <typename T> T Wait(std::future<T>& Future)
{
    if (Future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer";
        return T{};
    }
    return Future.get();
}

template <typename Start> uint32_t General(CSsiClient& Client, Start&& Send)
{
    auto OutP = std::make_shared<std::promise<uint32_t>>();
    auto Future = OutP->get_future();
    Send(new CGeneralRx(&Client, OutP));
    const uint32_t Result = Wait(Future);
    // A future that is still valid means no answer came. The T{} from Wait would then be 0 and
    // read as success, so 0xFFFFFFFF is returned instead.
    return Future.valid() ? 0xFFFFFFFF : Result;
}

TQmfRef<CTriOda> Segment(const std::vector<uint8_t>& Data)
{
    TQmfRef<CTriOda> OdaP(new CQmfSegOda(uint32_t(Data.size()), nullptr));
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (!Data.empty()) std::memcpy(OdaP->DataP(), Data.data(), Data.size());
    return OdaP;
}

} // namespace

uint32_t Backup(CSsiClient& Client, const char* PathP, uint32_t Mask)
{
    return General(Client, [&](CGeneralRx* RxP) { Client.SystemBackup(PathP, Mask, RxP); });
}

uint32_t Restore(CSsiClient& Client, const char* PathP, uint32_t Mask)
{
    return General(Client, [&](CGeneralRx* RxP) { Client.SystemRestore(PathP, Mask, RxP); });
}

// Sends the bytes as they are, without parsing them first, so an image that is no valid file can
// be sent too.
uint32_t PutImage(CSsiClient& Client, const std::vector<uint8_t>& Image, bool Unlock)
{
    TQmfRef<CQmfProcBuf> BufP = CQmfProcBuf::Create(uint32_t(Image.size()));
    if (!Image.empty()) std::memcpy(BufP->DataP(), Image.data(), Image.size());
    return General(Client, [&](CGeneralRx* RxP) { Client.SysFile_Put(BufP, Unlock, RxP); });
}

// 'c' sends a challenge and ignores KeyNum, 'e' encrypts, and any other letter decrypts. OutP is
// overwritten on failure as well: a refused request leaves it empty, and old contents do not
// survive.
uint32_t Crypt(CSsiClient& Client, char Kind, uint8_t KeyNum, const std::vector<uint8_t>& Data,
               std::vector<uint8_t>* OutP)
{
    auto PromiseP = std::make_shared<std::promise<DataOutcome>>();
    auto Future = PromiseP->get_future();
    if (Kind == 'c')
        Client.Challenge(Segment(Data), new CDataRx<CSsiRspRx_Challenge>(&Client, PromiseP));
    else if (Kind == 'e')
        Client.Encrypt(KeyNum, Segment(Data), new CDataRx<CSsiRspRx_Crypt>(&Client, PromiseP));
    else
        Client.Decrypt(KeyNum, Segment(Data), new CDataRx<CSsiRspRx_Crypt>(&Client, PromiseP));
    DataOutcome Outcome = Wait(Future);
    *OutP = Outcome.second;
    return Outcome.first;
}

// Gives "(none)" for a value that is missing, can't be read as text or is null. The text is copied
// into the returned string, so it outlives the file.
std::string RootString(CQmfCfgFile& File, const char* NameP)
{
    const CQmfCfgValue* ValueP = File.Root()->GetValue(NameP);
    const char* TextP = nullptr;
    if (!ValueP || ValueP->Get(&TextP) != 0 || !TextP) return "(none)";
    return TextP;
}

} // namespace SsiSim
