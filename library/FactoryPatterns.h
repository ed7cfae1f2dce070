#pragma once

#include "library/PatternTexts.h"

#include <vector>

namespace brevalon::patternstorage
{
// The 51 built-in patterns in their fixed order; a row's position is its
// factory index. Built on the first call (from any thread), never changed.
const std::vector<FactoryPattern>& factoryPatterns();

// Makes the rows of the table, in table order.
std::vector<FactoryPattern> buildFactoryPatterns();
} // namespace brevalon::patternstorage
