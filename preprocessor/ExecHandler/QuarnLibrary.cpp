// Loading and calling the EXEC CICS translator library.
#include "preprocessor/ExecHandler/QuarnLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <iostream>
#include <string>

#include "error/TavixErrorHandler.h"

namespace tavix::preprocessor {

namespace {

using QuarnEntry = int (*)(const char*, quarn_result_t*, int, int, int);

void reportNotFound(const std::string& path)
{
    TavixErrorHandler::getErrorHandler()->printError(PREPROCESSOR_CICS_NOT_FOUND, path, 0);
    std::cout << "TAVIXPP: EXEC CICS needs the translator: set STONEGATE_HOME to the directory whose lib/ holds "
                 "libquarn.so (the tavix home)"
              << std::endl;
}

// The entry of the translator, or null after the messages that say why not.
QuarnEntry openTranslator()
{
    const char* home = std::getenv("STONEGATE_HOME");
    if (home == nullptr || *home == '\0') {
        // Without a home there is no library to look for: no fixed system path is tried.
        reportNotFound("$STONEGATE_HOME/lib/libquarn.so (STONEGATE_HOME is not set)");
        return nullptr;
    }
    std::string path = home;
    if (path.back() != '/') {
        path += '/';
    }
    path += "lib/libquarn.so";
    if (void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL)) {
        dlerror();
        if (auto entry = reinterpret_cast<QuarnEntry>(dlsym(library, "quarn_translate"))) {
            return entry; // the library stays open for the run
        }
        const char* error = dlerror();
        std::cerr << (error != nullptr ? error : "quarn_translate not found") << std::endl;
        dlclose(library);
    }
    reportNotFound(path);
    return nullptr;
}

} // namespace

int callQuarnLibrary(const char* cicsstmt, quarn_result_t* result, int pgmlang, int dbg, int flags)
{
    static const QuarnEntry entry = openTranslator();
    return entry != nullptr ? entry(cicsstmt, result, pgmlang, dbg, flags) : -1;
}

} // namespace tavix::preprocessor
