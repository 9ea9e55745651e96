# The billboard tests talk to a loopback cpp-httplib server and make JPEG pictures.
find_package(libjpeg-turbo CONFIG REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB libjpeg-turbo::turbojpeg)
