// A read conduit reached the way the reader reaches it: through its call
// table, with the context the reader passes.
#pragma once

#include <memory>

#include "assembly/read_conduit.h"
#include "assembly_test.h"
#include "blend/blend_tables.h"

namespace assembly_test {

// Opens the flattening's state to the tests, which put a canvas there as
// the flattening would.
class CTestReadConduit : public CGWReadConduit {
public:
    using CGWReadConduit::FlattenState;
};

class ReadConduitTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        BuildBlendTables();
        LeakCheckedTest::SetUp();
        conduit = std::make_unique<CTestReadConduit>();
    }
    // The conduit dies before the leak check: what it still holds must be
    // released by its destructor.
    void TearDown() override {
        conduit.reset();
        LeakCheckedTest::TearDown();
    }

    // A new conduit in place of the old one, whose destructor runs.
    void Restart() { conduit = std::make_unique<CTestReadConduit>(); }

    SConduit& T() { return *conduit->Conduit(); }
    ConduitContext C() { return ContextOf(conduit->Conduit()); }

    // Image attributes with `layers` layers of `depth` bits.
    KelvorErrorCode PutAttributes(uint32_t layers, uint16_t depth = 24, uint8_t greyscale = 0) {
        SImageAttributes a{};
        a.size = sizeof a;
        a.width = 4;
        a.height = 4;
        a.bitDepth = depth;
        a.bitDepth2 = depth;
        a.greyscale = greyscale;
        a.layerCount = layers;
        return T().PutImageAttributes(C(), &a);
    }

    KelvorErrorCode PutAlpha(HGLOBAL plane) {
        SAlphaChannelInfo alpha{};
        alpha.size = sizeof alpha;
        alpha.plane = plane;
        return T().PutAlphaChannel(C(), &alpha);
    }

    // Hands out whatever the request could take and frees it.
    void TakeAndFreeEverything() {
        HGLOBAL h[5] = {};
        conduit->TakeImage(&h[0]);
        conduit->TakeFrame(&h[1], &h[2], &h[3]);
        conduit->TakeThumbnail(&h[4]);
        for (HGLOBAL handle : h) {
            ReleaseBlock(handle);
        }
    }

    std::unique_ptr<CTestReadConduit> conduit;
    SFileDescription description;
};

} // namespace assembly_test
