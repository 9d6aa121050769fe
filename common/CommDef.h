#pragma once
// Enumerations shared by several parts of the toolchain.
#include <cstdint>

#include "common/InstructionType.h"
#include "common/RecordType.h"

namespace tavix {

// Type of a data constant (the type letters of DC and DS operands); the same values
// serve as the type attribute of an EQU symbol. The underlying type is fixed, so any
// 32-bit value may be held (evaluateElemSize gives 0 for values above I_TYPE_NONE).
enum DataType : int32_t {
    I_TYPE_C = 0,
    I_TYPE_G = 1,
    I_TYPE_X = 2,
    I_TYPE_B = 3,
    I_TYPE_F = 4,
    I_TYPE_L = 5,
    I_TYPE_H = 6,
    I_TYPE_E = 7,
    I_TYPE_D = 8,
    I_TYPE_P = 9,
    I_TYPE_Z = 10,
    I_TYPE_A = 11,
    I_TYPE_Y = 12,
    I_TYPE_S = 13,
    I_TYPE_V = 14,
    I_TYPE_J = 15,
    I_TYPE_Q = 16,
    I_TYPE_R = 17,
    I_TYPE_U = 18,
    I_TYPE_CA = 19,
    I_TYPE_CE = 20,
    I_TYPE_CU = 21,
    I_TYPE_EH = 22,
    I_TYPE_EB = 23,
    I_TYPE_ED = 24,
    I_TYPE_DH = 25,
    I_TYPE_DB = 26,
    I_TYPE_DD = 27,
    I_TYPE_LH = 28,
    I_TYPE_LB = 29,
    I_TYPE_LQ = 30,
    I_TYPE_FD = 31,
    I_TYPE_AD = 32,
    I_TYPE_VD = 33,
    I_TYPE_JD = 34,
    I_TYPE_QD = 35,
    I_TYPE_QY = 36,
    I_TYPE_RD = 37,
    I_TYPE_SY = 38,
    I_TYPE_LD = 39,
    I_TYPE_LABEL = 40,
    I_TYPE_NONE = 41,
};

// Shape of an assembler operand.
enum OperandType : int32_t {
    I_OPER_E = 0,      // expression
    I_OPER_EE = 1,     // expression(expression)
    I_OPER_EEE = 2,    // expression(expression,expression), also expression(,expression)
    I_OPER_DATA = 3,   // DC or DS operand
    I_OPER_OPTION = 4, // operand of an assembler instruction
};

// Kind of length modifier written in a DC or DS operand.
enum LengthModifierType : int32_t {
    I_LENGTH_BIT_MODIFIER = 0,
    I_LENGTH_BYTE_MODIFIER = 1,
    I_LENGTH_NONE = 2,
};

// Attribute letter of an attribute reference (L', I', S', K', D', N', O', T').
enum AttributeNotationType : int32_t {
    I_ATTR_LENGTH = 0,
    I_ATTR_INTEGER = 1,
    I_ATTR_SCALE = 2,
    I_ATTR_COUNT = 3,
    I_ATTR_DEFINED = 4,
    I_ATTR_NUMBER = 5,
    I_ATTR_OPERATIONAL_CODE = 6,
    I_ATTR_TYPE = 7,
};

// Kind of an assembler section.
enum SectionType : int32_t {
    SECTION_CONTROL = 0,
    SECTION_DUMMY = 1,
    SECTION_COMMON = 2,
};

// Addressing and residency modes (owned by the virtual machine core); the assembler
// stores them as signed 8-bit numbers in its option record and the object file.
enum AddressModeType : int32_t {
    AMODE_24 = 0,
    AMODE_31 = 1,
    AMODE_64 = 2,
    AMODE_ANY = 3,
};

// System routines reached through stub addresses in low storage (virtual machine loader).
enum RuntimeType : int32_t {
    SYSTEM_RUNTIME_NOTFOUND = 0,
    SYSTEM_RUNTIME_PUT = 1,
    SYSTEM_RUNTIME_GET = 2,
    SYSTEM_RUNTIME_PUTX = 3,
    SYSTEM_RUNTIME_WRITE_READ = 4,
    SYSTEM_RUNTIME_CHECK = 5,
    SYSTEM_RUNTIME_SETL = 6,
    SYSTEM_RUNTIME_NOTE = 7,
    SYSTEM_RUNTIME_POINT = 8,
    SYSTEM_RUNTIME_VSAM_IO = 9,
    SYSTEM_RUNTIME_SHOWCB_RPL_0 = 10,
    SYSTEM_RUNTIME_GENCB_ACB_8 = 11,
    SYSTEM_RUNTIME_GENCB_RPL_12 = 12,
    SYSTEM_RUNTIME_GENCB_EXLST_16 = 13,
    SYSTEM_RUNTIME_GENCB_NIB_20 = 14,
    SYSTEM_RUNTIME_MODCB_ACB_24 = 15,
    SYSTEM_RUNTIME_MODCB_RPL_28 = 16,
    SYSTEM_RUNTIME_MODCB_EXLST_32 = 17,
    SYSTEM_RUNTIME_MODCB_NIB_36 = 18,
    SYSTEM_RUNTIME_SHOWCB_ACB_40 = 19,
    SYSTEM_RUNTIME_SHOWCB_RPL_44 = 20,
    SYSTEM_RUNTIME_SHOWCB_EXLST_48 = 21,
    SYSTEM_RUNTIME_SHOWCB_NIB_52 = 22,
    SYSTEM_RUNTIME_TESTCB_ACB_56 = 23,
    SYSTEM_RUNTIME_TESTCB_RPL_60 = 24,
    SYSTEM_RUNTIME_TESTCB_EXLST_64 = 25,
    SYSTEM_RUNTIME_TESTCB_NIB_68 = 26,
    SYSTEM_RUNTIME_SHOWCB_RPL_76 = 27,
    SYSTEM_RUNTIME_TIME = 28,
    SYSTEM_RUNTIME_TIMEUSED = 29,
    CICS_RUNTIME_TAVIX_EXEC_CICS = 30,
    CICS_RUNTIME_DFHEAI0 = 31,
    // The request routine field of a closed DCB: one stub for each MACRF OPEN serves.
    SYSTEM_RUNTIME_CLOSED_DCB = 32,
};

// Low-storage system control blocks that the loader lays out (virtual machine).
enum SystemDataType : int32_t {
    SYSTEM_DATA_PSA = 0,
    SYSTEM_DATA_CVT = 1,
    SYSTEM_DATA_TCB = 2,
    SYSTEM_DATA_JSCB = 3,
    SYSTEM_DATA_JCT = 4,
    SYSTEM_DATA_ACT = 5,
    SYSTEM_DATA_TCT = 6,
    SYSTEM_DATA_SMF_20 = 7,
    SYSTEM_DATA_AMCBS = 8,
    SYSTEM_DATA_CVTXSFT = 9,
    SYSTEM_DATA_TCBEXT2 = 10,
    SYSTEM_DATA_TCBCAUF = 11,
    SYSTEM_DATA_ASCB = 12,
    SYSTEM_DATA_ASXB = 13,
    SYSTEM_DATA_SSIB = 14, // the job identifier's slot that the JSCB points to
};

} // namespace tavix
