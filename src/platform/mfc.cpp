/*
 * Tracks the current module state for each thread, starting with the host's; guards save and
 * restore it, so nested ones must end in reverse order.
 */
#include "platform/mfc.h"

namespace {

AFX_MODULE_STATE g_libraryState{"gwqvx"};
AFX_MODULE_STATE g_hostState{"host"};
thread_local AFX_MODULE_STATE* t_current = &g_hostState;
CWinApp* g_app = nullptr;

} // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() {
    return &g_libraryState;
}

AFX_MODULE_STATE* AfxGetModuleState() {
    return t_current;
}

CModuleStateGuard::CModuleStateGuard(AFX_MODULE_STATE* state) : m_previous(t_current) {
    t_current = state;
}

CModuleStateGuard::~CModuleStateGuard() {
    t_current = m_previous;
}

CWinApp::CWinApp(const char* appName) : m_appName(appName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    // An older object's end must not unregister a newer one.
    if (g_app == this) {
        g_app = nullptr;
    }
}

CWinApp* CWinApp::Current() {
    return g_app;
}
