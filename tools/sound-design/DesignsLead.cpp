#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
const std::vector<Recipe>& leadRecipes()
{
    static const std::vector<Recipe> recipes {};
    return recipes;
}
} // namespace brevalon::sounddesign
