# nlohmann-json for the browser build: the headers copied by tools/web-deps.
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${KAL_WEB_PREFIX}/include")
endif()
set(nlohmann_json_FOUND TRUE)
