# The controller tests plug in SDL's virtual pads.
find_package(SDL2 CONFIG REQUIRED)
target_link_libraries(${name} PRIVATE SDL2::SDL2)
