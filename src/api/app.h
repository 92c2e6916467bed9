// The library's application object: built when the library is loaded,
// destroyed when it is unloaded, and doing no work of its own.
#pragma once

#include "platform/mfc.h"

class CGlimwiseQVXApp : public CWinApp {
public:
    CGlimwiseQVXApp();
};

// The one application object of the library.
CGlimwiseQVXApp& TheApp();
