#include "io/file.h"

vcKFile::~vcKFile() = default;
