/*
 * Maps an iNES mapper number to a newly allocated mapper object by a linear search of a fixed
 * table.
 */
#include "core/mapperFactory.h"

#include "core/mappers/mapper0.h"
#include "core/mappers/mapper1.h"
#include "core/mappers/mapper2.h"
#include "core/mappers/mapper3.h"
#include "core/mappers/mapper4.h"
#include "core/mappers/mapper7.h"
#include "core/mappers/mapper9.h"
#include "core/mappers/mapper10.h"
#include "core/mappers/mapper16.h"

namespace {

// Each entry's constructor runs only when its number is asked for, reading the current gCartridge.
template <class T> mapper* make() { return new T(); }

struct mapperEntry {
    uint8_t number;
    mapper* (*create)();
};

// One line per supported number.
const mapperEntry mapperTable[] = {
    {0, make<mapper0>},
    {1, make<mapper1>},
    {2, make<mapper2>},
    {3, make<mapper3>},
    {4, make<mapper4>},
    {7, make<mapper7>},
    {9, make<mapper9>},
    {10, make<mapper10>},
    {16, make<mapper16>},
    {153, make<mapper16>},
    {159, make<mapper16>},
};

}  // namespace

mapper* createMapper(uint8_t number) {
    for (const mapperEntry& e : mapperTable)
        if (e.number == number) return e.create();
    // Unknown numbers construct nothing and give null.
    return nullptr;
}
