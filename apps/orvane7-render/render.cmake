# orvane7-render: the offline renderer (files in, files out, a loudness report and
# pictures). Its classes are the library in src/offline, which the program, the demo
# and the tests share.
# Run: build/orvane7-render --help
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)

file(GLOB ORVANE_RENDER_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/src/offline/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/offline/*.h")
add_library(OrvaneRender STATIC ${ORVANE_RENDER_SOURCES})
orvane_use_shared_code(OrvaneRender)
target_include_directories(OrvaneRender PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/src/offline")
target_link_libraries(OrvaneRender PUBLIC PkgConfig::EBUR128)

add_executable(orvane7-render apps/orvane7-render/Main.cpp)
target_link_libraries(orvane7-render PRIVATE OrvaneRender)
orvane_use_shared_code(orvane7-render)
