// DD_ values: what each form gives, and the refusals with their reasons.
#include <gtest/gtest.h>

#include "host/dd/DdStatement.h"

namespace {

using tavix::host::DdKind;
using tavix::host::Disp;
using tavix::host::parseDdValue;

// Checks parseDdValue with tables of values, each row giving either the fields the value must
// yield or a part of the error it must raise. An accepted value has an empty error and one data
// set for each part between semicolons, in order. A refused value has a reason and no data sets,
// even when some of its parts were good. In Parsed, an empty string or 0 stands for something the
// value did not give.
struct Parsed {
    const char* value;
    DdKind kind;
    const char* dsname;
    const char* member;
    const char* path;
    Disp disp;
    const char* dsorg;
    const char* recfm;
    int lrecl;
    int blksize;
};

TEST(DdStatement, FormsGiveTheirDataSet) {
    // Names and keywords are folded to upper case: "dsn=pay.master,disp=old" gives PAY.MASTER and
    // Disp::Old. With no DISP the result is Disp::Shr, for host paths, SYSOUT and DUMMY too. In
    // "./data,v1/cards.bin,RECFM=F,LRECL=80" the first comma belongs to the path, as
    // "v1/cards.bin" is no KEYWORD=, and the path ends at the comma before RECFM.
    const Parsed cases[] = {
        {"DSN=PAY.MASTER", DdKind::Cataloged, "PAY.MASTER", "", "", Disp::Shr, "", "", 0, 0},
        {"dsn=pay.master,disp=old", DdKind::Cataloged, "PAY.MASTER", "", "", Disp::Old, "", "", 0, 0},
        {"DSN=LIB.PDS(MEM1),DISP=MOD", DdKind::Cataloged, "LIB.PDS", "MEM1", "", Disp::Mod, "", "", 0, 0},
        {"DSN=A.B,DISP=NEW,DSORG=DA,RECFM=FB,LRECL=80,BLKSIZE=800", DdKind::Cataloged, "A.B", "", "", Disp::New,
         "DA", "FB", 80, 800},
        {"DSN=A.B(X),DISP=NEW,DSORG=PO,RECFM=VB,LRECL=84", DdKind::Cataloged, "A.B", "X", "", Disp::New, "PO", "VB",
         84, 0},
        {"/tmp/in.txt", DdKind::HostPath, "", "", "/tmp/in.txt", Disp::Shr, "", "", 0, 0},
        {"./data,v1/cards.bin,RECFM=F,LRECL=80", DdKind::HostPath, "", "", "./data,v1/cards.bin", Disp::Shr, "", "F",
         80, 0},
        {"out/x,lrecl=133", DdKind::HostPath, "", "", "out/x", Disp::Shr, "", "", 133, 0},
        // A comma not followed by KEYWORD= is part of the path.
        {"/d/v,2=x/a,b.txt,BLKSIZE=800", DdKind::HostPath, "", "", "/d/v,2=x/a,b.txt", Disp::Shr, "", "", 0, 800},
        // Blanks around the ',' and the '=' of an attribute are no part of what they separate;
        // a comma and a blank not followed by KEYWORD= stay in the path.
        {"out/log.txt , RECFM = FB ,LRECL= 80 ", DdKind::HostPath, "", "", "out/log.txt", Disp::Shr, "", "FB", 80,
         0},
        {"out/a, b.txt", DdKind::HostPath, "", "", "out/a, b.txt", Disp::Shr, "", "", 0, 0},
        {"out/a, b.txt,  blksize =800", DdKind::HostPath, "", "", "out/a, b.txt", Disp::Shr, "", "", 0, 800},
        {"DSN= A.B(M) , DISP = MOD", DdKind::Cataloged, "A.B", "M", "", Disp::Mod, "", "", 0, 0},
        // any white space stands as a blank there.
        {"out/log.txt,\tRECFM=FB", DdKind::HostPath, "", "", "out/log.txt", Disp::Shr, "", "FB", 0, 0},
        {"out/log.txt \t,\tLRECL=80\r", DdKind::HostPath, "", "", "out/log.txt", Disp::Shr, "", "", 80, 0},
        {"out/log.txt,\n RECFM\t=\vFB", DdKind::HostPath, "", "", "out/log.txt", Disp::Shr, "", "FB", 0, 0},
        {"DSN=\tA.B(M)\t,\tDISP\t=\fMOD", DdKind::Cataloged, "A.B", "M", "", Disp::Mod, "", "", 0, 0},
        {"SYSOUT=*", DdKind::Sysout, "", "", "", Disp::Shr, "", "", 0, 0},
        {"DUMMY", DdKind::Dummy, "", "", "", Disp::Shr, "", "", 0, 0},
    };
    for (const Parsed& c : cases) {
        // Names the row in a failure message, since the checks below are the same lines for each
        // row.
        SCOPED_TRACE(c.value);
        const auto parse = parseDdValue(c.value);
        // These two must be ASSERT, not EXPECT: a refused value has no data sets, and dataSets[0]
        // would then read past the end of an empty list. The price is that the first refused row
        // ends the test and later rows are not tried.
        ASSERT_EQ(parse.error, "");
        ASSERT_EQ(parse.dataSets.size(), 1u);
        const auto& dataSet = parse.dataSets[0];
        EXPECT_EQ(dataSet.kind, c.kind);
        EXPECT_EQ(dataSet.dsname, c.dsname);
        EXPECT_EQ(dataSet.member, c.member);
        EXPECT_EQ(dataSet.path, c.path);
        EXPECT_EQ(dataSet.disp, c.disp);
        EXPECT_EQ(dataSet.attributes.dsorg, c.dsorg);
        EXPECT_EQ(dataSet.attributes.recfm, c.recfm);
        // Zero can mean "not given" without doubt, because an explicit LRECL=0 is refused.
        EXPECT_EQ(dataSet.attributes.lrecl, c.lrecl);
        EXPECT_EQ(dataSet.attributes.blksize, c.blksize);
    }
}

TEST(DdStatement, NewIndexedDataSetTakesItsKeys) {
    const auto parse = parseDdValue("DSN=A.IS,DISP=NEW,DSORG=IS,RECFM=F,LRECL=20,KEYLEN=6,KEYOFF=0");
    ASSERT_EQ(parse.error, "");
    ASSERT_EQ(parse.dataSets.size(), 1u);
    const auto& attributes = parse.dataSets[0].attributes;
    EXPECT_EQ(attributes.dsorg, "IS");
    EXPECT_EQ(attributes.keyLength, 6);
    // KEYOFF counts from 0, so a key at the very start of the record is a proper value, unlike
    // KEYLEN, which starts at 1. Here the key is the first 6 bytes of a 20-byte record.
    EXPECT_EQ(attributes.keyOffset, 0);
    // The two key options may come in either order, and 255 is the longest key accepted; 256 is
    // among the refusals below. at(0) throws if the value was refused, where an index would be
    // undefined.
    EXPECT_EQ(parseDdValue("DSN=A.IS,DISP=NEW,DSORG=IS,KEYOFF=14,KEYLEN=255").dataSets.at(0).attributes.keyOffset, 14);
}

// Mixes cataloged names, a host path and DUMMY in one value, as each part is parsed by its own
// form. DUMMY keeps its place as the third part and is not dropped.
TEST(DdStatement, ConcatenationKeepsItsOrder) {
    const auto parse = parseDdValue("DSN=A.ONE;/tmp/two;DUMMY;DSN=LIB.P(M)");
    ASSERT_EQ(parse.error, "");
    ASSERT_EQ(parse.dataSets.size(), 4u);
    EXPECT_EQ(parse.dataSets[0].dsname, "A.ONE");
    EXPECT_EQ(parse.dataSets[1].path, "/tmp/two");
    EXPECT_EQ(parse.dataSets[2].kind, DdKind::Dummy);
    EXPECT_EQ(parse.dataSets[3].member, "M");
}

TEST(DdStatement, RefusalsNameTheirReason) {
    // Each reason is only a piece of the expected message, so the wording around it may change
    // without breaking a row. The rows cover syntax, names, number ranges at or past their limits,
    // and options that depend on others: attributes on DSN= need DISP=NEW, key options need
    // DSORG=IS and a member needs DSORG=PO.
    const std::pair<const char*, const char*> cases[] = {
        {"", "empty value"},
        {"cards.txt", "neither DSN="},
        {"DSN=1BAD.NAME", "'1BAD.NAME' is not a valid data-set name"},
        {"DSN=A.B..C", "not a valid data-set name"},
        {"DSN=../../etc/passwd", "not a valid data-set name"},
        {"DSN=A.B(TOOLONGNAME)", "'TOOLONGNAME' is not a valid member name"},
        {"DSN=A.B(M", "is not NAME or NAME(MEMBER)"},
        {"DSN=A.B(M)X", "is not NAME or NAME(MEMBER)"},
        {"DSN=A.B,DISP=KEEP", "DISP=KEEP is not SHR, OLD, MOD or NEW"},
        {"DSN=A.B,RECFM=FB", "allowed only with DISP=NEW"},
        {"DSN=A.B,DISP=NEW,RECFM=XY", "RECFM=XY is not a known record format"},
        {"DSN=A.B,DISP=NEW,LRECL=0", "LRECL=0 is not a number from 1 to 32760"},
        {"DSN=A.B,DISP=NEW,LRECL=40000", "LRECL=40000 is not a number"},
        {"DSN=A.B,DISP=NEW,BLKSIZE=8x", "BLKSIZE=8x is not a number"},
        {"DSN=A.B,DISP=NEW,DSORG=QS", "DSORG=QS is not PS, PO, DA or IS"},
        {"DSN=A.B,DISP=NEW,DSORG=IS,KEYLEN=0", "KEYLEN=0 is not a number from 1 to 255"},
        {"DSN=A.B,DISP=NEW,DSORG=IS,KEYLEN=256", "KEYLEN=256 is not a number from 1 to 255"},
        {"DSN=A.B,DISP=NEW,DSORG=IS,KEYLEN=8,KEYOFF=-1", "KEYOFF=-1 is not a number from 0 to 32759"},
        {"DSN=A.B,DISP=NEW,DSORG=PS,KEYLEN=8", "KEYLEN and KEYOFF need DSORG=IS"},
        {"DSN=A.B,DISP=NEW,KEYOFF=2", "KEYLEN and KEYOFF need DSORG=IS"},
        {"DSN=A.B,DISP=OLD,KEYLEN=8", "allowed only with DISP=NEW"},
        {"DSN=A.B(M),DISP=NEW,DSORG=PS", "a member needs DSORG=PO"},
        {"DSN=A.B,DISP=NEW,DISP=OLD", "option 'DISP' given twice"},
        {"DSN=A.B,VOL=SER=X", "unknown option 'VOL'"},
        {"DSN=A.B,DISP", "is not KEY=VALUE"},
        {"DSN=A.B,", "empty option"},
        {"/tmp/x,RECFM=F,DISP=OLD", "unknown option 'DISP'"},
        // Any other attribute after a host path is refused by name, never read as part of the path.
        {"/d/log.txt,DISP=MOD,RECFM=FB,LRECL=80", "unknown option 'DISP': a host path takes RECFM, LRECL and BLKSIZE"},
        {"/d/log.txt,SPACE=(CYL,1)", "unknown option 'SPACE': a host path takes RECFM, LRECL and BLKSIZE"},
        {"/d/log.txt,dsn=A.B", "unknown option 'DSN'"},
        // ... wherever blanks stand around its ',' and '='.
        {"out/log.txt, DISP=MOD", "unknown option 'DISP': a host path takes RECFM, LRECL and BLKSIZE"},
        {"out/log.txt,DISP =MOD", "unknown option 'DISP'"},
        {"out/log.txt , RECFM=FB, DISP = MOD", "unknown option 'DISP'"},
        {"out/log.txt, RECFM=FB, LRECL=", "option 'LRECL=' is not KEY=VALUE"},
        {"out/log.txt, RECFM=FB, ,LRECL=80", "empty option after ','"},
        {"out/log.txt,\tDISP=MOD", "unknown option 'DISP': a host path takes RECFM, LRECL and BLKSIZE"},
        {"out/log.txt\t,\nDISP\t=MOD", "unknown option 'DISP'"},
        {" , RECFM=F/B", "no host path before ', RECFM=F/B'"},
        {"DSN=A.B, DISP = KEEP", "DISP=KEEP is not SHR, OLD, MOD or NEW"},
        {"DSN=A.B , DISP=OLD , RECFM=FB", "allowed only with DISP=NEW"},
        {"DSN=A.B,UNIT=SYSDA", "unknown option 'UNIT': DSN= takes DISP, DSORG, RECFM, LRECL, BLKSIZE, KEYLEN and KEYOFF"},
        {"DSN=A.B;;DUMMY", "neither DSN="},
    };
    for (const auto& [value, reason] : cases) {
        SCOPED_TRACE(value);
        const auto parse = parseDdValue(value);
        // An accepted value fails here as well: its error is empty, so the search finds nothing.
        EXPECT_NE(parse.error.find(reason), std::string::npos) << parse.error;
        // Refusal is all or nothing. For "DSN=A.B;;DUMMY" the empty middle part also discards the
        // good ones on either side, so a caller never gets half a concatenation.
        EXPECT_TRUE(parse.dataSets.empty());
    }
}

} // namespace
