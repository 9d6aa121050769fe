#pragma once
// Records of the errors found during a preprocessor run. Any record makes
// the run fail.
#include <cstdint>
#include <string>
#include <vector>

#include "preprocessor/Resource/InformationLocation.h"

namespace tavix::preprocessor {

class ErrorInformation : public InformationLocation {
public:
    ErrorInformation(std::string error_string, int32_t error_code, std::string error_filename,
                     uint32_t begin_line, uint32_t begin_col, uint32_t end_line, uint32_t end_col)
        : InformationLocation(error_code, std::move(error_filename), begin_line, begin_col, end_line, end_col),
          error_string_(std::move(error_string)) {}

    void SetKeyword(const std::string& keyword) { keyword_ = keyword; }

    const std::string& GetErrorString() const { return error_string_; }
    const std::string& GetKeyword() const { return keyword_; }

private:
    std::string error_string_;
    std::string keyword_;
};

class ErrorInformationPool {
public:
    static ErrorInformationPool* GetInstance();

    const std::vector<ErrorInformation>& GetErrorInformationList() const { return error_information_list_; }
    // The records in place, for a pass that rewrites them after the run.
    std::vector<ErrorInformation>& GetErrorInformationList() { return error_information_list_; }
    void AddErrorInformation(const ErrorInformation& record) { error_information_list_.push_back(record); }
    // Empty again (harnesses running many inputs).
    void reset() { error_information_list_.clear(); }

private:
    ErrorInformationPool() = default;
    std::vector<ErrorInformation> error_information_list_;
};

} // namespace tavix::preprocessor
