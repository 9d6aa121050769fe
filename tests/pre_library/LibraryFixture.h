/*
 * Gives each test its own file tree and a known starting state: no library variable and macro path
 * printing off. Tests write members, then point the variable at them through setLibrary. A derived
 * fixture that overrides SetUp or TearDown must still call the ones here, as this state is shared
 * by the whole process.
 */
#pragma once
// A temporary library tree and TAVIX_MACLIB set for one test, restored after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "support/TempDir.h"

namespace tavix::test {

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied at once, because the text getenv points to may not survive unsetenv.
        if (const char* value = std::getenv("TAVIX_MACLIB")) {
            saved_ = std::string(value);
        }
        ::unsetenv("TAVIX_MACLIB");
        preprocessor::IPPCB::getPCB()->setPrintMacroPath(0);
    }

    void TearDown() override
    {
        // An empty optional means the variable was unset; one set to an empty string is put back
        // as such.
        if (saved_) {
            ::setenv("TAVIX_MACLIB", saved_->c_str(), 1);
        } else {
            ::unsetenv("TAVIX_MACLIB");
        }
        preprocessor::IPPCB::getPCB()->setPrintMacroPath(0);
    }

    // Directories below the temporary tree, joined by ":".
    void setLibrary(const std::string& value) { ::setenv("TAVIX_MACLIB", value.c_str(), 1); }
    // Only forms the path and creates nothing, so a test can also name a missing directory.
    std::string dir(const std::string& relative) const { return (tree_.path() / relative).string(); }
    std::string write(const std::string& relative, const std::string& text = " LR 1,2\n") const
    {
        return tree_.write(relative, text).string();
    }

    static size_t errorCount()
    {
        return preprocessor::ErrorInformationPool::GetInstance()->GetErrorInformationList().size();
    }
    static const preprocessor::ErrorInformation& lastError()
    {
        return preprocessor::ErrorInformationPool::GetInstance()->GetErrorInformationList().back();
    }

    TempDir tree_;

private:
    std::optional<std::string> saved_;
};

} // namespace tavix::test
