// A simulator with its data directory, log, accounts, certificate and address.
#include "qmsim/CSimHost.h"

#include "Qmf/CQmfCfgNode.h"
#include "Qmf/QmfLogRow.h"
#include "Qmf/QmfResultCodes.h"
#include "ZerER/TriStart.h"
#include "qmsim/SimCfg.h"
#include "qmsim/SimFaults.h"
#include "qmsim/SimFiles.h"
#include "qmsim/SimStats.h"

#include <openssl/rand.h>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

namespace {

// How many random addresses "auto" may find busy before the start fails; a fixed address gets a
// single try.
constexpr int AutoAddressTries = 20;

// ReadAccounts calls this when the data directory has no account file, then loads the result like
// any other account file. The password is stored nowhere else, which is why the user is pointed to
// the file.
void WriteFirstAccounts(const std::string& Path)
{
    std::string Password = SimRandomPassword();
    const std::string Text =
        "# Accounts of the simulator: one node per account, with a string user, a string\n"
        "# password and its user group level (u32 group, 1 to 15; 12 when missing).\n"
        "file accounts;\nversion 1;\nlicense 0;\ndataversion 0;\nminreadgroup 0;\n"
        "minwritegroup 0;\n{\n    node account[1]\n    {\n        string user=\"" +
        std::string(CSimHost::FirstUserP) + "\";\n        string password=\"" + Password +
        "\";\n        u32 group=" + std::to_string(CSimAccounts::DefaultGroup) + ";\n    }\n}\n";
    // O_EXCL makes the open fail when something has appeared at Path since ReadAccounts looked, so
    // existing accounts are not overwritten. Mode 0600 applies from creation, so there is no
    // moment at which other users could read the password.
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A short write counts as a failure too, since half an account file would not be usable.
    const bool Ok = Fd >= 0 && ::write(Fd, Text.data(), Text.size()) == ssize_t(Text.size());
    if (Fd >= 0) ::close(Fd);
    std::fill(Password.begin(), Password.end(), '\0');
    if (!Ok) throw std::runtime_error(Path + ": cannot be written");
}

} // namespace

std::string SimRandomPassword()
{
    // 57 characters: I, O, l, 0 and 1 are left out because they are easily mistaken for each
    // other. None of them needs escaping inside the quotes of the account file.
    static const char Alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    unsigned char Bytes[CSimAccounts::MaxText];
    if (RAND_bytes(Bytes, sizeof Bytes) != 1) throw std::runtime_error("no random numbers");
    std::string Out;
    // The array's size includes its terminating null, hence the - 1: indexes run from 0 to 56, and
    // a byte of 60 gives index 3, 'D'.
    for (unsigned char B : Bytes)
        Out += Alphabet[B % (sizeof Alphabet - 1)];
    return Out;
}

std::string SimRandomLoopback()
{
    // Seeded once per process, so repeated calls, as in the tries of Serve, go on through one
    // sequence.
    static std::mt19937 Gen(std::random_device{}());
    std::uniform_int_distribution<int> Second(1, 254), Third(0, 255), Fourth(1, 254);
    return "127." + std::to_string(Second(Gen)) + "." + std::to_string(Third(Gen)) + "." +
           std::to_string(Fourth(Gen));
}

// The order matters: the log comes first because Tell writes to it, the accounts and faults go
// into the simulator, and the simulator must serve before Address() can name a certificate. The
// control socket opens last, as its commands need a working simulator.
CSimHost::CSimHost(SimHostSettings Settings, CSimLog* LogP)
    : m_Print(Settings.Print), m_FaultsFile(Settings.FaultsFile), m_LogP(LogP)
{
    if (Settings.DataDir.empty()) throw std::runtime_error("no data directory");
    std::vector<std::string> Notes;
    // Only a certificate of its own needs the address, which "auto" settles by serving.
    SimMakeDirectory(Settings.DataDir);
    // m_LogP is the pointer used everywhere; m_OwnLogP is set only when the host opened the log
    // and so must also close it.
    if (!m_LogP) {
        m_OwnLogP = std::make_unique<CSimLog>(Settings.DataDir);
        m_LogP = m_OwnLogP.get();
    }
    CSimAccounts Accounts = LoadAccounts(Settings);
    // Counted now because the accounts are moved into the simulator below.
    m_AccountCount = Accounts.Count();
    // One of the two files is enough to come here, so a certificate without its key is not
    // silently replaced by the simulator's own.
    if (!Settings.CertFile.empty() || !Settings.KeyFile.empty())
        m_Tls = SimGivenCertificate(Settings.CertFile, Settings.KeyFile);
    if (!m_FaultsFile.empty()) {
        // The seed is told even when it was drawn at random, so that a run can be repeated with
        // the same chances.
        const uint64_t Seed = Settings.FaultSeed.value_or(std::random_device{}());
        m_FaultsP->Seed(Seed);
        ReadFaults();
        Tell("fault chances drawn from seed " + std::to_string(Seed) + " (--fault-seed)");
    }
    // The simulator shares m_FaultsP with the host: ReadFaults replaces the contents of that one
    // object, so a reload reaches the running simulator.
    m_SimP = std::make_unique<CSimulator>(std::move(Accounts), m_Print, m_LogP->SinkP(),
                                          Settings.DataDir, m_FaultsP);
    m_SimP->TxQueueLimit(Settings.TxQueueLimit);
    Serve(Settings.Address);
    // With "auto" the address is known only after Serve has returned. The notes are told further
    // down, once the transport has accepted the certificate.
    if (m_Tls.Cert.empty()) m_Tls = SimOwnCertificate(Settings.DataDir, Address(), &Notes);
    const uint32_t Result = Tri_Ssl(m_Tls.Cert.c_str(), m_Tls.Key.c_str());
    if (Result != 0) throw std::runtime_error("the transport is not running");
    for (const std::string& Note : Notes)
        Tell(Note);
    OpenControl(Settings.DataDir + "/" + CSimControl::FileNameP);
    m_LogP->Write('i', "qmsim: serving " + Address());
}

void CSimHost::OpenControl(const std::string& Path)
{
    // A failure here is not fatal: the simulator serves without a control socket, and
    // ControlPath() is then empty.
    try {
        m_ControlP = std::make_unique<CSimControl>(
            Path, [this](CQmfCfgNode& Command) { return Control(Command); });
    } catch (const std::exception& E) {
        Tell(std::string("no control socket: ") + E.what());
    }
}

CSimHost::~CSimHost()
{
    Stop();
}

void CSimHost::Stop()
{
    // The control socket goes first, because its thread calls Control, which uses m_SimP.
    m_ControlP.reset();
    if (m_SimP) m_SimP->Stop();
    TellFaultsApplied();
}

void CSimHost::TellFaultsApplied()
{
    // Stop runs again from the destructor after an explicit call; the flag keeps the line from
    // being told twice.
    if (m_FaultsFile.empty() || m_ToldFaults) return;
    m_ToldFaults = true;
    // The position in Taken is the action's number, so each count is paired with its name: "faults
    // applied: answer 3, drop 1".
    const auto Taken = m_FaultsP->Taken();
    std::string Line = "faults applied:";
    for (size_t i = 0; i < Taken.size(); ++i)
        Line += std::string(i ? ", " : " ") + KitFaultActionName(KitFaultAction(i)) + " " +
                std::to_string(Taken[i]);
    Tell(Line);
}

void CSimHost::Tell(const std::string& Note)
{
    m_LogP->Write('i', "qmsim: " + Note);
    if (m_Print) m_Print("qmsim: " + Note);
}

void CSimHost::ReadFaults()
{
    // The file is read completely before Replace is called, so an exception leaves the active
    // faults untouched.
    m_FaultsP->Replace(SimReadFaults(m_FaultsFile));
    const size_t N = m_FaultsP->Active();
    Tell(std::to_string(N) + (N == 1 ? " fault" : " faults") + " active from " + m_FaultsFile);
}

// A log record holds at most QmfLogMaxText bytes: the log has the line in numbered pieces,
// "qmsim: stats K/N PIECE", which put together again give the JSON.
void CSimHost::TellStats()
{
    const std::string Json = SimStatsJson(*m_SimP);
    if (m_Print) m_Print(std::string(StatsLineP) + Json);
    // The 32 bytes are for the prefix: "qmsim: stats " takes 13, which leaves 19 for "K/N " with
    // its space.
    constexpr size_t Piece = QmfLogMaxText - 32;
    // Rounded up: a text of exactly Piece bytes gives 1 record, one byte more gives 2.
    const size_t Count = (Json.size() + Piece - 1) / Piece;
    for (size_t I = 0; I < Count; ++I)
        m_LogP->Write('i', std::string(StatsLineP) + std::to_string(I + 1) + "/" +
                               std::to_string(Count) + " " + Json.substr(I * Piece, Piece));
}

// Runs on the control socket's thread. An exception from here becomes that command's error answer.
std::string CSimHost::Control(CQmfCfgNode& Command)
{
    if (::strcasecmp(Command.NameP(), ControlNodeP) != 0) return m_SimP->Control(Command);
    const CSimCfgNode Node(Command, std::string());
    Node.CheckNames({"command"});
    // A missing command is refused just like an unknown one.
    if (Node.Text("command").value_or("") != "stats")
        Node.Fail(Node.At("command"), "the commands of sim are: stats");
    return SimStatsJson(*m_SimP);
}

void CSimHost::ReloadFaults()
{
    if (m_FaultsFile.empty()) {
        Tell("no fault file to read again (--faults)");
        return;
    }
    // Errors end here, so a mistake in an edited fault file does not stop a running simulator.
    try {
        ReadFaults();
    } catch (const std::exception& E) {
        const size_t N = m_FaultsP->Active();
        Tell(std::string(E.what()) + "; the faults stay as they were, " + std::to_string(N) +
             " active");
    }
}

CSimAccounts CSimHost::LoadAccounts(SimHostSettings& Settings)
{
    // The changed passwords are loaded last, over the accounts from whichever source they came.
    CSimAccounts Accounts = ReadAccounts(Settings);
    Accounts.LoadChanged(Settings.DataDir + "/" + CSimAccounts::ChangedFileNameP);
    return Accounts;
}

CSimAccounts CSimHost::ReadAccounts(SimHostSettings& Settings)
{
    // An account file named in the settings wins over accounts given directly, and those win over
    // the data directory's file.
    std::string Path = Settings.AccountsFile;
    if (Path.empty() && Settings.Accounts.Count() != 0) return std::move(Settings.Accounts);
    if (Path.empty()) {
        Path = Settings.DataDir + "/" + AccountsFileNameP;
        // An existing file is used as it is, so the first password survives restarts.
        if (!SimExists(Path)) {
            WriteFirstAccounts(Path);
            Tell("made " + Path + " with the account '" + FirstUserP +
                 "' and a random password (see the file)");
        }
    }
    return CSimAccounts::Load(Path);
}

void CSimHost::Serve(const std::string& Address)
{
    const bool Auto = Address == "auto";
    for (int Try = 0; Try < (Auto ? AutoAddressTries : 1); ++Try) {
        const std::string Candidate = Auto ? SimRandomLoopback() : Address;
        uint16_t FailedPort = 0;
        const uint32_t Result = m_SimP->Serve(Candidate, &FailedPort);
        if (Result == 0) return;
        // Only a busy port under "auto" leads to another address; any other failure, or a fixed
        // address, ends the start at once.
        if (Result != TriRc::PortBusy || !Auto) {
            throw std::runtime_error(
                "cannot serve port " + std::to_string(FailedPort) + " on " + Candidate + ": " +
                SimCodeText(Result) +
                (Result == TriRc::PortBusy ? " (in use, or not an address of this machine)" : ""));
        }
    }
    throw std::runtime_error("no free loopback address found");
}
