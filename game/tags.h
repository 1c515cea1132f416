// The tags the game's components answer: what an object's `tag` in a scene file says it is. The
// strings are the scene files' and stay; the names say what they mean (game/README.md).
#pragma once

namespace pf::tag {

inline constexpr const char* kPin = "pin";
inline constexpr const char* kRedPeg = "red";         // 10000 points
inline constexpr const char* kGreenPeg = "green";     // 15000
inline constexpr const char* kBluePeg = "blue";       // 5000
inline constexpr const char* kYellowPeg = "yellow";   // 50
inline constexpr const char* kBlueRedPeg = "bluered"; // 100
inline constexpr const char* kPinkPeg = "soorati";    // 20000
inline constexpr const char* kVioletPeg = "banafsh";  // 150
inline constexpr const char* kGoal = "love";          // the level is won
inline constexpr const char* kGround = "zamin";       // the ball is lost
inline constexpr const char* kRightWall = "divarerast";  // the carrier turns left
inline constexpr const char* kLeftWall = "divarechap";   // the carrier turns right
inline constexpr const char* kPaddleGoal = "sa7";     // a paddle level is won

}  // namespace pf::tag
