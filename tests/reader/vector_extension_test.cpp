// The vector extension: shapes delivered after their layer, both payload
// forms byte by byte, the flag order, and the file back after the layer's
// channels so that the layers after it read as stored.
#include <string>

#include "platform/testing.h"
#include "support/leak_check.h"
#include "support/read_sweeps.h"
#include "vector_fixture.h"

namespace qvxtest {
namespace {

// Entries of types 1 and 3 carry this one value. The type is not checked here, which lets the
// damage test build an entry of type 4.
SShapeEntryFields ValueEntry(uint16_t type, uint32_t value) {
    SShapeEntryFields entry;
    entry.type = type;
    entry.value = value;
    return entry;
}

// The three values differ so that their changed order in the delivered entry can be seen. The flag
// is 9 and not 1 to show that the reader stores any nonzero flag as 1, and the style is of type 1,
// the type that carries two values.
SShapeEntryFields TextEntry(const std::string& text) {
    SShapeEntryFields entry;
    entry.type = 2;
    entry.text = text;
    entry.flags = 0x5; // bits 0 and 2
    entry.values = {0x1111, 0x2222, 0x3333};
    entry.flag = 9;
    entry.number = 2.5;
    entry.style = SStyleFields{1, 70, 80};
    return entry;
}

// The text entry stands between two value entries, so reading it at a wrong length would spoil the
// third. The nine numbers, 0.5 to 8.5, are exact in binary and can be compared with EXPECT_EQ.
SShapeFields Type1Shape() {
    SShapeFields shape;
    shape.type = 1;
    shape.flags = 0x3;
    shape.first = 0xA1;
    shape.second = 0xB2;
    shape.lead = 0x44;
    shape.leadValues = {0x05060708, 0x090A0B0C};
    for (size_t i = 0; i < shape.numbers.size(); ++i) {
        shape.numbers[i] = 0.5 + double(i);
    }
    shape.entries = {ValueEntry(1, 0x11), TextEntry("hello"), ValueEntry(3, 0x33)};
    return shape;
}

// Serves types 2, 3 and 4, which share one payload form. One style is of type 1 with values and
// the other of type 2 without, and nameFlag is 3 so that its storage as 1 can be checked.
SShapeFields NamedShape(uint16_t type) {
    SShapeFields shape;
    shape.type = type;
    shape.name = "path";
    shape.nameFlag = 3;
    shape.nameValue = 0x1234;
    shape.secondFlag = 0;
    shape.tailBytes = {0x77, 0x88};
    shape.tailNumber = -1.25;
    shape.styles = {SStyleFields{1, 5, 6}, SStyleFields{2, 0, 0}};
    SPointFields point;
    point.numbers = {1, 2, 3, 4, 5, 6};
    point.flag = 4;
    point.value = 0xBEEF;
    // The second point differs from the first in its last number and its flag, enough to tell
    // whether the second entry was read from its own place.
    SPointFields second = point;
    second.numbers[5] = 60;
    second.flag = 0;
    shape.points = {point, second};
    return shape;
}

TEST(VectorExtension, ShapesFollowTheirLayerAndTheLayersAfterReadAsStored) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        CLeakCheck leaks;
        CLayerRun run(VectorFile({PlaneLayer("bottom", 10),
                                  VectorLayer(VectorExtension({Type1Shape(), NamedShape(2)})),
                                  PlaneLayer("top", 30)},
                                 code));
        // This test does not look into the entry blocks, so the receiver need not keep them.
        run.conduit.KeepHandles(false);
        ASSERT_EQ(run.Read(), ERR_NONE);
        std::vector<std::string> order;
        for (const std::string& name : run.conduit.Names()) {
            if (name == "PutLayer" || name == "PutShape" || name == "EndShapes") {
                order.push_back(name);
            }
        }
        // The shapes come after the PutLayer of their own layer, and EndShapes closes them once,
        // before the next layer is handed over.
        EXPECT_EQ(order, (std::vector<std::string>{"PutLayer", "PutLayer", "PutShape", "PutShape",
                                                   "EndShapes", "PutLayer"}));
        // Find counts from 0, so index 1 is the second layer, the vector one.
        const SLayerInfo vector = run.conduit.Find("PutLayer", 1)->As<SLayerInfo>();
        EXPECT_EQ(Val(vector.adjustmentType), 0u) << "the shape count comes after PutLayer";
        const SLayerInfo top = run.conduit.Find("PutLayer", 2)->As<SLayerInfo>();
        EXPECT_STREQ(top.name, "top");
        // VectorFile puts this block after the layer bank. Its number reads as 42 only if the
        // reader stands at the right place once the last layer is done.
        const SConduitCall* creator = run.conduit.Find("PutCreatorInfo");
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(Val(creator->As<SCreatorInfo>().number1), 42u);
    }
}

TEST(VectorExtension, LayersAfterAVectorLayerKeepTheirPlanes) {
    CLeakCheck leaks;
    // The planes hold 200 and 100, so a layer given the channel data of its neighbour would be
    // noticed. The vector layer comes first here, which makes the second layer depend on where the
    // reader goes on after the shapes.
    CLayerRun run(VectorFile(
        {VectorLayer(VectorExtension({NamedShape(4), Type1Shape()}), 200), PlaneLayer("top", 100)},
        1));
    ASSERT_EQ(run.Read(), ERR_NONE);
    const std::vector<SLayerInfo> layers = run.Layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(PlaneRows(layers[0].transparency), Rows(4, 3, 200));
    EXPECT_EQ(PlaneRows(layers[1].transparency), Rows(4, 3, 100));
}

TEST(VectorExtension, Type1PayloadAndEntries) {
    CLeakCheck leaks;
    CLayerRun run(VectorFile({VectorLayer(VectorExtension({Type1Shape()}))}));
    ASSERT_EQ(run.Read(), ERR_NONE);
    const std::vector<SShapeInfo> shapes = Shapes(run.conduit);
    ASSERT_EQ(shapes.size(), 1u);
    const SShapeInfo& shape = shapes[0];
    const uint8_t* p = shape.payload;
    EXPECT_EQ(Val(shape.type), 1u);
    EXPECT_EQ(Val(shape.values[0]), 0xA1u);
    EXPECT_EQ(Val(shape.values[1]), 0xB2u);
    // The size counts its own 4 bytes: 4 + 1 for the lead byte + 2 x 4 for the values + 9 x 8 for
    // the numbers + 4 for the count + 4 for the handle + 1 for the flag = 94. There is no padding,
    // so the fields lie at odd offsets and are read by copying.
    EXPECT_EQ(U32At(p), 94u) << "payload size";
    EXPECT_EQ(p[4], 0x44);
    EXPECT_EQ(U32At(p + 5), 0x05060708u);
    EXPECT_EQ(U32At(p + 9), 0x090A0B0Cu);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(F64At(p + 13 + 8 * i), 0.5 + i);
    }
    EXPECT_EQ(U32At(p + 85), 3u) << "entry count";
    EXPECT_NE(U32At(p + 89), 0u) << "entry block";
    EXPECT_EQ(p[93], 0) << "do-not-release flag";
    // The payload area also has to hold the named form of 307 bytes. What a type-1 shape leaves
    // unused must be zero and not leftover memory.
    for (int i = 94; i < 307; ++i) {
        ASSERT_EQ(p[i], 0) << "byte " << i << " after the 94-byte payload";
    }

    // Every entry takes 296 bytes whatever its type: 4 for the type and 292 for the largest
    // content, the text form, which is 3 flags + 12 for the values + 8 for the number + 1 flag +
    // 256 for the text + 12 for the style.
    const std::vector<uint8_t> entries = EntryBytes(shape, 89, 3 * 296);
    ASSERT_EQ(entries.size(), 3u * 296);
    const uint8_t* value = entries.data();
    EXPECT_EQ(U32At(value), 1u);
    EXPECT_EQ(U32At(value + 4), 0x11u);
    // A value entry fills 8 bytes, and the other 288 have to be zero.
    EXPECT_EQ(std::vector<uint8_t>(value + 8, value + 296), std::vector<uint8_t>(288, 0));
    const uint8_t* text = entries.data() + 296;
    EXPECT_EQ(U32At(text), 2u);
    const uint8_t* e = text + 4;
    EXPECT_EQ((std::vector<uint8_t>{e[0], e[1], e[2]}), (std::vector<uint8_t>{1, 0, 1}))
        << "flag bits 0, 1, 2";
    // The third stored value comes first, followed by the first and second; this is not the order
    // in the file.
    EXPECT_EQ(U32At(e + 3), 0x3333u) << "the value at T + 12";
    EXPECT_EQ(U32At(e + 7), 0x1111u) << "the value at T + 4";
    EXPECT_EQ(U32At(e + 11), 0x2222u) << "the value at T + 8";
    EXPECT_EQ(F64At(e + 15), 2.5);
    EXPECT_EQ(e[23], 1) << "flag byte 9 stored as 1";
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 24), "hello");
    EXPECT_EQ(U32At(e + 280), 1u) << "style type";
    EXPECT_EQ(U32At(e + 284), 70u);
    EXPECT_EQ(U32At(e + 288), 80u);
    // The third entry begins at 2 x 296 = 592, past the text entry.
    const uint8_t* third = entries.data() + 2 * 296;
    EXPECT_EQ(U32At(third), 3u);
    EXPECT_EQ(U32At(third + 4), 0x33u);
}

TEST(VectorExtension, NamedPayloadsOfTypes2To4) {
    for (uint16_t type : {2, 3, 4}) {
        SCOPED_TRACE(type);
        CLeakCheck leaks;
        SShapeFields fields = NamedShape(type);
        fields.name = std::string(300, 'n');
        // Marks the 255th character, the last one that fits, so a cut one character too early or
        // too late is seen. The name is longer than its field on purpose.
        fields.name[254] = 'x';
        CLayerRun run(VectorFile({VectorLayer(VectorExtension({fields}))}));
        ASSERT_EQ(run.Read(), ERR_NONE);
        const std::vector<SShapeInfo> shapes = Shapes(run.conduit);
        ASSERT_EQ(shapes.size(), 1u);
        const SShapeInfo& shape = shapes[0];
        const uint8_t* p = shape.payload;
        EXPECT_EQ(Val(shape.type), uint32_t(type));
        // The sum is 4 for the size + 256 for the name + 1 + 2 + 12 for a style + 1 + 12 for a
        // style + 2 tail bytes + 8 for the tail number + 4 for the count + 4 for the handle + 1 =
        // 307.
        EXPECT_EQ(U32At(p), 307u);
        // The string is built up to the first zero byte, so equality also proves that the 256th
        // byte of the field, at offset 259, ends the name.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 4)), std::string(254, 'n') + "x")
            << "the first 255 bytes; the fields after the name found 300 bytes on";
        EXPECT_EQ(p[260], 1) << "flag 3 stored as 1";
        EXPECT_EQ(U16At(p + 261), 0x1234);
        EXPECT_EQ((std::vector<uint32_t>{U32At(p + 263), U32At(p + 267), U32At(p + 271)}),
                  (std::vector<uint32_t>{1, 5, 6}));
        EXPECT_EQ(p[275], 0);
        EXPECT_EQ((std::vector<uint32_t>{U32At(p + 276), U32At(p + 280), U32At(p + 284)}),
                  (std::vector<uint32_t>{2, 0, 0}))
            << "a style of type 2 holds no values";
        EXPECT_EQ(p[288], 0x77);
        EXPECT_EQ(p[289], 0x88);
        EXPECT_EQ(F64At(p + 290), -1.25);
        EXPECT_EQ(U32At(p + 298), 2u);
        EXPECT_EQ(p[306], 0);
        // A point takes 6 x 8 + 1 + 2 = 51 bytes without padding, so the second one starts at byte
        // 51.
        const std::vector<uint8_t> entries = EntryBytes(shape, 302, 2 * 51);
        ASSERT_EQ(entries.size(), 102u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(F64At(entries.data() + 8 * i), i + 1.0);
        }
        EXPECT_EQ(entries[48], 1) << "flag 4 stored as 1";
        EXPECT_EQ(U16At(entries.data() + 49), 0xBEEF);
        // Byte 51 + 5 x 8 = 91 holds the sixth number of the second point, the one NamedShape()
        // changes to 60.
        EXPECT_EQ(F64At(entries.data() + 51 + 40), 60.0);
        EXPECT_EQ(entries[51 + 48], 0);
    }
}

TEST(VectorExtension, FlagBytesTakeBits1Then2Then0) {
    struct SCase {
        uint32_t flags;
        // Listed in the order of the flag bytes, not of the bits. For flags 6, binary 110, bits 1
        // and 2 are set and bit 0 is clear, giving 1, 1, 0. The last case sets every bit but these
        // three, and none of them may leak into the flags.
        uint8_t bit1, bit2, bit0;
    } cases[] = {
        {6, 1, 1, 0}, {1, 0, 0, 1}, {2, 1, 0, 0},
        {4, 0, 1, 0}, {7, 1, 1, 1}, {0xFFFFFFF8u, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.flags);
        SShapeFields fields;
        fields.flags = c.flags;
        CLayerRun run(VectorFile({VectorLayer(VectorExtension({fields}))}));
        ASSERT_EQ(run.Read(), ERR_NONE);
        // at() throws if no shape was delivered, where indexing would read past the end of an
        // empty vector.
        const SShapeInfo shape = Shapes(run.conduit).at(0);
        EXPECT_EQ(Val(shape.flagBit1), c.bit1);
        EXPECT_EQ(Val(shape.flagBit2), c.bit2);
        EXPECT_EQ(Val(shape.flagBit0), c.bit0);
    }
}

TEST(VectorExtension, NoShapesNoEndAndNoEntriesNoBlock) {
    CLeakCheck leaks;
    // A count of 0 gives neither PutShape nor EndShapes, and the layer after it still arrives.
    CLayerRun none(VectorFile({VectorLayer(VectorExtension({})), PlaneLayer("top", 1)}));
    ASSERT_EQ(none.Read(), ERR_NONE);
    EXPECT_EQ(none.conduit.Count("PutShape"), 0u);
    EXPECT_EQ(none.conduit.Count("EndShapes"), 0u);
    EXPECT_EQ(none.conduit.Count("PutLayer"), 2u);

    // Both payload forms are tried without entries. The count and the handle must then both be 0,
    // since a receiver might otherwise take the handle for a block it has to release. EndShapes
    // still comes, because there were shapes.
    SShapeFields empty;
    empty.type = 1;
    SShapeFields emptyNamed = NamedShape(3);
    emptyNamed.points.clear();
    CLayerRun run(VectorFile({VectorLayer(VectorExtension({empty, emptyNamed}))}));
    ASSERT_EQ(run.Read(), ERR_NONE);
    const std::vector<SShapeInfo> shapes = Shapes(run.conduit);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(U32At(shapes[0].payload + 85), 0u);
    EXPECT_EQ(U32At(shapes[0].payload + 89), 0u) << "no entry block";
    EXPECT_EQ(U32At(shapes[1].payload + 298), 0u);
    EXPECT_EQ(U32At(shapes[1].payload + 302), 0u);
    EXPECT_EQ(run.conduit.Count("EndShapes"), 1u);
}

// A type-1 shape whose entry count chunk states `entries`, followed by
// `entryBytes` as its entries.
ByteWriter Type1With(uint32_t entries, const ByteWriter& entryBytes) {
    // The default fields give valid leading chunks, so whatever is wrong with the shape lies in
    // the entry count or the entries passed in.
    const SShapeFields shape;
    return Block(14, ShapeChunk(shape)
                         .Append(Type1DataChunk(shape))
                         .Append(EntryCountChunk(entries))
                         .Append(entryBytes));
}

// An extension of one shape sub-block given as bytes.
ByteWriter OneShape(const ByteWriter& shape) {
    // The leading chunk states a count of 1, to match the single shape that follows.
    return Block(13, Chunk(ByteWriter().U32(1)).Append(shape));
}

TEST(VectorExtension, DamagedExtensionsFailTheReadAndReleaseWhatWasMade) {
    // Types 1 to 4 are accepted, so 5 and 0 are the nearest values outside the range.
    SShapeFields type5;
    type5.type = 5;
    SShapeFields type0;
    type0.type = 0;
    SShapeEntryFields badStyle = TextEntry("t");
    badStyle.style.type = 3;
    // The offset patched below, 10 + 8 + 10 + 18 + 4 = 50, passes the extension's header, its
    // count chunk, the shape's header, the shape chunk and the 4-byte head of the name chunk.
    // There the length of the 3-byte name is stated, and it becomes 4000.
    SShapeFields namedLong = NamedShape(2);
    namedLong.name = "abc";
    // The length of this 6-byte text is stated right after the 4-byte chunk head, which is why the
    // case below patches offset 4, to 60000.
    SShapeEntryFields longText = TextEntry("abcdef");
    struct SCase {
        const char* name;
        ByteWriter extension;
        KelvorErrorCode expected;
        // A shape is handed over as soon as it is complete, so a fault in the second leaves 1
        // here. The cases with ERR_READ state more than the file holds; 0x10000000 entries of 296
        // bytes would be about 79 GB, a size that does not fit in 32 bits.
        size_t shapesDelivered;
    } cases[] = {
        {"shape type 5", VectorExtension({type5}), ERR_BAD_FILE, 0},
        {"shape type 0", VectorExtension({type0}), ERR_BAD_FILE, 0},
        {"second shape of type 5", VectorExtension({Type1Shape(), type5}), ERR_BAD_FILE, 1},
        {"entry type 4 after a good entry",
         OneShape(Type1With(2, ShapeEntry(ValueEntry(1, 5)).Append(ShapeEntry(ValueEntry(4, 5))))),
         ERR_BAD_FILE, 0},
        {"value entry with a 4-byte data chunk",
         OneShape(Type1With(1, Chunk(ByteWriter().U16(1)).Append(Chunk({})))), ERR_BAD_FILE, 0},
        {"style of type 3", OneShape(Type1With(1, ShapeEntry(badStyle))), ERR_BAD_FILE, 0},
        {"style of type 1 without its values",
         OneShape(Type1With(
             1, Chunk(ByteWriter().U16(2))
                    .Append(TextEntryChunk(TextEntry("t")))
                    .Append(
                        Block(15, Chunk(ByteWriter().U16(1)).Append(Chunk(ByteWriter().U32(1))))))),
         ERR_BAD_FILE, 0},
        {"text longer than its chunk",
         OneShape(Type1With(1, Chunk(ByteWriter().U16(2))
                                   .Append(ByteWriter(TextEntryChunk(longText)).PatchU16(4, 60000))
                                   .Append(ShapeStyleBlock({})))),
         ERR_BAD_FILE, 0},
        {"name longer than its chunk",
         VectorExtension({namedLong}).PatchU16(10 + 8 + 10 + 18 + 4, 4000), ERR_BAD_FILE, 0},
        {"shape chunk of 17 bytes",
         Block(13, Chunk(ByteWriter().U32(1))
                       .Append(Block(14, Chunk(ByteWriter().U16(1).U32(0).U32(0).U16(0))))),
         ERR_BAD_FILE, 0},
        {"a style block where a shape is due",
         Block(13, Chunk(ByteWriter().U32(1)).Append(ShapeStyleBlock({}))), ERR_BAD_FILE, 0},
        {"vector chunk without a count", Block(13, Chunk(ByteWriter().U16(1))), ERR_BAD_FILE, 0},
        {"not a vector extension", Block(12, Chunk(ByteWriter().U32(0))), ERR_BAD_FILE, 0},
        {"more shapes stated than stored", VectorExtensionWithCount(2, {Type1Shape()}), ERR_READ,
         1},
        {"type-1 entries the file cannot hold", OneShape(Type1With(0x10000000u, {})), ERR_READ, 0},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CLayerRun run(VectorFile({VectorLayer(c.extension), PlaneLayer("top", 3)}));
        run.conduit.KeepHandles(false);
        run.ReportProgress();
        EXPECT_EQ(run.Read(), c.expected);
        EXPECT_FALSE(run.file.IsOpen());
        EXPECT_EQ(run.conduit.Count("PutLayer"), 1u) << "the vector layer, not the one after";
        EXPECT_EQ(run.conduit.Count("PutShape"), c.shapesDelivered);
        // EndShapes marks a complete list, so it stays out even where a first shape has already
        // been delivered.
        EXPECT_EQ(run.conduit.Count("EndShapes"), 0u);
    }
}

TEST(VectorExtension, EntryCountsAreBoundByTheFileBeforeAllocating) {
    SShapeFields named = NamedShape(2);
    // Without points the entry count is the last field of the shape block, so the patch below
    // finds it 4 bytes before the end.
    named.points.clear();
    // 50 million entries of 51 bytes would be 2.5 GB.
    ByteWriter shape = ShapeBlock(named);
    shape.PatchU32(shape.Size() - 4, 50000000u);
    CLeakCheck leaks;
    // Restarts the peak here, so that the limit below measures this run and not allocations of
    // earlier tests.
    gwqvx::testing::ResetPeakGlobalBytes();
    CLayerRun run(VectorFile({VectorLayer(OneShape(shape))}));
    EXPECT_EQ(run.Read(), ERR_READ);
    // Staying under 1 MiB shows that the count was held against the file before a block of that
    // size was asked for; ERR_READ alone would not prove it.
    EXPECT_LT(gwqvx::testing::PeakGlobalBytes(), 1u << 20);
}

TEST(VectorExtension, ReceiverFailuresEndTheRead) {
    struct SCase {
        const char* name;
        const char* failing;
        KelvorErrorCode code;
        size_t shapes;
        size_t ends;
    } cases[] = {
        {"PutShape fails", "PutShape", ERR_CANCELLED, 1, 0},
        {"EndShapes fails", "EndShapes", ERR_BAD_PARAMETER + 7, 2, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CLayerRun run(VectorFile(
            {VectorLayer(VectorExtension({Type1Shape(), NamedShape(2)})), PlaneLayer("top", 1)}));
        run.conduit.KeepHandles(false);
        run.conduit.SetCode(c.failing, c.code);
        EXPECT_EQ(run.Read(), c.code);
        EXPECT_EQ(run.conduit.Count("PutShape"), c.shapes);
        EXPECT_EQ(run.conduit.Count("EndShapes"), c.ends);
        // The layer after the vector layer is not handed over once the receiver has failed.
        EXPECT_EQ(run.conduit.Count("PutLayer"), 1u);
    }
    for (bool withoutPutShape : {true, false}) {
        SCOPED_TRACE(withoutPutShape ? "no PutShape" : "no EndShapes");
        CLeakCheck leaks;
        CLayerRun run(VectorFile({VectorLayer(VectorExtension({Type1Shape()}))}));
        run.conduit.KeepHandles(false);
        // The function table is copied so that one entry can be cleared without touching the
        // receiver's own. The copy is used through run.state.table and has to live until Read()
        // returns.
        SConduit table = *run.conduit.Conduit();
        if (withoutPutShape) {
            table.PutShape = nullptr;
        } else {
            table.EndShapes = nullptr;
        }
        run.state.table = &table;
        // Type1Shape() has three entries, so an entry block is at stake when there is no function
        // to take the shape or to end the list.
        EXPECT_EQ(run.Read(), ERR_BAD_PARAMETER) << "the entry block is released";
    }
}

TEST(VectorExtension, EveryFailingAllocationGivesOutOfMemory) {
    const ByteWriter file = VectorFile(
        {VectorLayer(VectorExtension({Type1Shape(), NamedShape(3)})), PlaneLayer("top", 1)});
    // The callback gets 0 when no allocation is made to fail, and that read must succeed.
    // Otherwise the run has to report ERR_OUT_OF_MEMORY and not some other error. A new run each
    // time keeps one failure from affecting the next.
    ForEachAllocationFailure([&](uint64_t failing) {
        CLayerRun run(file);
        run.conduit.KeepHandles(false);
        EXPECT_EQ(run.Read(), failing == 0 ? ERR_NONE : ERR_OUT_OF_MEMORY);
    });
}

TEST(VectorExtension, EveryPrefixAndByteChangeEndsCleanly) {
    // The attributes state 2 layers, which has to match the bank added below.
    SBlockSample sample(Header(4, 0).Append(AttributesBlock(LayeredAttributes(4, 3, 24, 2))), 10);
    // One shape of each payload form is included, so the sweeps reach the reading code of both.
    sample.Add(LayerBank(
        {VectorLayer(VectorExtension({Type1Shape(), NamedShape(3)})), PlaneLayer("top", 1)}, 0));
    // A damaged file may still be readable, so no particular result is demanded here. What must
    // hold in every case is that the file is closed; the result goes back to the sweep.
    const SampleRead read = [](CReaderRun& run) {
        // The layers have to be asked for, or the read would pass over the bank and the sweeps
        // would not reach the shapes.
        run.conduit.SetAnswer("WantLayers", 1);
        const KelvorErrorCode result = run.Read();
        EXPECT_FALSE(run.file.IsOpen());
        return result;
    };
    SweepPrefixes(sample, read);
    SweepByteChanges(sample.bytes, read);
}

} // namespace
} // namespace qvxtest
