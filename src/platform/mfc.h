// The application-framework pieces the library relies on: the application
// object base class and the switch to the library's own module state that
// every export performs on entry.
#pragma once

// Per-module state of the framework. The library has one; the host has its
// own, and whichever is current belongs to the code that is running.
struct AFX_MODULE_STATE {
    const char* name;
};

// The library's own module state.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The module state current on this thread (the host's until an export
// switches).
AFX_MODULE_STATE* AfxGetModuleState();

// Makes `state` current for the lifetime of the guard and restores the
// caller's state on every way out of the scope.
class CModuleStateGuard {
public:
    explicit CModuleStateGuard(AFX_MODULE_STATE* state);
    ~CModuleStateGuard();
    CModuleStateGuard(const CModuleStateGuard&) = delete;
    CModuleStateGuard& operator=(const CModuleStateGuard&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(state) CModuleStateGuard afxModuleStateGuard_(state)

// Base of an application object: constructed when the library is loaded,
// destroyed when it is unloaded.
class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    const char* AppName() const { return m_appName; }
    // The application object of the library, or null before it is built.
    static CWinApp* Current();

private:
    const char* m_appName;
};
