#pragma once
// Records of the EXEC statements of a run, kept only while recording is on
// (the source miner turns it on; tavixpp never does).
#include <cstdint>
#include <string>
#include <vector>

#include "preprocessor/Resource/InformationLocation.h"

namespace tavix::preprocessor {

class ExecInformation : public InformationLocation {
public:
    enum TYPE : int32_t { ETC = 0, CICS = 1, SQL = 2 };

    ExecInformation(TYPE type, std::string content, int32_t error_code, std::string error_filename,
                    uint32_t begin_line, uint32_t begin_col, uint32_t end_line, uint32_t end_col)
        : InformationLocation(error_code, std::move(error_filename), begin_line, begin_col, end_line, end_col),
          type_(type), content_(std::move(content)) {}

    TYPE GetType() const { return type_; }
    const std::string& GetContent() const { return content_; }

private:
    TYPE type_;
    std::string content_;
};

class ExecInformationPool {
public:
    static ExecInformationPool* GetInstance();

    const std::vector<ExecInformation>& GetExecInformationList() const { return exec_information_list_; }
    void AddExecInformation(const ExecInformation& record) { exec_information_list_.push_back(record); }
    bool isUsing() const { return is_using_; }
    void setUsing(bool on) { is_using_ = on; }
    // Empty and not recording again (harnesses running many inputs).
    void reset() {
        exec_information_list_.clear();
        is_using_ = false;
    }

private:
    ExecInformationPool() = default;
    std::vector<ExecInformation> exec_information_list_;
    bool is_using_ = false;
};

} // namespace tavix::preprocessor
