#pragma once
// Records of the errors found during a preprocessor run. Any record makes
// the run fail.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix {

class ErrorInformation {
public:
    ErrorInformation(std::string error_string, int32_t error_code, std::string error_filename,
                     uint32_t begin_line, uint32_t begin_col, uint32_t end_line, uint32_t end_col)
        : error_string_(std::move(error_string)), error_code_(error_code),
          error_filename_(std::move(error_filename)), begin_line_num_(begin_line),
          begin_col_num_(begin_col), end_line_num_(end_line), end_col_num_(end_col) {}

    void SetKeyword(const std::string& keyword) { keyword_ = keyword; }

    const std::string& GetErrorString() const { return error_string_; }
    const std::string& GetKeyword() const { return keyword_; }
    int32_t GetErrorCode() const { return error_code_; }
    const std::string& GetErrorFilename() const { return error_filename_; }
    uint32_t GetBeginLineNum() const { return begin_line_num_; }
    uint32_t GetBeginColNum() const { return begin_col_num_; }
    uint32_t GetEndLineNum() const { return end_line_num_; }
    uint32_t GetEndColNum() const { return end_col_num_; }

private:
    std::string error_string_;
    std::string keyword_;
    int32_t error_code_;
    std::string error_filename_;
    uint32_t begin_line_num_;
    uint32_t begin_col_num_;
    uint32_t end_line_num_;
    uint32_t end_col_num_;
};

class ErrorInformationPool {
public:
    static ErrorInformationPool* GetInstance();

    const std::vector<ErrorInformation>& GetErrorInformationList() const { return error_information_list_; }
    void AddErrorInformation(const ErrorInformation& record) { error_information_list_.push_back(record); }

private:
    ErrorInformationPool() = default;
    std::vector<ErrorInformation> error_information_list_;
};

} // namespace tavix
