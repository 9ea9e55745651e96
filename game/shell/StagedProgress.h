// The staged progress bar of the boot sequence and of the world loader.
//
// N step names; each stage lasts 1 / loadSpeed seconds; the bar shows (stage + progress) / N.
// When a stage ends the next step is scheduled by name on the owner; once the bar is full the
// owner's "Done" is scheduled. The first name is never looked up (the owner schedules its first
// step itself when it starts); it only counts towards N.
#pragma once

#include <string>
#include <vector>

namespace kal {

class Component;
class Slider;

namespace staged {

// One frame of the stage machine for `owner`, with the owner's own fields.
void Step(Component& owner, Slider& slider, const std::vector<std::string>& functions, int& functionCount,
          float& progress, float loadSpeed, float frameTime);

}  // namespace staged
}  // namespace kal
