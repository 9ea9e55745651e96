# The web client's tests talk to a loopback cpp-httplib server.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB)
