# GLM for the browser build: the headers copied by tools/web-deps.
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  target_include_directories(glm::glm INTERFACE "${KAL_WEB_PREFIX}/include")
endif()
set(glm_FOUND TRUE)
