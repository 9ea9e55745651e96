# The render tests check the window and the GL context themselves.
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
target_link_libraries(${name} PRIVATE SDL2::SDL2 PkgConfig::EPOXY)
