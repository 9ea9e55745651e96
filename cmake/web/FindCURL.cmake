# The browser build downloads through the browser's fetch: libcurl is an empty target.
if(NOT TARGET CURL::libcurl)
  add_library(CURL::libcurl INTERFACE IMPORTED)
endif()
set(CURL_FOUND TRUE)
