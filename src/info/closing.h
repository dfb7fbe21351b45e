// The closing and information pages: full-screen texts with one prompt each. The closing
// pages form a chain that runs when the program ends: CLOSING, CLOSING_2, LICENSE and
// CLOSING_3 each call the next, and CLOSING_3 calls the order menu. The two pages about
// the maker are opened from the order menu.
//
// The pages link through ACTION: a page sets it to 2 before it calls the next one; a page
// the user finishes sets it to 0 and returns, and every page before it returns in turn;
// a page left early (Ctrl-Esc) returns without touching it, and the page before shows its
// prompt again.
#pragma once

namespace zentory::info {

// What the program is for. Registered as the end procedure by the opening screen; maps
// Esc to Enter for the rest of the closing sequence.
void CLOSING();
void CLOSING_2();     // planned features and the invitation to register
void LICENSE();       // the distribution terms
void CLOSING_3();     // how to order
void ABOUT_ME();      // the maker's company profile
void ABOUT_ORIVEL();  // the maker's other products

}  // namespace zentory::info
