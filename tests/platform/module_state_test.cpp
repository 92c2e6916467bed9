// The switch to the library's module state that every export makes on entry,
// and the library's application object.
#include <stdexcept>

#include <gtest/gtest.h>

#include "api/app.h"
#include "platform/mfc.h"

namespace {

enum class EWayOut { kFallThrough, kEarlyReturn, kException };

AFX_MODULE_STATE* g_seenInside = nullptr;

// An export-shaped function: takes the guard first, then leaves one way or
// another.
int Export(EWayOut way) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    g_seenInside = AfxGetModuleState();
    for (int i = 0; i < 3; ++i) {
        if (way == EWayOut::kEarlyReturn && i == 1) {
            return 1;
        }
        if (way == EWayOut::kException && i == 2) {
            throw std::runtime_error("failure inside");
        }
    }
    return 0;
}

TEST(ModuleStateTest, LibraryStateInsideCallerStateRestoredOnEveryWayOut) {
    AFX_MODULE_STATE* caller = AfxGetModuleState();
    ASSERT_NE(caller, nullptr);
    ASSERT_NE(caller, AfxGetStaticModuleState()) << "the host's state is current at first";

    for (EWayOut way : {EWayOut::kFallThrough, EWayOut::kEarlyReturn, EWayOut::kException}) {
        SCOPED_TRACE(static_cast<int>(way));
        g_seenInside = nullptr;
        try {
            Export(way);
        } catch (const std::runtime_error&) {
            EXPECT_EQ(way, EWayOut::kException);
        }
        EXPECT_EQ(g_seenInside, AfxGetStaticModuleState());
        EXPECT_EQ(AfxGetModuleState(), caller);
    }
}

// The guard gives back whatever state was current, not a fixed one.
TEST(ModuleStateTest, NestedGuardsRestoreInOrder) {
    AFX_MODULE_STATE* caller = AfxGetModuleState();
    AFX_MODULE_STATE other{"other"};
    {
        AFX_MANAGE_STATE(&other);
        EXPECT_EQ(AfxGetModuleState(), &other);
        EXPECT_EQ(Export(EWayOut::kEarlyReturn), 1);
        EXPECT_EQ(AfxGetModuleState(), &other);
    }
    EXPECT_EQ(AfxGetModuleState(), caller);
}

TEST(AppTest, TheApplicationObjectIsTheCurrentApp) {
    CWinApp* current = CWinApp::Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, &TheApp());
    EXPECT_NE(dynamic_cast<CGlimwiseQVXApp*>(current), nullptr);
}

} // namespace
