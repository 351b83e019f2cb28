// What the command line gave one provisioning operation: its keys or text, the record it sends,
// and how its rows are shown; the rows sent and the rows read as the public classes hold them.
#pragma once

#include "Interface/DpiFields.h"
#include "qmcli/dpi/DpiRecordForms.h"

#include <nlohmann/json.hpp>

class COutput;

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CDpiCall
{
    uint32_t Keys[2] = {0, 0};
    std::string Text;
    bool ShowSecrets = false;
    // Where the one row read is written as a record file (empty: nowhere), and whether an
    // existing file is replaced.
    std::string Output;
    bool Force = false;

    // The record to send (host order), made before the session is taken from the record file,
    // the secrets' sources and the field options, in that order.
    std::vector<uint8_t> Record;
    std::string RecordFile;
    std::vector<std::pair<const DpiFieldInfo*, std::vector<uint8_t>>> Fields;
    std::vector<std::pair<const DpiFieldInfo*, std::string>> SecretFiles;

    // Makes Record for a record of this description; CCliError for a file or a secret that
    // cannot be read or does not fit.
    void MakeRecord(const DpiRecordInfo& Layout);

    // A collection of the one record made.
    template <typename CltnT> std::unique_ptr<CltnT> Rows() const
    {
        auto CltnP = std::make_unique<CltnT>(1);
        typename CltnT::Record Row;
        std::memcpy(&Row, Record.data(), sizeof Row);
        CltnP->AddRow()->SetValue(Row);
        return CltnP;
    }

    // {"record": "DpiDevice", "rows": [...]} of the collection read; with Output, its one row
    // written there ("output": the path), CCliError for another number of rows.
    template <typename CltnT> nlohmann::json Json(const std::unique_ptr<CltnT>& CltnP) const
    {
        const DpiRecordInfo& Layout = CltnT::Record::Layout;
        nlohmann::json Rows = nlohmann::json::array();
        for (int64_t i = 0; i < CltnP->CurRowCnt(); ++i) {
            const typename CltnT::Record Row = CltnP->Row(i)->Value();
            Rows.push_back(
                DpiRecordJson(Layout, reinterpret_cast<const uint8_t*>(&Row), ShowSecrets));
        }
        nlohmann::json Doc = {{"record", Layout.NameP}, {"rows", std::move(Rows)}};
        if (!Output.empty()) {
            if (CltnP->CurRowCnt() != 1) WrongRowCount(CltnP->CurRowCnt());
            const typename CltnT::Record Row = CltnP->Row(0)->Value();
            Save(Layout, reinterpret_cast<const uint8_t*>(&Row));
            Doc["output"] = Output;
        }
        return Doc;
    }

    // The output is the Save of the command that has it.
    COutput* OutP = nullptr;

private:
    [[noreturn]] void WrongRowCount(int64_t Count) const;
    void Save(const DpiRecordInfo& Layout, const uint8_t* RecP) const;
};

// The text form of a document of rows: "no rows"; a line per row for records of one or two
// fields ("5", "4 alerts"); otherwise each row's lines (DpiPrintRecord), a blank line between.
void DpiPrintRows(std::ostream& Out, const nlohmann::json& Doc);
