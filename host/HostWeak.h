#pragma once
// Host functions are declared weak: the machine runs without a host library
// and reports a missing function when it is called (host/HostCall.h).
#ifndef TAVIX_HOST_WEAK
#define TAVIX_HOST_WEAK __attribute__((weak))
#endif
