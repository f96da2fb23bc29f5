// How big the game draws the car next to a model: the level scales each model it loads, so a
// model replacing one of the game's files is seen beside the car in the proportion the game
// gives the two.
#pragma once

#include <string>

namespace ukh {

// The file of the game's car model ("Car_02.3ds").
std::string GameCarFile();

// The car's scale over the model's, for a model that replaces the game's file of the same
// name (letter case aside); 1 for any other name, which is taken for a new car.
float CarScaleBeside(const std::string& modelFile);

}  // namespace ukh
