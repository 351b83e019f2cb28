// SystemView and its two makers: a snapshot of the system's computers, the user and the message
// texts, published in named shared memory by SystemView_Pub and read, in any process of the same
// user, by SystemView_Sub; SystemView::ComputerNode, one computer entry of it.
#pragma once

#include "Qmf/CQmfProcBuf.h"
#include "Qmf/TQmfRef.h"
#include "Tavrin/SsiEnumerations.h"
#include "Tavrin/StringArg.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Tavrin::QuillmorDotNet {

class CfgFile;

// The image is read live and without a lock: a reader sees the publisher's later changes of the
// user fields. Counts and texts that another process wrote are bounded by the section's size
// before they are used. After Dispose() every operation raises ObjectDisposedException; a view
// keeps its section mapped until then, also after the publisher has gone.
class SystemView
{
public:
    class ComputerNode
    {
    public:
        ~ComputerNode();
        ComputerNode(const ComputerNode&) = delete;
        ComputerNode& operator=(const ComputerNode&) = delete;

        std::string Url();
        // The computer's index in the system file.
        int64_t Index();
        int64_t ModuleMask();
        int64_t Esn();
        // The entry of the computer's primary (true) or redundant (false) node.
        bool Primary();
        bool Master();
        // Drops this entry's hold on the section; idempotent.
        void Dispose();

    private:
        friend class SystemView;
        ComputerNode(TQmfRef<CQmfProcBuf> BufP, uint32_t Index);
        TQmfRef<CQmfProcBuf> Buf();

        std::mutex m_Lock;
        TQmfRef<CQmfProcBuf> m_BufP;
        uint32_t m_Index;
    };

    virtual ~SystemView();
    SystemView(const SystemView&) = delete;
    SystemView& operator=(const SystemView&) = delete;

    std::string UserID();
    std::string UserPW();
    SsiUserGroupLevel UserLevel();
    int64_t HostCount();

    // Entry i (an empty pointer unless 0 <= i < HostCount()).
    std::unique_ptr<ComputerNode> Host(int64_t i);
    // The first entry, in image order, of that ESN; of that URL (ignoring case; the argument
    // is cut to 113 characters, a null one raises ArgumentNullException for "url"); of that
    // computer index and kind of node; the first master of that kind of node. Empty when none.
    std::unique_ptr<ComputerNode> HostByEsn(int64_t esn);
    std::unique_ptr<ComputerNode> HostByUrl(StringArg url);
    std::unique_ptr<ComputerNode> HostByCompIndex(int64_t index, bool primary);
    std::unique_ptr<ComputerNode> MasterHost(bool primary);
    // The text of the code (its low 32 bits), or "Unknown Alarm" / "Unknown Error".
    std::string AlarmMessage(int64_t code);
    std::string ErrorMessage(int64_t code);

    // Drops the view's hold on the section; idempotent. The section lives while any view or
    // entry of any process still holds it.
    void Dispose();

    // The name of a view's named buffer: "QuillmorClient_" and the view's name, cut to 127
    // characters.
    static std::string SectionName(const std::string& Name);

protected:
    // FullTypeNameP names the class in ObjectDisposedException.
    SystemView(const char* FullTypeNameP, TQmfRef<CQmfProcBuf> BufP);
    TQmfRef<CQmfProcBuf> Buf();

private:
    template <typename Match> std::unique_ptr<ComputerNode> FirstHost(Match&& Matches);

    const char* m_FullTypeNameP;
    std::mutex m_Lock;
    TQmfRef<CQmfProcBuf> m_BufP;
};

// Publishes a new view: computers from the system file's "Computers" node and the computers
// file, messages from the message file's English/Errors and English/Alarms. Null files raise
// ArgumentNullException ("SystemFile", "ComputersFile", "MessageFile"), a null name for
// "Name". A name that another view is published under raises GeneralException with
// BufNameInUse; a section that cannot be made, with MemAllocFail. The section is readable and
// writable by its owner only, since it holds the user's password; it goes when the last holder
// lets go.
class SystemView_Pub final : public SystemView
{
public:
    SystemView_Pub(StringArg Name, CfgFile* SystemFile, CfgFile* ComputersFile,
                   CfgFile* MessageFile);
    ~SystemView_Pub() override;

    // At most 31 characters are kept; a null text raises ArgumentNullException for "value".
    void SetUserID(StringArg value);
    void SetUserPW(StringArg value);
    void SetUserLevel(SsiUserGroupLevel value);
};

// Opens a published view. A name under which nothing is published raises GeneralException with
// FileNotFound; a section too small for a view's image, with InvalidFormat. A null name raises
// ArgumentNullException for "Name".
class SystemView_Sub final : public SystemView
{
public:
    explicit SystemView_Sub(StringArg Name);
    ~SystemView_Sub() override;
};

} // namespace Tavrin::QuillmorDotNet
