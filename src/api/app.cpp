/*
 * Holds the library's application object at namespace scope, reached through TheApp.
 */
#include "api/app.h"

namespace {

CGlimwiseQVXApp g_theApp;

} // namespace

CGlimwiseQVXApp::CGlimwiseQVXApp() : CWinApp(nullptr) {}

CGlimwiseQVXApp& TheApp() {
    return g_theApp;
}
