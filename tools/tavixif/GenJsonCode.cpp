/*
 * Builds a template description as plain text lines and writes it to a new file, using one name as
 * file name, entry name and program name. buildCode calls the helpers in document order; each
 * appends its piece to code, and the commas between pieces are lines of their own. writeToFile
 * only writes what code holds, so buildCode has to run first. The name goes between quotes
 * unescaped, so it must hold no quote, backslash or control character; generateJsonFile checks
 * that beforehand.
 */
#include "GenJsonCode.h"

#include <filesystem>
#include <iostream>

#include "GeneratorStop.h"
#include "OutputFile.h"

namespace tavix::ifgen {

namespace {

const std::string TAB = "    ";

} // namespace

GenJsonCode::GenJsonCode(std::string name) : fileName(std::move(name)) {}

void GenJsonCode::buildCode() {
    code.clear();
    startCode();
    addEntryList();
    code.push_back(TAB + ",");
    addProgName();
    code.push_back(TAB + ",");
    addVersion();
    endCode();
}

// A description of that name, most likely edited by hand, is never replaced.
void GenJsonCode::writeToFile() {
    const std::string target = fileName + ".json";
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone counts as an existing
    // file too.
    const std::filesystem::file_type type = std::filesystem::symlink_status(target, error).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none)
        throw GeneratorStop("tavixif: File already exists: " + target);
    writeLines(target, code);
    std::cout << target << " File generation complete" << std::endl;
}

void GenJsonCode::startCode() { code.push_back("{"); }

void GenJsonCode::addEntryList() {
    code.insert(code.end(), {TAB + "\"entry_list\" :", TAB + "["});
    addEntryName();
    code.push_back(TAB + "]");
}

void GenJsonCode::addEntryName() {
    code.insert(code.end(), {TAB + TAB + "{", TAB + TAB + TAB + "\"entry_name\" : \"" + fileName + "\"", TAB + TAB + ","});
    addVLenParameterList();
    code.push_back(TAB + TAB + "}");
}

void GenJsonCode::addVLenParameterList() {
    code.insert(code.end(), {TAB + TAB + "\"variable_parameter_list\" :", TAB + TAB + "{",
                             TAB + TAB + TAB + "\"max_length\" : 10", TAB + TAB + "}"});
}

void GenJsonCode::addProgName() { code.push_back(TAB + "\"program_name\" : \"" + fileName + "\""); }

void GenJsonCode::addVersion() { code.push_back(TAB + "\"version\" : 3"); }

void GenJsonCode::endCode() { code.push_back("}"); }

} // namespace tavix::ifgen
