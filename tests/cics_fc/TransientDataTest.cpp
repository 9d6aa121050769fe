#include "host/cicstx/CicsTransientData.h"
