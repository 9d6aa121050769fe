// A data set opened to extend: a sequential one appends in place (a record of
// the extension on it while open) and a reader opened meanwhile reads only the
// records it had; a direct one, whose blocks may be rewritten, extends a copy.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostIoTest.h"
#include "support/ExtensionRecordOn.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

class DataFileExtend : public HostIoTest {};

TEST_F(DataFileExtend, ASequentialDataSetIsExtendedInPlaceADirectOneInACopy) {
    const struct {
        const char* dsname;
        const char* dsorg;
        int mode;
        bool inPlace;
    } cases[] = {{"PAY.LOG", "PS", kExtend, true}, {"PAY.DIRECT", "DA", kDirectExtend, false}};
    const std::string record(80, 'N');
    const int appended = 20000;  // more than the stream's buffer holds
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsname);
        const fs::path path = define(c.dsname, c.dsorg, "F", 80);
        const std::string old = std::string(80, 'A') + std::string(80, 'B');
        std::ofstream(path, std::ios::binary) << old;
        setDd("OUT", std::string("DSN=") + c.dsname);
        setDd("IN", std::string("DSN=") + c.dsname + ",DISP=SHR");

        const int out = open("OUT", c.mode);
        ASSERT_GE(out, 0);
        for (int i = 0; i < appended; ++i) ASSERT_EQ(write(out, record), 0);
        EXPECT_EQ(!extensionRecordOn(path).empty(), c.inPlace);
        EXPECT_EQ(fs::file_size(path) > old.size(), c.inPlace);
        if (c.inPlace) {
            const int in = open("IN", kInput);
            ASSERT_GE(in, 0);
            EXPECT_EQ(readAll(in, 80), (std::vector<std::string>{std::string(80, 'A'), std::string(80, 'B')}));
            EXPECT_EQ(vexa_batch_close(in, 0), 0);
        }
        EXPECT_EQ(vexa_batch_close(out, 0), 0);
        EXPECT_EQ(fs::file_size(path), old.size() + appended * record.size());
        EXPECT_EQ(extensionRecordOn(path), "");
    }
}

} // namespace
} // namespace tavix::test
