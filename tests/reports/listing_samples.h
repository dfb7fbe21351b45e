// The small inventories and sites the golden listings were written for (the listings
// are dated September 30, 1993).
#pragma once

#include <string>
#include <vector>

#include "reports/listing_fixture.h"

namespace zentory::testing::samples {

// No second address line: the city line moves up to header line 3.
inline const Site kHarbourLight{
    "Harbour Light Software Ltd", "14 Quay Street", "", "Port Townsend", "WA", "98368-1234"};
// A second address line, a company of the full 36 characters and a city line of the full 43.
inline const Site kNorthwest{"Northwest Regional Survey Associates",
                             "200 Market Street",
                             "Suite 410",
                             "North Little Rock Heights",
                             "AR",
                             "72114-3301"};

// Eight items without extra note lines: seven fill page 1, the eighth starts page 2.
// Among them a blank registrant (the site's company prints), zero dates, a 30-character
// product whose version is cut at 40 characters, a 30-character publisher, a
// registrant cut at its width, 0 and 255 users, years on both sides of 2000.
inline std::vector<ListedItem> eight_items() {
  return {
      {.item = 1,
       .product = "WordPerfect",
       .version = "5.1",
       .pub = "WordPerfect Corporation",
       .serial = "WP51-0044817",
       .users = 1,
       .reg_to = "Accounts Department",
       .acquired = {1992, 11, 2},
       .upgraded = {1993, 3, 5},
       .notes = {"Front office PC; disks in the fire safe", "", ""}},
      {.item = 2,
       .product = "Lotus 1-2-3",
       .version = "R3.4",
       .pub = "Lotus Development",
       .serial = "L123-998877",
       .users = 5,
       .acquired = {1993, 1, 15}},
      {.item = 3,
       .product = "PKZIP",
       .version = "2.04g",
       .pub = "PKWARE",
       .users = 0,
       .reg_to = "Support Desk"},
      {.item = 10,
       .product = "Norton Desktop for Windows Pro",
       .version = "2.2.01",
       .pub = "Symantec Corporation",
       .serial = "ND-2200-11",
       .users = 10,
       .reg_to = "Engineering",
       .acquired = {1993, 6, 30},
       .upgraded = {1993, 9, 1}},
      {.item = 42,
       .product = "Procomm Plus",
       .version = "2.01",
       .pub = "Datastorm Technologies Incorp.",
       .serial = "PCP-201-7764530",
       .users = 255,
       .reg_to = "Customer Services Call Centres",
       .acquired = {1999, 12, 31},
       .upgraded = {2000, 1, 1}},
      {.item = 100,
       .product = "Paradox",
       .version = "4.0",
       .pub = "Borland International",
       .serial = "PDX4-00001",
       .users = 3,
       .reg_to = "Sales",
       .acquired = {1993, 2, 28},
       .disposed = {1993, 8, 16},
       .notes = {"Replaced by the networked copy; licence transferred to the branch site", "", ""}},
      {.item = 999,
       .product = "Harvard Graphics",
       .version = "3.0",
       .pub = "Software Publishing Corp.",
       .serial = "HG3-55120",
       .users = 2,
       .acquired = {1993, 4, 1},
       .upgraded = {1993, 7, 12},
       .disposed = {1993, 9, 29}},
      {.item = 1234,
       .product = "dBASE IV",
       .version = "2.0",
       .pub = "Borland International",
       .serial = "DB4-0100",
       .users = 1,
       .reg_to = "Warehouse",
       .acquired = {1993, 9, 30},
       .notes = {"Last item: starts page 2", "", ""}},
  };
}

// Twelve items with note lines 2 and 3 in every combination, laid out so that page 1
// ends 2 lines short (item 7's detail block moves whole to page 2) and page 2 ends full
// just before item 12's dotted line, which starts page 3.
inline std::vector<ListedItem> noted_items() {
  const auto noted = [](int n, std::string line_1, std::string line_2, std::string line_3) {
    const std::string tag = std::to_string(n);
    return ListedItem{.item = n,
                      .product = "Title " + tag,
                      .version = "1.0",
                      .pub = "Pub " + tag,
                      .serial = "SN-" + tag,
                      .users = n,
                      .reg_to = "Office",
                      .notes = {std::move(line_1), std::move(line_2), std::move(line_3)}};
  };
  return {
      noted(1, "", "", "Third note line only"),
      noted(2, "First line only", "", ""),
      noted(3, "First line of item 3", "Second line of item 3", "Third line of item 3"),
      noted(4, "", "", ""),
      noted(5, "", "", ""),
      noted(6, "", "Second line of item 6", ""),
      noted(7, "", "Second line of item 7", "Third line of item 7"),
      noted(8, "", "", ""),
      noted(9, "First line of item 9", "", "   Indented third line"),
      noted(10, "", "Seventy characters exactly: " + std::string(41, 'x'), "Third line of item 10"),
      noted(11, "", "Second line of item 11", ""),
      noted(12, "", "Second line of item 12", ""),
  };
}

// Five items whose order differs in every key: product names fold case, a blank location
// leaves its item out of that listing, equal locations keep the order of adding.
inline std::vector<ListedItem> five_items() {
  return {
      {.item = 3,
       .product = "dBASE IV",
       .version = "2.0",
       .pub = "Borland International",
       .serial = "DB4-0100",
       .users = 1,
       .reg_to = "Survey Office",
       .acquired = {1993, 1, 4},
       .whereins = "Lab 2",
       .wheresto = "Vault"},
      {.item = 1,
       .product = "Quattro Pro",
       .version = "5.0",
       .pub = "Borland International",
       .serial = "QP5-1234",
       .users = 4,
       .acquired = {1993, 5, 17},
       .notes = {"Network licence for the drafting room", "", ""},
       .whereins = "Accounts",
       .wheresto = "Cabinet 3"},
      {.item = 2,
       .product = "Harvard Graphics",
       .version = "3.0",
       .pub = "Software Publishing Corp.",
       .serial = "HG3-55120",
       .users = 2,
       .reg_to = "Field Crew",
       .wheresto = "Archive Room"},
      {.item = 4,
       .product = "AutoCAD",
       .version = "R12",
       .pub = "Autodesk",
       .serial = "ACD-120-77",
       .users = 6,
       .reg_to = "Drafting",
       .acquired = {1992, 12, 1},
       .upgraded = {1993, 6, 1},
       .whereins = "Drafting"},
      {.item = 5,
       .product = "Paradox",
       .version = "4.0",
       .pub = "Borland International",
       .serial = "PDX4-00002",
       .users = 1,
       .acquired = {1993, 2, 2},
       .whereins = "lab 2",
       .wheresto = "vault"},
  };
}

}  // namespace zentory::testing::samples
