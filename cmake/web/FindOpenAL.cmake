# The browser build uses emscripten's own OpenAL (Web Audio).
if(NOT TARGET OpenAL::OpenAL)
  add_library(OpenAL::OpenAL INTERFACE IMPORTED)
  target_link_libraries(OpenAL::OpenAL INTERFACE -lopenal)
endif()
set(OPENAL_FOUND TRUE)
set(OpenAL_FOUND TRUE)
