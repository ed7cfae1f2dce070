#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
const std::vector<Recipe>& chordRecipes()
{
    static const std::vector<Recipe> recipes {};
    return recipes;
}
} // namespace brevalon::sounddesign
