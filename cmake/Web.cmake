# The browser build (emscripten). Included by the top-level CMakeLists right after the warning
# set; does nothing in a native build.
#
# The libraries come from tools/web-deps (built from Debian's sources into KAL_WEB_PREFIX). The
# few headers emscripten lacks or names differently are small shims in the web folders of the
# modules: <epoxy/gl.h> is GL ES 3 itself, <coroutine> is libc++ 13's experimental one, and
# <AL/alext.h> declares the OpenAL Soft extensions the engine looks up at run time (absent here).
# After the modules are defined (a deferred call at the end of the top-level directory) the
# platform module swaps the libcurl web client for the browser's fetch, and the program gets
# its link options: the preloaded data package, WebGL 2, IndexedDB and the page.
if(NOT EMSCRIPTEN)
  return()
endif()

set(KAL_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "Where tools/web-deps installed the web libraries")
if(NOT EXISTS "${KAL_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${KAL_WEB_PREFIX}: run tools/web-deps first")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${KAL_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${KAL_WEB_PREFIX}")
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_SOURCE_DIR}/cmake/web")
set(glm_DIR "${CMAKE_SOURCE_DIR}/cmake/web")
set(nlohmann_json_DIR "${CMAKE_SOURCE_DIR}/cmake/web")

# pkg-config sees only the web libraries and the generated epoxy entry.
set(KAL_WEB_PC "${CMAKE_BINARY_DIR}/web-pkgconfig")
file(MAKE_DIRECTORY "${KAL_WEB_PC}")
file(WRITE "${KAL_WEB_PC}/epoxy.pc"
  "Name: epoxy\nDescription: GL ES 3 of the browser\nVersion: 1.5\n"
  "Cflags: -I${CMAKE_SOURCE_DIR}/engine/render/web/include\nLibs:\n")
set(ENV{PKG_CONFIG_LIBDIR} "${KAL_WEB_PC}:${KAL_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The shims (see above).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/engine/core/web/include"
  "${CMAKE_SOURCE_DIR}/engine/audio/web/include")

# clang knows no -Wshadow=local; exceptions are on, as natively.
get_target_property(kal_warning_flags kal_warnings INTERFACE_COMPILE_OPTIONS)
list(TRANSFORM kal_warning_flags REPLACE "^-Wshadow=local$" "-Wshadow-uncaptured-local")
list(APPEND kal_warning_flags -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
set_property(TARGET kal_warnings PROPERTY INTERFACE_COMPILE_OPTIONS ${kal_warning_flags})
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)

# A static libjpeg-turbo exports only its -static target.
find_package(libjpeg-turbo CONFIG REQUIRED)
if(NOT TARGET libjpeg-turbo::turbojpeg)
  add_library(libjpeg-turbo::turbojpeg INTERFACE IMPORTED GLOBAL)
  target_link_libraries(libjpeg-turbo::turbojpeg INTERFACE libjpeg-turbo::turbojpeg-static)
endif()

# Scene data and fonts live in the data package under these paths.
set(KAL_WEB_ASSET_DIR "/assets")
set(KAL_WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu")

function(kal_web_targets)
  # The scene data's place in the package, not in the source tree.
  foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(definitions kal_core ${property})
    list(TRANSFORM definitions REPLACE "^KAL_DEFAULT_ASSET_DIR=.*" "KAL_DEFAULT_ASSET_DIR=\"${KAL_WEB_ASSET_DIR}\"")
    set_property(TARGET kal_core PROPERTY ${property} ${definitions})
  endforeach()

  # vorbisfile's pkg-config entry names libvorbis and libogg only for static links, which it is
  # not asked for.
  target_link_libraries(kal_audio PRIVATE "${KAL_WEB_PREFIX}/lib/libvorbis.a" "${KAL_WEB_PREFIX}/lib/libogg.a")

  # The browser's fetch instead of libcurl.
  get_target_property(sources kal_platform SOURCES)
  list(FILTER sources EXCLUDE REGEX "/WebClient\\.cpp$")
  set_property(TARGET kal_platform PROPERTY SOURCES ${sources})
  target_sources(kal_platform PRIVATE
    "${CMAKE_SOURCE_DIR}/engine/platform/web/WebClientFetch.cpp"
    "${CMAKE_SOURCE_DIR}/engine/platform/web/WebPage.cpp")

  set(site "${CMAKE_BINARY_DIR}/site")
  file(MAKE_DIRECTORY "${site}")
  set_target_properties(kalvudrin PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site}" SUFFIX ".js")
  set(fonts "")
  foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    list(APPEND fonts "SHELL:--preload-file ${KAL_WEB_FONT_DIR}/${font}@${KAL_WEB_FONT_DIR}/${font}")
  endforeach()
  target_link_options(kalvudrin PRIVATE
    "SHELL:-sALLOW_MEMORY_GROWTH=1"
    "SHELL:-sINITIAL_MEMORY=134217728"
    "SHELL:-sMIN_WEBGL_VERSION=2"
    "SHELL:-sMAX_WEBGL_VERSION=2"
    "SHELL:-sFETCH=1"
    "SHELL:-sFORCE_FILESYSTEM=1"
    "SHELL:-sEXIT_RUNTIME=0"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
    "SHELL:-lidbfs.js"
    "SHELL:-lnodefs.js"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/engine/platform/web/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@${KAL_WEB_ASSET_DIR}"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tools/web-site/Settings.json@/web/Settings.json"
    ${fonts})
  set_property(TARGET kalvudrin APPEND PROPERTY LINK_DEPENDS
    "${CMAKE_SOURCE_DIR}/engine/platform/web/pre.js" "${CMAKE_SOURCE_DIR}/tools/web-site/Settings.json")
  configure_file("${CMAKE_SOURCE_DIR}/tools/web-site/index.html" "${site}/index.html" COPYONLY)

  # The web client's and the opener's test page (tests/web/FetchTest.cpp), beside the site.
  set(tests "${CMAKE_BINARY_DIR}/web-tests")
  file(MAKE_DIRECTORY "${tests}")
  add_executable(kal_web_fetch_test "${CMAKE_SOURCE_DIR}/tests/web/FetchTest.cpp")
  target_link_libraries(kal_web_fetch_test PRIVATE kal_platform kal_warnings)
  set_target_properties(kal_web_fetch_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${tests}" SUFFIX ".js"
    OUTPUT_NAME fetch-test)
  target_link_options(kal_web_fetch_test PRIVATE
    "SHELL:-sFETCH=1"
    "SHELL:-sEXIT_RUNTIME=0"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/web/data/shipped@/shipped")
  configure_file("${CMAKE_SOURCE_DIR}/tests/web/fetch-test.html" "${tests}/fetch-test.html" COPYONLY)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kal_web_targets)
