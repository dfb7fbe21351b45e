// Code page 437 characters that draw frames, lines, blocks and arrows on the cells: for
// the screens and the run-time's own boxes alike.
#pragma once

namespace zentory::terminal::glyphs {

inline constexpr char kDoubleTopLeft = '\xC9', kDoubleTopRight = '\xBB', kDoubleBottomLeft = '\xC8',
                      kDoubleBottomRight = '\xBC', kDoubleHorizontal = '\xCD',
                      kDoubleVertical = '\xBA', kDoubleTeeRight = '\xCC', kDoubleTeeLeft = '\xB9',
                      kDoubleTeeDown = '\xCB', kDoubleTeeUp = '\xCA', kDoubleCross = '\xCE';
inline constexpr char kSingleTopLeft = '\xDA', kSingleTopRight = '\xBF', kSingleBottomLeft = '\xC0',
                      kSingleBottomRight = '\xD9', kSingleHorizontal = '\xC4',
                      kSingleVertical = '\xB3';
// Double vertical meeting a single horizontal: the ends of a single divider in a double frame.
inline constexpr char kDoubleSingleTeeRight = '\xC7', kDoubleSingleTeeLeft = '\xB6';
inline constexpr char kFullBlock = '\xDB', kLowerHalfBlock = '\xDC', kUpperHalfBlock = '\xDF';
inline constexpr char kUpArrow = '\x18', kDownArrow = '\x19', kRightTriangle = '\x10',
                      kLeftTriangle = '\x11';

}  // namespace zentory::terminal::glyphs
