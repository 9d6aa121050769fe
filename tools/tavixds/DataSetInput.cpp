#include "DataSetInput.h"

#include <cerrno>
#include <cstring>

#include "ToolError.h"
#include "common/files/DataSetRootPath.h"
#include "host/DataSetRoot.h"
#include "host/store/CatalogExtensionRecords.h"

namespace tavix::ds {

DataSetInput::DataSetInput(const std::string& path, const std::string& dsname, const std::string& label) {
    if (file_.open(path, host::FileAccess::Read, true, CommittedFile::Writer::DataSetLayer,
                   host::catalogExtensionRecords(dsname, host::dataSetRoot)) != 0)
        throw ToolError("cannot read " + label + " (" + path + "): " + notProvedCause(path, errno));
}

DataSetInput::Chunks::int_type DataSetInput::Chunks::underflow() {
    const std::size_t got = std::fread(chunk_, 1, sizeof chunk_, file_.readFile());
    if (got == 0) return traits_type::eof();
    setg(chunk_, chunk_, chunk_ + got);
    return traits_type::to_int_type(chunk_[0]);
}

} // namespace tavix::ds
