# The device tests drive SDL itself (virtual pads, pushed events).
find_package(SDL2 CONFIG REQUIRED)
target_link_libraries(${name} PRIVATE SDL2::SDL2)
