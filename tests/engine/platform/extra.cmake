# The web client's tests talk to a loopback cpp-httplib server; the picture tests make JPEGs.
find_package(libjpeg-turbo CONFIG REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB libjpeg-turbo::turbojpeg)
