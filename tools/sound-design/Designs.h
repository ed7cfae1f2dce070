#pragma once

#include "tools/sound-design/Builder.h"

#include <vector>

namespace brevalon::sounddesign
{
// One factory sound's design: its name and the recipe that builds it.
struct Recipe
{
    const char* name;
    void (*design) (Builder&);
};

// The recipes of each category (one file each).
const std::vector<Recipe>& arpRecipes();
const std::vector<Recipe>& bassRecipes();
const std::vector<Recipe>& chordRecipes();
const std::vector<Recipe>& fxRecipes();
const std::vector<Recipe>& keysRecipes();
const std::vector<Recipe>& leadRecipes();
const std::vector<Recipe>& padRecipes();
const std::vector<Recipe>& percussionRecipes();
const std::vector<Recipe>& pluckRecipes();
const std::vector<Recipe>& sequenceRecipes();
const std::vector<Recipe>& textureRecipes();
} // namespace brevalon::sounddesign
