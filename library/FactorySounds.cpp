#include "library/FactorySounds.h"

namespace brevalon::patchstorage
{
// This build carries no factory sounds yet.
std::vector<FactorySound> bakedInFactorySounds()
{
    return {};
}
} // namespace brevalon::patchstorage
