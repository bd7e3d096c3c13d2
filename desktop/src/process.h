#pragma once

#include "browser_search.h"
#include "result.h"

namespace korvadelo {

// Starts the program with its standard streams not connected and waits until it exits. None when
// it exits with status 0; else "exit status N" (or how it was ended), or why it could not start.
MaybeError startAndWait(const BrowserCommand& command);

}  // namespace korvadelo
