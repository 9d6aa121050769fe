#pragma once
// Records of the copybooks and library macros a run looked for: found and
// missing.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "preprocessor/Resource/InformationLocation.h"

namespace tavix::preprocessor {

class CopybookMacroInformation : public InformationLocation {
public:
    enum TYPE : int32_t { COPYBOOK = 0, MACRO = 1 };

    CopybookMacroInformation(TYPE type, std::string name, std::string parent_name, std::string path,
                             int32_t error_code, std::string error_filename, uint32_t begin_line,
                             uint32_t begin_col, uint32_t end_line, uint32_t end_col)
        : InformationLocation(error_code, std::move(error_filename), begin_line, begin_col, end_line, end_col),
          type_(type), name_(std::move(name)), parent_name_(std::move(parent_name)),
          path_(std::move(path)) {}

    // "COPYBOOK", "MACRO", or empty for any other value.
    std::string GetTypeString() const;

    TYPE GetType() const { return type_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetParentName() const { return parent_name_; }
    const std::string& GetPath() const { return path_; }
    void SetParentName(const std::string& parent_name) { parent_name_ = parent_name; }

private:
    TYPE type_;
    std::string name_;
    std::string parent_name_;
    std::string path_;
};

class CopybookMacroInformationPool {
public:
    static CopybookMacroInformationPool* GetInstance();

    const std::vector<CopybookMacroInformation>& GetCopybookMacroList() const { return copybook_macro_list_; }
    // The records in place, for a pass that rewrites them after the run.
    std::vector<CopybookMacroInformation>& GetCopybookMacroList() { return copybook_macro_list_; }
    // A record the list holds already is not added again (a call in a loop
    // or in a macro expanded many times is one record).
    void AddCopybookMacroInformation(const CopybookMacroInformation& record) {
        if (found_keys_.insert(keyOf(record)).second)
            copybook_macro_list_.push_back(record);
    }
    const std::vector<CopybookMacroInformation>& GetMissingCopybookMacroList() const {
        return missing_copybook_macro_list_;
    }
    std::vector<CopybookMacroInformation>& GetMissingCopybookMacroList() { return missing_copybook_macro_list_; }
    void AddMissingCopybookMacroInformation(const CopybookMacroInformation& record) {
        missing_copybook_macro_list_.push_back(record);
    }
    // Empty again (harnesses running many inputs).
    void reset() {
        copybook_macro_list_.clear();
        missing_copybook_macro_list_.clear();
        found_keys_.clear();
    }

private:
    CopybookMacroInformationPool() = default;
    static std::string keyOf(const CopybookMacroInformation& record);
    std::vector<CopybookMacroInformation> copybook_macro_list_;
    std::vector<CopybookMacroInformation> missing_copybook_macro_list_;
    std::unordered_set<std::string> found_keys_;
};

} // namespace tavix::preprocessor
