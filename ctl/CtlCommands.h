#pragma once

#include "CtlExit.h"

struct CtlOptions;

// Carries out the command of `options` and reports its outcome: results on
// standard output, one line on standard error for a failure.
CtlExit RunCtl(const CtlOptions& options);
