/*
 * Holds the error code, file name and begin and end positions shared by the copybook, error and
 * EXEC records. The derived classes pass these through their constructors, and the getters read
 * them back.
 */
#pragma once
// The code and source span that every information-pool record carries.
#include <cstdint>
#include <string>

namespace tavix::preprocessor {

class InformationLocation {
public:
    // The four positions share one type, so swapped arguments compile silently: the order is line
    // before column, begin before end.
    InformationLocation(int32_t error_code, std::string error_filename, uint32_t begin_line, uint32_t begin_col,
                        uint32_t end_line, uint32_t end_col)
        : error_code_(error_code), error_filename_(std::move(error_filename)), begin_line_num_(begin_line),
          begin_col_num_(begin_col), end_line_num_(end_line), end_col_num_(end_col) {}

    int32_t GetErrorCode() const { return error_code_; }
    const std::string& GetErrorFilename() const { return error_filename_; }
    uint32_t GetBeginLineNum() const { return begin_line_num_; }
    uint32_t GetBeginColNum() const { return begin_col_num_; }
    uint32_t GetEndLineNum() const { return end_line_num_; }
    uint32_t GetEndColNum() const { return end_col_num_; }

private:
    int32_t error_code_;
    std::string error_filename_;
    uint32_t begin_line_num_;
    uint32_t begin_col_num_;
    uint32_t end_line_num_;
    uint32_t end_col_num_;
};

} // namespace tavix::preprocessor
