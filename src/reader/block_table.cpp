// The readers of the top-level blocks by id. A block whose id has no entry
// here is skipped by its length.
#include <iterator>

#include "reader/block_loop.h"
#include "reader/composite_bank.h"
#include "reader/creator.h"
#include "reader/extra_blocks.h"
#include "reader/layers/layer_bank.h"
#include "reader/palette.h"

namespace {

const SBlockReaderEntry kBlockReaders[] = {
    {kBlockCreator, ReadCreator},     {kBlockPalette, ReadPalette},
    {kBlockLayerBank, ReadLayerBank}, {kBlockSelection, ReadSelection},
    {kBlockAlphaBank, ReadAlphaBank}, {kBlockExtendedData, ReadExtendedData},
    {kBlock11, ReadBlock11},          {kBlockCompositeBank, ReadCompositeBank},
};

} // namespace

SBlockReaders DefaultBlockReaders() {
    return SBlockReaders{kBlockReaders, std::size(kBlockReaders)};
}
