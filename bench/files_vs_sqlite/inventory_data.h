// The generated inventory both sides store: a fixed seed, product, publisher and
// location names from lists of realistic texts (so values repeat a great deal, in both
// letter cases), some blank, and a memo on a third of the items.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace zentory::bench {

struct Item {
  std::int32_t number;  // unique, from 1
  std::string pub, product, version, serial, reg_to, whereins, wheresto, wheredocs, memo;
  double phone;
  std::int16_t ext;
  std::uint8_t users;
  double cost;
  std::int32_t acquired, upgraded;
};

// Item `n` (from 1) of the inventory: the same on every call.
Item item_number(std::int64_t n);

// A random location, for changes; a random start of a product name, for locating.
std::string random_location(std::mt19937_64& rng);
std::string random_product_prefix(std::mt19937_64& rng);

}  // namespace zentory::bench
